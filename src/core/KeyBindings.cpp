/*
 * Turns a fixed table of actions and the player's stored choices into key lists for the input.
 * Nothing is cached: KeyFor reads the stored tag on each call, and Set and ResetAll only write
 * tags. The input therefore keeps its old keys until Apply runs again.
 */
#include "core/KeyBindings.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/Input.h"
#include "services/TarvikAnalytics.h"

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters because tolower is undefined for negative char values, which bytes above
    // 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
std::string TagOf(const KeyAction& a) { return std::string("Key") + a.Name; }
}  // namespace

const std::vector<KeyAction>& KeyBindings::Actions() {
    // Default keys must be lower case, as KeyFor's fallback returns them unconverted. Pointers
    // into this static vector stay valid, and Set relies on that to tell actions apart by address.
    static const std::vector<KeyAction> actions = {
        {"PitchUp", "key_pitch_up", "Vertical", 1, "w", {"up", "pad:dpup"}},
        {"PitchDown", "key_pitch_down", "Vertical", -1, "s", {"down", "pad:dpdown"}},
        {"RollLeft", "key_roll_left", "Horizontal", -1, "a", {"left", "pad:dpleft"}},
        {"RollRight", "key_roll_right", "Horizontal", 1, "d", {"right", "pad:dpright"}},
        {"Accelerate", "key_accelerate", "Accelerate", 0, "left shift", {"e", "pad:righttrigger"}},
        {"Brake", "key_brake", "Brake", 0, "q", {"z", "pad:lefttrigger"}},
        {"Fire", "key_fire", "Fire", 0, "j", {"left ctrl", "right ctrl", "pad:rightshoulder"}},
        {"Missile", "key_missile", "Missile", 0, "k", {"pad:x"}},
        {"Salvo", "key_salvo", "Salvo", 0, "l", {"pad:b"}},
        {"Flare", "key_flare", "Flare", 0, "f", {"pad:leftshoulder"}},
        {"Support", "key_support", "Support", 0, "g", {"pad:leftstick"}},
    };
    return actions;
}

const KeyAction* KeyBindings::Find(std::string_view action) {
    for (const KeyAction& a : Actions())
        if (action == a.Name) return &a;
    return nullptr;
}

std::string KeyBindings::KeyFor(std::string_view action) {
    const KeyAction* a = Find(action);
    if (!a) return "";
    std::string key = Lower(TarvikAnalytics::GetTagString(TagOf(*a), a->DefaultKey));
    // A stored value that could never have been chosen falls back to the default.
    return key.empty() || Reserved(key) ? a->DefaultKey : key;
}

bool KeyBindings::Reserved(std::string_view key) {
    static const char* const fixed[] = {"escape", "return", "keypad enter", "space", "tab", "c", "v", "ac back"};
    const std::string k = Lower(key);
    // Tests prefixes, so "mouse0" and "pad:x" are refused without being listed; an empty name
    // counts as reserved too.
    if (k.empty() || k.rfind("mouse", 0) == 0 || k.rfind("pad:", 0) == 0) return true;
    return std::any_of(std::begin(fixed), std::end(fixed), [&](const char* f) { return k == f; });
}

bool KeyBindings::Set(std::string_view action, std::string_view key) {
    const KeyAction* a = Find(action);
    const std::string k = Lower(key);
    if (!a || Reserved(k)) return false;
    const std::string old = KeyFor(action);
    // Choosing the current key again succeeds without a write.
    if (old == k) return true;
    // With Fire on j and Missile on k, giving Fire k stores j for Missile first and then k for
    // Fire. Only main keys are swapped; a clash with an extra is settled in KeysOf.
    for (const KeyAction& other : Actions())
        if (&other != a && KeyFor(other.Name) == k) TarvikAnalytics::SetTag(TagOf(other), old);
    TarvikAnalytics::SetTag(TagOf(*a), k);
    return true;
}

void KeyBindings::ResetAll() {
    for (const KeyAction& a : Actions()) TarvikAnalytics::SetTag(TagOf(a), std::string(a.DefaultKey));
}

std::vector<std::string> KeyBindings::KeysOf(std::string_view action) {
    const KeyAction* a = Find(action);
    if (!a) return {};
    std::vector<std::string> mains;
    for (const KeyAction& other : Actions()) mains.push_back(KeyFor(other.Name));
    std::vector<std::string> keys = {KeyFor(action)};
    // An extra that is some action's main key is dropped: once Brake's main key is e, Accelerate
    // loses its extra e. This also keeps an action's own main key from appearing twice.
    for (const char* extra : a->Extras)
        if (std::find(mains.begin(), mains.end(), extra) == mains.end()) keys.emplace_back(extra);
    return keys;
}

void KeyBindings::Apply(engine::IInput& input) {
    std::vector<std::string> axes;
    for (const KeyAction& a : Actions()) {
        if (a.AxisSign != 0) {
            // Axes wait for the second loop, since SetAxisKeys takes both directions in one call.
            if (std::find(axes.begin(), axes.end(), a.Target) == axes.end()) axes.emplace_back(a.Target);
            continue;
        }
        input.ClearBindings(a.Target);
        for (const std::string& k : KeysOf(a.Name)) input.BindKey(a.Target, k);
    }
    for (const std::string& axis : axes) {
        std::vector<std::string> positive, negative;
        for (const KeyAction& a : Actions()) {
            if (a.Target != axis || a.AxisSign == 0) continue;
            for (const std::string& k : KeysOf(a.Name)) (a.AxisSign > 0 ? positive : negative).push_back(k);
        }
        input.SetAxisKeys(axis, std::move(positive), std::move(negative));
    }
}
