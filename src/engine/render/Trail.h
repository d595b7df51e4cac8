#pragma once
// A ribbon through the recent positions of something moving (a missile's
// smoke, a wing tip). The owner sets the head position and steps it each frame;
// points older than `time` seconds fall off the tail.
#include <deque>

#include "engine/base/MathTypes.h"
#include "engine/render/Material.h"

namespace engine {

struct TrailPoint {
    Vec3 position{0.f};
    float time = 0.f;  // when the point was laid
};

class Trail {
public:
    float time = 1.f;  // seconds a point lives
    float startWidth = 1.f;
    float endWidth = 0.f;
    Color startColor;
    Color endColor{1.f, 1.f, 1.f, 0.f};
    float minVertexDistance = 0.1f;
    bool emitting = true;  // off: no new points, the old ones still expire
    bool visible = true;
    bool useUnscaledTime = false;
    MaterialPtr material;  // null: the default additive material
    int layer = 0;

    void SetPosition(const Vec3& head) { head_ = head; }
    const Vec3& Head() const { return head_; }
    void Update(float dt);
    void Clear() { points_.clear(); }
    const std::deque<TrailPoint>& Points() const { return points_; }
    float Now() const { return now_; }
    // Width and colour of a point by its age (0 at the head, 1 at `time`).
    float WidthAt(const TrailPoint& p) const;
    Color ColorAt(const TrailPoint& p) const;

private:
    std::deque<TrailPoint> points_;  // oldest first
    Vec3 head_{0.f};
    float now_ = 0.f;
};

}  // namespace engine
