#pragma once
// Keyframe curves: each key has a time, a value and in/out tangents (slopes in
// value per second). Between two keys the curve is the cubic Hermite spline of
// their values and tangents; before the first and after the last key the wrap
// modes decide (hold the end value, repeat, or go back and forth).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

enum class WrapMode { Clamp, Loop, PingPong };

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);

    static Curve Constant(float timeStart, float timeEnd, float value);
    static Curve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends: slow start, slow finish.
    static Curve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // JSON text: [{"t":0,"v":0,"in":0,"out":0}, ...]; "in"/"out" default to 0.
    // Optional object form {"keys":[...], "pre":"clamp", "post":"loop"}.
    // On bad text: nullopt and, when given, a reason in *error.
    static std::optional<Curve> FromJsonText(std::string_view text, std::string* error = nullptr);

    // An empty curve evaluates to 0, a single key to its value.
    float Evaluate(float t) const;

    const std::vector<Keyframe>& Keys() const { return keys_; }
    // Inserts keeping the keys sorted by time; a key at an existing time replaces it.
    void AddKey(const Keyframe& key);
    std::size_t Length() const { return keys_.size(); }
    float StartTime() const { return keys_.empty() ? 0.f : keys_.front().time; }
    float EndTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

    WrapMode preWrap = WrapMode::Clamp;
    WrapMode postWrap = WrapMode::Clamp;

private:
    void SortKeys();
    float EvaluateInside(float t) const;
    std::vector<Keyframe> keys_;
};

std::optional<WrapMode> ParseWrapMode(std::string_view name);

}  // namespace engine
