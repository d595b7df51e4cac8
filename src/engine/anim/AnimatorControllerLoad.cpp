// Reading animator controllers from JSON. Any fault in the data stops the
// read; the caller gets an empty controller and one log line saying what and
// where ("state \"Chase\", transition 2: unknown state \"Dogfight\"").
#include <algorithm>
#include <set>

#include "engine/anim/AnimatorController.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/math/CurveJson.h"
#include "engine/math/Json.h"

namespace engine {

namespace {

// Carries the fault text from Fail up to Parse, so the readers need no error returns and can rely
// on whatever they have already checked.
struct BadData {
    std::string what;
};

// Being noreturn lets ParamType end without a return value, and lets the readers use a pointer or
// index straight after the test that calls this.
[[noreturn]] void Fail(const std::string& what) { throw BadData{what}; }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Null means the member is absent. A member written as JSON null still gives a pointer, so the
// typed readers below reject it instead of taking their fallback.
const Json* Member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::string RequireString(const Json& obj, const char* key, const std::string& where) {
    const Json* v = Member(obj, key);
    if (!v || !v->is_string() || v->get_ref<const std::string&>().empty())
        Fail(where + ": " + Quoted(key) + " must be a non-empty text");
    return v->get<std::string>();
}

// An absent member and an empty text both come back as "", so "clip": "" on a state means no clip,
// not a fault.
std::string OptionalString(const Json& obj, const char* key, const std::string& where) {
    const Json* v = Member(obj, key);
    if (!v) return "";
    if (!v->is_string()) Fail(where + ": " + Quoted(key) + " must be a text");
    return v->get<std::string>();
}

// true and false count as 1 and 0, which is how a bool parameter with "default": true gets the
// defaultValue 1.
float OptionalNumber(const Json& obj, const char* key, float fallback, const std::string& where) {
    const Json* v = Member(obj, key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>() ? 1.f : 0.f;
    if (!v->is_number()) Fail(where + ": " + Quoted(key) + " must be a number");
    return v->get<float>();
}

bool OptionalBool(const Json& obj, const char* key, bool fallback, const std::string& where) {
    const Json* v = Member(obj, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(where + ": " + Quoted(key) + " must be true or false");
    return v->get<bool>();
}

// Gives a reference into the document, or to one shared empty array when the member is absent, so
// callers loop without a null test. The static keeps the second kind valid after the return; the
// first kind lives only as long as the document.
const Json& RequireArray(const Json& obj, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    const Json* v = Member(obj, key);
    if (!v) return empty;
    if (!v->is_array()) Fail(where + ": " + Quoted(key) + " must be an array");
    return *v;
}

// obj must already be known to be an object, because the loop asks its iterators for keys.
void CheckKeys(const Json& obj, std::initializer_list<const char*> known, const std::string& where) {
    // Unknown members are faults, so a misspelt "exitTime" cannot pass unnoticed.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            Fail(where + ": unknown member " + Quoted(it.key()));
    }
}

// The match is exact, so "Float" fails just as an unknown word does.
AnimParamType ParamType(const std::string& name, const std::string& where) {
    if (name == "trigger") return AnimParamType::Trigger;
    if (name == "bool") return AnimParamType::Bool;
    if (name == "float") return AnimParamType::Float;
    if (name == "int") return AnimParamType::Int;
    Fail(where + ": unknown parameter type " + Quoted(name) + " (trigger, bool, float or int)");
}

// On return the optional holds a curve, since a failed read throws; it can go straight into a
// clip's slot.
std::optional<Curve> ReadCurve(const Json& value, const std::string& where) {
    std::string error;
    auto curve = CurveFromJson(value, &error);
    if (!curve) Fail(where + ": " + error);
    return curve;
}

// The position of a name in axes is its slot in out, so out needs at least as many slots as there
// are names: {"x", "y", "z", "w"} puts w in out[3]. An absent group or axis leaves its slots
// empty.
void ReadCurves(const Json& clip, const char* key, std::initializer_list<const char*> axes, std::optional<Curve>* out,
                const std::string& where) {
    const Json* group = Member(clip, key);
    if (!group) return;
    std::string at = where + ", " + key;
    if (!group->is_object()) Fail(at + ": must be an object of curves");
    CheckKeys(*group, axes, at);
    int i = 0;
    for (const char* axis : axes) {
        if (const Json* c = Member(*group, axis)) out[i] = ReadCurve(*c, at + "." + axis);
        // Advances for absent axes too: with only "y" given, the curve must land in out[1], not
        // out[0].
        ++i;
    }
}

// The length has to be settled before the events are read, because their times are checked against
// it.
TransformClip ReadClip(const std::string& name, const Json& j) {
    std::string where = "clip " + Quoted(name);
    if (!j.is_object()) Fail(where + ": must be an object");
    CheckKeys(j, {"length", "loop", "position", "rotation", "euler", "events"}, where);
    TransformClip clip;
    clip.name = name;
    clip.loop = OptionalBool(j, "loop", false, where);
    ReadCurves(j, "position", {"x", "y", "z"}, clip.position, where);
    ReadCurves(j, "rotation", {"x", "y", "z", "w"}, clip.rotation, where);
    ReadCurves(j, "euler", {"x", "y", "z"}, clip.euler, where);
    // Without a stated length the clip lasts until its last key.
    float lastKey = 0;
    // The arrays differ in size, so the loop takes a pointer to the first curve of each and works
    // out the count: 4 for rotation, 3 for the others. Curves ending at 1.5 and 2.0 give a lastKey
    // of 2.0.
    for (const auto* group : {&clip.position[0], &clip.rotation[0], &clip.euler[0]}) {
        std::size_t n = group == &clip.rotation[0] ? 4 : 3;
        for (std::size_t i = 0; i < n; ++i)
            if (group[i]) lastKey = std::max(lastKey, group[i]->EndTime());
    }
    clip.length = OptionalNumber(j, "length", lastKey, where);
    // Also stops a clip that has neither curves nor a "length", since its lastKey is still 0.
    if (!(clip.length > 0)) Fail(where + ": \"length\" must be above 0");
    for (const Json& e : RequireArray(j, "events", where)) {
        std::string at = where + ", event " + std::to_string(clip.events.size() + 1);
        if (!e.is_object()) Fail(at + ": must be an object");
        CheckKeys(e, {"time", "function", "string", "float", "int"}, at);
        AnimEvent ev;
        ev.time = OptionalNumber(e, "time", 0, at);
        if (ev.time < 0 || ev.time > clip.length) Fail(at + ": \"time\" outside the clip");
        ev.function = RequireString(e, "function", at);
        ev.stringParameter = OptionalString(e, "string", at);
        ev.floatParameter = OptionalNumber(e, "float", 0, at);
        ev.intParameter = static_cast<int>(OptionalNumber(e, "int", 0, at));
        clip.events.push_back(ev);
    }
    // The sort is stable, so events with the same time keep their order from the data.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    return clip;
}

// Resolves the name to an index, so the parameters must be in c before this runs. The parameter's
// type then decides which comparisons are accepted and whether a threshold is read.
AnimCondition ReadCondition(const AnimatorController& c, const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where + ": must be an object");
    CheckKeys(j, {"param", "equals", "notEquals", "greater", "less"}, where);
    std::string name = RequireString(j, "param", where);
    AnimCondition cond;
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0) Fail(where + ": unknown parameter " + Quoted(name));
    AnimParamType type = c.parameters[cond.parameter].type;
    int modes = 0;
    // Counts the comparisons present, so that two at once are refused and the later branches can
    // assume at most one.
    for (const char* k : {"equals", "notEquals", "greater", "less"}) modes += Member(j, k) ? 1 : 0;
    if (modes > 1) Fail(where + ": one of \"equals\", \"notEquals\", \"greater\", \"less\" only");
    if (type == AnimParamType::Trigger) {
        if (modes) Fail(where + ": trigger " + Quoted(name) + " takes no comparison");
        cond.mode = ConditionMode::If;
        return cond;
    }
    if (type == AnimParamType::Bool) {
        if (Member(j, "greater") || Member(j, "less")) Fail(where + ": bool " + Quoted(name) + " compares with \"equals\" only");
        // A bool named without a comparison tests for true. The comparison folds into the mode and
        // the threshold stays 0: "equals": false and "notEquals": true both leave want false and
        // give IfNot.
        bool want = true;
        if (const Json* v = Member(j, "equals")) {
            if (!v->is_boolean()) Fail(where + ": \"equals\" of bool " + Quoted(name) + " must be true or false");
            want = v->get<bool>();
        } else if (const Json* v = Member(j, "notEquals")) {
            if (!v->is_boolean()) Fail(where + ": \"notEquals\" of bool " + Quoted(name) + " must be true or false");
            want = !v->get<bool>();
        }
        cond.mode = want ? ConditionMode::If : ConditionMode::IfNot;
        return cond;
    }
    // Triggers and bools have returned by now, so from here the type is Float or Int, and both
    // need a comparison.
    if (!modes) Fail(where + ": " + Quoted(name) + " needs \"greater\" or \"less\"" +
                     (type == AnimParamType::Int ? std::string(", \"equals\" or \"notEquals\"") : std::string()));
    if (type == AnimParamType::Float && (Member(j, "equals") || Member(j, "notEquals")))
        Fail(where + ": float " + Quoted(name) + " compares with \"greater\" or \"less\" only");
    const char* key = Member(j, "equals") ? "equals" : Member(j, "notEquals") ? "notEquals" : Member(j, "greater") ? "greater" : "less";
    // The four keys start with different letters, so the first one is enough to pick the mode.
    cond.mode = key[0] == 'e' ? ConditionMode::Equals : key[0] == 'n' ? ConditionMode::NotEquals
              : key[0] == 'g' ? ConditionMode::Greater : ConditionMode::Less;
    // The key is known to be present, so the fallback of 0 is never taken; the call is there to
    // check for a number and convert it.
    cond.threshold = OptionalNumber(j, key, 0, where);
    return cond;
}

// The target is found by name, so c.states must hold the names of all states first, and
// c.parameters must be complete for the conditions. anyState selects whether "toSelf" is an
// accepted member.
AnimTransition ReadTransition(const AnimatorController& c, const Json& j, bool anyState, const std::string& where) {
    if (!j.is_object()) Fail(where + ": must be an object");
    if (anyState) CheckKeys(j, {"to", "conditions", "exitTime", "toSelf"}, where);
    else CheckKeys(j, {"to", "conditions", "exitTime"}, where);
    AnimTransition t;
    std::string to = RequireString(j, "to", where);
    t.target = c.FindState(to);
    if (t.target < 0) Fail(where + ": unknown state " + Quoted(to));
    // Presence sets the flag, not the value, so "exitTime": 0 still differs from having no exit
    // time.
    if (Member(j, "exitTime")) {
        t.hasExitTime = true;
        t.exitTime = OptionalNumber(j, "exitTime", 0, where);
        if (t.exitTime < 0) Fail(where + ": \"exitTime\" must not be negative");
    }
    if (anyState) t.canTransitionToSelf = OptionalBool(j, "toSelf", false, where);
    const Json& conds = RequireArray(j, "conditions", where);
    for (std::size_t i = 0; i < conds.size(); ++i)
        t.conditions.push_back(ReadCondition(c, conds[i], where + ", condition " + std::to_string(i + 1)));
    if (t.conditions.empty() && !t.hasExitTime)
        Fail(where + ": needs a condition or an \"exitTime\" (it would fire at once)");
    return t;
}

// Fills c in the order of its references: parameters and clips, then states that use both, then
// transitions that also need state names. Each reference becomes an index into a vector of c, so
// those vectors must not be reordered afterwards. A fault leaves c half filled, and the caller
// must discard it.
void ReadController(AnimatorController& c, const Json& root) {
    if (!root.is_object()) Fail("the file must hold one JSON object");
    CheckKeys(root, {"about", "parameters", "clips", "states", "anyState", "default"}, "top level");

    for (const Json& p : RequireArray(root, "parameters", "top level")) {
        std::string where = "parameter " + std::to_string(c.parameters.size() + 1);
        if (!p.is_object()) Fail(where + ": must be an object");
        CheckKeys(p, {"name", "type", "default"}, where);
        AnimParameter param;
        param.name = RequireString(p, "name", where);
        where = "parameter " + Quoted(param.name);
        // The new parameter is not in the list yet, so a hit means an earlier one has the same
        // name.
        if (c.FindParameter(param.name) >= 0) Fail(where + ": defined twice");
        param.type = ParamType(RequireString(p, "type", where), where);
        if (param.type == AnimParamType::Trigger && Member(p, "default")) Fail(where + ": a trigger has no default");
        param.defaultValue = OptionalNumber(p, "default", 0, where);
        // Drops the fraction towards zero: 2.7 becomes 2 and -2.7 becomes -2.
        if (param.type == AnimParamType::Int) param.defaultValue = std::trunc(param.defaultValue);
        c.parameters.push_back(param);
    }

    if (const Json* clips = Member(root, "clips")) {
        if (!clips->is_object()) Fail("\"clips\" must be an object of named clips");
        for (auto it = clips->begin(); it != clips->end(); ++it) c.clips.push_back(ReadClip(it.key(), it.value()));
    }

    const Json& states = RequireArray(root, "states", "top level");
    if (states.empty()) Fail("no states");
    // Names first, so transitions can point forward.
    for (std::size_t i = 0; i < states.size(); ++i) {
        std::string where = "state " + std::to_string(i + 1);
        if (!states[i].is_object()) Fail(where + ": must be an object");
        // Only the name is set in this pass. States are pushed in array order, so index i means
        // the same state in the JSON array and in c.states, which the second pass relies on.
        AnimState s;
        s.name = RequireString(states[i], "name", where);
        if (c.FindState(s.name) >= 0) Fail("state " + Quoted(s.name) + ": defined twice");
        c.states.push_back(s);
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        const Json& j = states[i];
        // This reference stays valid because nothing is added to c.states once the first pass is
        // done.
        AnimState& s = c.states[i];
        std::string where = "state " + Quoted(s.name);
        CheckKeys(j, {"name", "tag", "speed", "speedParameter", "clip", "length", "behaviours", "transitions"}, where);
        s.tag = OptionalString(j, "tag", where);
        s.speed = OptionalNumber(j, "speed", 1, where);
        std::string speedParam = OptionalString(j, "speedParameter", where);
        if (!speedParam.empty()) {
            s.speedParameter = c.FindParameter(speedParam);
            // The test for a negative index must come first, or an unknown name would index the
            // vector with -1.
            if (s.speedParameter < 0 || c.parameters[s.speedParameter].type != AnimParamType::Float)
                Fail(where + ": \"speedParameter\" " + Quoted(speedParam) + " is not a float parameter");
        }
        std::string clip = OptionalString(j, "clip", where);
        if (!clip.empty()) {
            auto at = std::find_if(c.clips.begin(), c.clips.end(), [&](const TransformClip& k) { return k.name == clip; });
            if (at == c.clips.end()) Fail(where + ": unknown clip " + Quoted(clip));
            s.clip = static_cast<int>(at - c.clips.begin());
            // A clip fixes the state's length, so a second value beside it is refused. The copy
            // into s.length lets exit times be measured in state lengths with or without a clip.
            if (Member(j, "length")) Fail(where + ": \"length\" comes from the clip");
            s.length = at->length;
        } else {
            s.length = OptionalNumber(j, "length", 1, where);
            if (!(s.length > 0)) Fail(where + ": \"length\" must be above 0");
        }
        // Names are stored as given; the read does not test whether a factory is registered for
        // them.
        for (const Json& b : RequireArray(j, "behaviours", where)) {
            if (!b.is_string() || b.get_ref<const std::string&>().empty()) Fail(where + ": behaviour names must be texts");
            s.behaviours.push_back(b.get<std::string>());
        }
        const Json& ts = RequireArray(j, "transitions", where);
        for (std::size_t k = 0; k < ts.size(); ++k)
            s.transitions.push_back(ReadTransition(c, ts[k], false, where + ", transition " + std::to_string(k + 1)));
    }
    // Order is kept, because transitions are tried in data order.
    const Json& any = RequireArray(root, "anyState", "top level");
    for (std::size_t k = 0; k < any.size(); ++k)
        c.anyState.push_back(ReadTransition(c, any[k], true, "any-state transition " + std::to_string(k + 1)));

    // Without a "default" the first state is used; index 0 exists because an empty state list has
    // already failed.
    c.defaultState = 0;
    std::string def = OptionalString(root, "default", "top level");
    if (!def.empty()) {
        c.defaultState = c.FindState(def);
        if (c.defaultState < 0) Fail("\"default\": unknown state " + Quoted(def));
    }
}

}  // namespace

