#pragma once
// Checks of scene values that must be positive (intervals, durations, scales,
// curves). A value at or below 0, or not finite, is refused with a logged error
// and the given default takes its place; true when the value was kept.
#include <string_view>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"

namespace scene_values {
bool Positive(float& value, float fallback, std::string_view name);
// Both components.
bool Positive(engine::Vec2& value, const engine::Vec2& fallback, std::string_view name);
// Every entry, and at least one entry.
bool Positive(std::vector<float>& values, const std::vector<float>& fallback, std::string_view name);
// A curve needs keys, finite values and a time span above 0.
bool Positive(engine::Curve& curve, const engine::Curve& fallback, std::string_view name);
}  // namespace scene_values
