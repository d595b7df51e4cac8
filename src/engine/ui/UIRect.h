/*
 * Corner arithmetic used for anchoring, clipping and hit areas; the corners are not put in order,
 * so a reversed rectangle stays reversed and counts as empty.
 */
#pragma once
// An axis-aligned rectangle in interface units (or pixels), y up.
#include <algorithm>

#include "engine/base/MathTypes.h"

namespace engine {

struct UIRect {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float Width() const { return xMax - xMin; }
    float Height() const { return yMax - yMin; }
    Vec2 Size() const { return {Width(), Height()}; }
    Vec2 Min() const { return {xMin, yMin}; }
    Vec2 Center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    bool Empty() const { return xMax <= xMin || yMax <= yMin; }
    // Rectangles that do not meet collapse to zero size instead of a negative one: x spans 0..10
    // and 20..30 give 20..20, which Empty() reports.
    UIRect Intersect(const UIRect& o) const {
        UIRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
        if (r.xMax < r.xMin) r.xMax = r.xMin;
        if (r.yMax < r.yMin) r.yMax = r.yMin;
        return r;
    }
    bool operator==(const UIRect&) const = default;
};

}  // namespace engine
