/*
 * Builds keyframe curves, from code or JSON, and evaluates them at a given time. The constructor
 * and AddKey both keep the keys sorted with no two at one time, which the binary searches and the
 * division by segment length rely on. Evaluation first wraps a time outside the keys back into
 * their range, then interpolates in the segment found there. JSON input is checked piece by piece,
 * and the first problem ends the reading with a message.
 */
#include "engine/math/Curve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/CurveJson.h"

namespace engine {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { SortKeys(); }

Curve Curve::Constant(float timeStart, float timeEnd, float value) {
    // Equal times collapse to a single key in the constructor.
    return Curve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}});
}

Curve Curve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero in the slope, so the result is one key with the start
    // value.
    if (timeStart == timeEnd) return Curve({{timeStart, valueStart, 0, 0}});
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return Curve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

Curve Curve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return Curve({{timeStart, valueStart, 0, 0}});
    return Curve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

void Curve::SortKeys() {
    // The sort must be stable: keys with equal times keep their given order, which is what lets
    // the loop below pick the later one.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // Two keys at one time would make a zero-length segment; the later one wins.
    std::vector<Keyframe> unique;
    for (const Keyframe& k : keys_) {
        if (!unique.empty() && unique.back().time == k.time) unique.back() = k;
        else unique.push_back(k);
    }
    keys_ = std::move(unique);
}

void Curve::AddKey(const Keyframe& key) {
    // Finds the first key not earlier than the new one, which is either the key to replace or the
    // place to insert before.
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) *at = key;
    else keys_.insert(at, key);
}

namespace {
float PositiveMod(float x, float m) {
    float r = std::fmod(x, m);
    // fmod keeps the sign of x, so a negative remainder is shifted up: -1 with m = 4 gives 3.
    return r < 0 ? r + m : r;
}

float Wrap(WrapMode mode, float t, float start, float end) {
    float len = end - start;
    switch (mode) {
        case WrapMode::Clamp: return std::clamp(t, start, end);
        // With keys from 1 to 3, t = 6 is 5 past the start, leaves 1 after whole lengths of 2, and
        // maps to 2.
        case WrapMode::Loop: return start + PositiveMod(t - start, len);
        case WrapMode::PingPong: {
            // One period is there and back, hence twice the length. With keys from 0 to 2, t = 3
            // gives u = 3, which is on the way back and maps to 1.
            float u = PositiveMod(t - start, 2 * len);
            return start + (u > len ? 2 * len - u : u);
        }
    }
    return std::clamp(t, start, end);
}
}  // namespace

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0.f;
    if (keys_.size() == 1 || std::isnan(t)) return keys_.front().value;
    // At least two keys with different times remain here, so the length passed to Wrap is not
    // zero. A time exactly on the last key is not wrapped and gives that key's value even when
    // looping.
    float start = keys_.front().time, end = keys_.back().time;
    if (t < start) t = Wrap(preWrap, t, start, end);
    else if (t > end) t = Wrap(postWrap, t, start, end);
    return EvaluateInside(t);
}

float Curve::EvaluateInside(float t) const {
    // Finds the first key strictly later than t, so a time exactly on a key begins the segment to
    // its right.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float x, const Keyframe& k) { return x < k.time; });
    if (next == keys_.begin()) return keys_.front().value;
    if (next == keys_.end()) return keys_.back().value;
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float dt = b.time - a.time;
    // An infinite tangent is a step: hold the left value until the next key.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    // s runs from 0 at the left key to 1 at the right one. The tangents are slopes over time, so
    // they are scaled by dt to fit it. Halfway, the weights are 0.5 for each value and 0.125 and
    // -0.125 for the tangents; flat keys with values 0 and 4 give 2.
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

std::optional<WrapMode> ParseWrapMode(std::string_view name) {
    if (name == "clamp" || name == "once") return WrapMode::Clamp;
    if (name == "loop") return WrapMode::Loop;
    if (name == "pingpong" || name == "ping-pong") return WrapMode::PingPong;
    return std::nullopt;
}

namespace {
// Returns false so that bool readers can return the call directly; callers that return an optional
// drop the result and give nullopt.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

bool ReadNumber(const Json& key, const char* name, bool required, float& out, std::string* error) {
    auto it = key.find(name);
    // A missing optional number leaves out untouched, so the Keyframe default stays.
    if (it == key.end()) return required ? Fail(error, std::string("key without \"") + name + "\"") : true;
    if (!it->is_number()) return Fail(error, std::string("\"") + name + "\" is not a number");
    out = it->get<float>();
    return true;
}

bool ReadWrap(const Json& obj, const char* name, WrapMode& out, std::string* error) {
    auto it = obj.find(name);
    if (it == obj.end()) return true;
    // A value that is not a string ends in the same error as an unknown name.
    auto mode = it->is_string() ? ParseWrapMode(it->get<std::string>()) : std::nullopt;
    if (!mode) return Fail(error, std::string("unknown wrap mode in \"") + name + "\"");
    out = *mode;
    return true;
}
}  // namespace

std::optional<Curve> CurveFromJson(const Json& value, std::string* error) {
    // Points at the input itself for the bare array form and is moved to the "keys" member for the
    // object form.
    const Json* keys = &value;
    WrapMode pre = WrapMode::Clamp, post = WrapMode::Clamp;
    if (value.is_object()) {
        auto it = value.find("keys");
        if (it == value.end()) return Fail(error, "curve object without \"keys\""), std::nullopt;
        keys = &*it;
        if (!ReadWrap(value, "pre", pre, error) || !ReadWrap(value, "post", post, error)) return std::nullopt;
    }
    if (!keys->is_array()) return Fail(error, "curve keys are not an array"), std::nullopt;
    std::vector<Keyframe> out;
    for (const Json& k : *keys) {
        if (!k.is_object()) return Fail(error, "curve key is not an object"), std::nullopt;
        Keyframe key;
        if (!ReadNumber(k, "t", true, key.time, error) || !ReadNumber(k, "v", true, key.value, error) ||
            !ReadNumber(k, "in", false, key.inTangent, error) || !ReadNumber(k, "out", false, key.outTangent, error))
            return std::nullopt;
        out.push_back(key);
    }
    // The constructor sorts the keys, so the JSON may list them in any order; an empty array gives
    // an empty curve.
    Curve curve(std::move(out));
    curve.preWrap = pre;
    curve.postWrap = post;
    return curve;
}

std::optional<Curve> Curve::FromJsonText(std::string_view text, std::string* error) {
    std::string parseError;
    auto json = ParseJson(text, &parseError);
    if (!json) {
        Fail(error, "curve is not valid JSON: " + parseError);
        return std::nullopt;
    }
    return CurveFromJson(*json, error);
}

}  // namespace engine
