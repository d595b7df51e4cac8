#pragma once
// The desktop's rebindable flight and weapon keys. Each action has one main
// key the player chooses (stored with the other settings as "Key<Action>")
// and fixed extras that always work (the arrow keys for the stick, the
// controller's buttons), unless the player gave an extra key to another
// action. Giving an action a key that another action holds swaps the two.
// Apply() puts the bindings into the engine's input, where the flight's
// keyboard reads the buttons and axes by name.
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class IInput;
}

struct KeyAction {
    const char* Name;        // "Fire"; stored as "KeyFire"
    const char* DicKey;      // its caption's dictionary key
    const char* Target;      // the engine button or axis it drives
    int AxisSign;            // 0: a button; +1 / -1: the axis's positive or negative keys
    const char* DefaultKey;  // the main key out of the box
    std::vector<const char*> Extras;
};

class KeyBindings {
public:
    static const std::vector<KeyAction>& Actions();
    static const KeyAction* Find(std::string_view action);
    // The main key of an action (stored, else the default); "" for an unknown action.
    static std::string KeyFor(std::string_view action);
    // Keys that stay with the menus and the views: Escape, Enter, Space, Tab,
    // C and V, the mouse and the controller.
    static bool Reserved(std::string_view key);
    // Gives `action` the key (lower-case name); the action holding it gets
    // this one's old key. False (nothing changed) for a reserved key or an unknown action.
    static bool Set(std::string_view action, std::string_view key);
    static void ResetAll();
    // Every key bound to an action now: the main key and the extras no main key took.
    static std::vector<std::string> KeysOf(std::string_view action);
    static void Apply(engine::IInput& input);
};
