/*
 * Ages a trail on its own clock, which Update advances before it drops expired points from the
 * front and lays a new one at the head. Width and colour are blended by a point's age on that
 * clock.
 */
#include "engine/render/Trail.h"

#include <algorithm>

namespace engine {

void Trail::Update(float dt) {
    if (dt > 0.f) now_ += dt;
    while (!points_.empty() && now_ - points_.front().time > time) points_.pop_front();
    if (!emitting) return;
    // An empty trail gets a point even if the head has not moved.
    if (points_.empty() || glm::distance(points_.back().position, head_) >= minVertexDistance)
        points_.push_back({head_, now_});
}

namespace {
float Age01(const Trail& t, const TrailPoint& p) {
    // A lifetime of zero or less counts as fully aged, which avoids dividing by zero.
    return t.time > 0.f ? std::clamp((t.Now() - p.time) / t.time, 0.f, 1.f) : 1.f;
}
}  // namespace

float Trail::WidthAt(const TrailPoint& p) const {
    float a = Age01(*this, p);
    return startWidth + (endWidth - startWidth) * a;
}

Color Trail::ColorAt(const TrailPoint& p) const {
    float a = Age01(*this, p);
    auto l = [a](float x, float y) { return x + (y - x) * a; };
    return Color(l(startColor.r, endColor.r), l(startColor.g, endColor.g), l(startColor.b, endColor.b),
                 l(startColor.a, endColor.a));
}

}  // namespace engine
