#pragma once
#include <string_view>

// Every screen (section) and dialog (popup) of the game, by value.
enum class SECTION {
    None = 0,
    SplashScreen = 1,
    Home = 2,
    Missiles = 3,
    Equipments = 4,
    SelectMissionEndless = 5,
    SelectMissionDaily = 6,
    LoadScene = 7,
    Strike = 8,
    StrikeEnd = 9,
    Profile = 10,
    BuyFighter = 11,
    FreeHangarCam = 12,
    StrikeBegin = 13,
    StrikeEnding = 14,
    Wait4Spawn = 15,
    SelectMissionCareer = 16,
};

enum class SUBSECTION { None = 0 };

enum class POPUP {
    Exit = 0,
    BuyAmmo = 2,
    ChangeName = 3,
    DailyRewardPopup = 4,
    InviteCode = 7,
    FillEnergy = 8,
    RankUp = 9,
    FighterNeeded = 10,
    GiftCode = 11,
    GiftCodePopup = 12,
    RateUs = 13,
    Ranking = 14,
    Operations = 15,
    PauseBuyAmmo = 16,
    PauseSetting = 17,
    reserved_1 = 18,
    UnlockSooner = 19,
    reserved_2 = 20,
    EndlessInfo = 21,
    OnlineSearch = 22,
    SpinWheel = 23,
    None = 24,
    OurGames = 25,
    PauseMenu = 26,
    PrivacyPolicy = 27,
    Recommended = 28,
};

const char* SectionName(SECTION section);
const char* PopupName(POPUP popup);
// By name ("Home", "Exit"); false leaves out unchanged.
bool ParseSection(std::string_view name, SECTION& out);
bool ParsePopup(std::string_view name, POPUP& out);
