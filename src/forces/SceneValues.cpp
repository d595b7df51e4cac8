/*
 * Shared validation for values loaded from scenes: each overload tests its argument, and on
 * failure logs an error through Refuse and overwrites the caller's variable with the fallback. The
 * fallback itself is not tested, so callers must pass a usable one.
 */
#include "forces/SceneValues.h"

#include <cmath>
#include <string>

#include "services/TarvikDebug.h"

namespace scene_values {
namespace {
bool Good(float v) { return std::isfinite(v) && v > 0; }
void Refuse(std::string_view name, const std::string& what) {
    TarvikDebug::LogError(std::string(name) + " " + what + " must be above 0; the default is used");
}
}  // namespace

bool Positive(float& value, float fallback, std::string_view name) {
    if (Good(value)) return true;
    Refuse(name, std::to_string(value));
    value = fallback;
    return false;
}

bool Positive(engine::Vec2& value, const engine::Vec2& fallback, std::string_view name) {
    if (Good(value.x) && Good(value.y)) return true;
    Refuse(name, "(" + std::to_string(value.x) + ", " + std::to_string(value.y) + ")");
    value = fallback;
    return false;
}

bool Positive(std::vector<float>& values, const std::vector<float>& fallback, std::string_view name) {
    // One bad entry replaces the whole list, not just that entry; an empty list fails before the
    // loop runs.
    bool ok = !values.empty();
    for (float v : values) ok = ok && Good(v);
    if (ok) return true;
    Refuse(name, values.empty() ? std::string("(empty)") : std::string("(an entry)"));
    values = fallback;
    return false;
}

bool Positive(engine::Curve& curve, const engine::Curve& fallback, std::string_view name) {
    // Length is tested first so an empty curve is never asked for its times. A single key spans 0
    // and is refused, while key values may be zero or negative.
    bool ok = curve.Length() > 0 && Good(curve.EndTime() - curve.StartTime());
    for (const auto& k : curve.Keys()) ok = ok && std::isfinite(k.time) && std::isfinite(k.value);
    if (ok) return true;
    Refuse(name, "(its time span)");
    curve = fallback;
    return false;
}
}  // namespace scene_values
