/*
 * Maps ad enums to their lower-case or tag names and reads a simulated network's script name back
 * into its enum. These are plain lookups without shared state, and a number outside an enum still
 * yields a usable name.
 */
#include "services/AdTypes.h"

#include <array>

const char* ADReasonName(ADReason reason) {
    static constexpr std::array<const char*, 8> names = {"None",       "Gold",          "Money",     "Energy",
                                                         "WeaponAmmo", "EquipmentAmmo", "SpinWheel", "Interstitial"};
    // The enum's number is the index, so the table must keep the order of ADReason. Energy is 3
    // and gives "Energy"; 8 is past the end and gives "None".
    const int i = static_cast<int>(reason);
    return i >= 0 && i < int(names.size()) ? names[i] : "None";
}

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Rewarded: return "rewarded";
        case AdKind::Segmented: return "segmented";
        case AdKind::Interstitial: return "interstitial";
    }
    return "rewarded";
}

const char* AdOutcomeName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Completed: return "completed";
        case AdOutcome::Skipped: return "skipped";
        case AdOutcome::Failed: return "failed";
    }
    return "failed";
}

// Names match exactly, case included. On an unknown name `out` keeps the value the caller gave it.
bool AdScriptFromName(const std::string& name, AdScript& out) {
    if (name == "complete") out = AdScript::Complete;
    else if (name == "skip") out = AdScript::Skip;
    else if (name == "fail") out = AdScript::Fail;
    else if (name == "none") out = AdScript::None;
    else if (name == "player") out = AdScript::Player;
    else return false;
    return true;
}
