/*
 * Turns section and popup values into names and back. The two parsers own no table: they try each
 * value in turn and compare the text with what SectionName or PopupName gives, so a name is
 * spelled in one place and both directions agree.
 */
#include "menus/MenuTypes.h"

#include <iterator>

const char* SectionName(SECTION s) {
    // Indexed by the numeric value of SECTION, so the order here must follow the enum: value 2
    // gives "Home".
    static const char* names[] = {"None",      "SplashScreen", "Home",         "Missiles",   "Equipments",
                                  "SelectMissionEndless", "SelectMissionDaily", "LoadScene", "Strike",
                                  "StrikeEnd", "Profile",      "BuyFighter",   "FreeHangarCam", "StrikeBegin",
                                  "StrikeEnding", "Wait4Spawn", "SelectMissionCareer"};
    int i = static_cast<int>(s);
    // A negative value, or one past the table such as 17, reads as "None" instead of indexing
    // outside it.
    return i >= 0 && i < int(std::size(names)) ? names[i] : "None";
}

const char* PopupName(POPUP p) {
    switch (p) {
        case POPUP::Exit: return "Exit";
        case POPUP::BuyAmmo: return "BuyAmmo";
        case POPUP::ChangeName: return "ChangeName";
        case POPUP::DailyRewardPopup: return "DailyRewardPopup";
        case POPUP::InviteCode: return "InviteCode";
        case POPUP::FillEnergy: return "FillEnergy";
        case POPUP::RankUp: return "RankUp";
        case POPUP::FighterNeeded: return "FighterNeeded";
        case POPUP::GiftCode: return "GiftCode";
        case POPUP::GiftCodePopup: return "GiftCodePopup";
        case POPUP::RateUs: return "RateUs";
        case POPUP::Ranking: return "Ranking";
        case POPUP::Operations: return "Operations";
        case POPUP::PauseBuyAmmo: return "PauseBuyAmmo";
        case POPUP::PauseSetting: return "PauseSetting";
        case POPUP::reserved_1: return "reserved_1";
        case POPUP::UnlockSooner: return "UnlockSooner";
        case POPUP::reserved_2: return "reserved_2";
        case POPUP::EndlessInfo: return "EndlessInfo";
        case POPUP::OnlineSearch: return "OnlineSearch";
        case POPUP::SpinWheel: return "SpinWheel";
        case POPUP::OurGames: return "OurGames";
        case POPUP::PauseMenu: return "PauseMenu";
        case POPUP::PrivacyPolicy: return "PrivacyPolicy";
        case POPUP::Recommended: return "Recommended";
        // Values without a case share the text "None", which ParsePopup has to allow for.
        default: return "None";
    }
}

bool ParseSection(std::string_view name, SECTION& out) {
    // SelectMissionCareer is the upper bound, so a section placed after it would not be found
    // until this bound moves.
    for (int i = 0; i <= int(SECTION::SelectMissionCareer); ++i)
        if (name == SectionName(SECTION(i))) {
            out = SECTION(i);
            return true;
        }
    return false;
}

bool ParsePopup(std::string_view name, POPUP& out) {
    // A value with no name of its own also yields "None", so that text is accepted only at
    // POPUP::None itself and cannot match an unnamed number met earlier.
    for (int i = 0; i <= int(POPUP::Recommended); ++i)
        if (name == PopupName(POPUP(i)) && (name != "None" || i == int(POPUP::None))) {
            out = POPUP(i);
            return true;
        }
    return false;
}
