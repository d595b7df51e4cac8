#include "engine/platform/InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/JsonDepth.h"

namespace engine {
namespace {
using nlohmann::json;

bool Number(const json& obj, const char* key, double& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return false;
    out = it->get<double>();
    return std::isfinite(out);
}

bool Text(const json& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return !out.empty();
}

bool Flag(const json& obj, const char* key, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// Empty string on success, else the reason the object is rejected.
std::string Decode(const json& obj, InputEvent& e) {
    if (!obj.is_object()) return "not a JSON object";
    if (!Number(obj, "t", e.t)) return "missing or non-numeric \"t\"";
    if (e.t < 0) return "negative \"t\"";
    if (obj.contains("axis")) {
        double v = 0;
        if (!Text(obj, "axis", e.name)) return "\"axis\" must be a name";
        if (!Number(obj, "value", v)) return "axis event without a numeric \"value\"";
        e.kind = InputEvent::Kind::Axis;
        e.value = float(std::clamp(v, -1.0, 1.0));
        return {};
    }
    if (obj.contains("button") || obj.contains("key")) {
        bool isButton = obj.contains("button");
        if (!Text(obj, isButton ? "button" : "key", e.name)) return "the button or key must be a name";
        if (!Flag(obj, "down", e.down)) return "missing boolean \"down\"";
        e.kind = isButton ? InputEvent::Kind::Button : InputEvent::Kind::Key;
        return {};
    }
    if (obj.contains("touch")) {
        const json& f = obj["touch"];
        if (!f.is_number_integer() || f.get<long long>() < 0 || f.get<long long>() > 1000000)
            return "\"touch\" must be a finger id >= 0";
        e.finger = int(f.get<long long>());
        std::string phase;
        if (!Text(obj, "phase", phase)) return "touch event without \"phase\"";
        if (phase == "began") e.phase = TouchPhase::Began;
        else if (phase == "moved") e.phase = TouchPhase::Moved;
        else if (phase == "ended") e.phase = TouchPhase::Ended;
        else return "unknown touch phase \"" + phase + "\"";
        double x = 0, y = 0;
        if (!Number(obj, "x", x) || !Number(obj, "y", y)) return "touch event without numeric \"x\" and \"y\"";
        e.kind = InputEvent::Kind::Touch;
        e.position = Vec2(float(x), float(y));
        return {};
    }
    if (obj.contains("accel")) {
        const json& a = obj["accel"];
        if (!a.is_array() || a.size() != 3 ||
            !std::all_of(a.begin(), a.end(), [](const json& v) { return v.is_number(); }))
            return "\"accel\" must be an array of three numbers";
        e.kind = InputEvent::Kind::Accel;
        e.accel = Vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
        return {};
    }
    if (obj.contains("text")) {
        if (!Text(obj, "text", e.name)) return "\"text\" must be a non-empty text";
        e.kind = InputEvent::Kind::Text;
        return {};
    }
    return "no \"axis\", \"button\", \"key\", \"touch\", \"accel\" or \"text\" member";
}

void Reject(std::string_view source, int line, const std::string& why) {
    Log::Warning("Input timeline " + std::string(source) + ":" + std::to_string(line) + ": " + why +
                 "; line skipped");
}

void Add(const json& obj, int line, std::string_view source, std::vector<InputEvent>& out) {
    InputEvent e;
    e.line = line;
    std::string why = Decode(obj, e);
    if (why.empty()) out.push_back(std::move(e));
    else Reject(source, line, why);
}
}  // namespace

std::vector<InputEvent> ParseInputTimeline(std::string_view text, std::string_view source) {
    std::vector<InputEvent> events;
    auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '[') {
        json doc = engine::ParseOutsideJson<json>(text);
        if (doc.is_discarded() || !doc.is_array()) {
            Log::Warning("Input timeline " + std::string(source) + ": not a valid JSON array; no events");
            return events;
        }
        for (std::size_t i = 0; i < doc.size(); ++i) Add(doc[i], int(i) + 1, source, events);
    } else {
        int lineNo = 0;
        std::size_t pos = 0;
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            auto start = line.find_first_not_of(" \t\r");
            if (start == std::string_view::npos || line[start] == '#') continue;
            json obj = engine::ParseOutsideJson<json>(line);
            if (obj.is_discarded()) Reject(source, lineNo, "not valid JSON");
            else Add(obj, lineNo, source, events);
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
    return events;
}

void ApplyInputEvent(const InputEvent& e, IInput& input) {
    switch (e.kind) {
        case InputEvent::Kind::Axis: input.InjectAxis(e.name, e.value); break;
        case InputEvent::Kind::Button: input.InjectButton(e.name, e.down); break;
        case InputEvent::Kind::Key: input.InjectKey(e.name, e.down); break;
        case InputEvent::Kind::Touch: input.InjectTouch(e.finger, e.phase, e.position); break;
        case InputEvent::Kind::Accel: input.InjectAcceleration(e.accel); break;
        case InputEvent::Kind::Text: input.InjectText(e.name); break;
    }
}

}  // namespace engine