// A linear search for an exact match, giving -1 for none. The reader also calls it on the partly
// filled list to find duplicates, so it must not depend on the list being complete.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The label is kept even though there are no states, so later log lines can still name the data.
ControllerPtr AnimatorController::MakeEmpty(std::string_view sourceName) {
    auto c = std::make_shared<AnimatorController>();
    c->source = std::string(sourceName);
    return c;
}

// Builds into a private object and hands it out as const only after the whole read succeeds. On a
// fault that object is dropped and a fresh empty controller is returned, so half-read states never
// reach an animator.
ControllerPtr AnimatorController::Parse(std::string_view jsonText, std::string_view sourceName) {
    std::string error;
    auto json = ParseJson(jsonText, &error);
    if (!json) {
        Log::Error("Animator controller " + std::string(sourceName) + ": not valid JSON: " + error);
        return MakeEmpty(sourceName);
    }
    auto c = std::make_shared<AnimatorController>();
    c->source = std::string(sourceName);
    try {
        ReadController(*c, *json);
    } catch (const BadData& bad) {
        Log::Error("Animator controller " + std::string(sourceName) + ": " + bad.what + "; using an empty controller");
        return MakeEmpty(sourceName);
    } catch (const std::exception& e) {
        // Covers exceptions that do not come from Fail, such as those the JSON library or the
        // standard library throws, so they end in an empty controller as well.
        Log::Error("Animator controller " + std::string(sourceName) + ": " + e.what() + "; using an empty controller");
        return MakeEmpty(sourceName);
    }
    return c;
}

// The path doubles as the source name, so faults found by Parse are logged under the file they
// came from.
ControllerPtr AnimatorController::Load(std::string_view relativePath) {
    std::string text;
    if (!ReadAssetText(relativePath, text)) {
        Log::Error("Animator controller " + std::string(relativePath) + ": cannot read the file; using an empty controller");
        return MakeEmpty(relativePath);
    }
    return Parse(text, relativePath);
}

}  // namespace engine
