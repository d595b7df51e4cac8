#include "menus/GUIManager.h"

#include <charconv>

#include "flow/GameManager.h"
#include "services/TarvikDebug.h"

GUIManager* GUIManager::Me = nullptr;

namespace {
struct MenuState {
    SECTION current = SECTION::None;
    std::string data;
    std::vector<SECTION> backStack;
    std::vector<POPUP> popups;
    std::vector<std::string> history;
    float splashBar = 0;
    float loadBar = 0;
    bool topBar = false;
};
MenuState& M() {
    static MenuState m;
    return m;
}

std::vector<std::string> Fields(const std::string& data) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = data.find('#', start);
        out.push_back(data.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

bool ToInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}
}  // namespace

const char* SectionName(SECTION s) {
    static const char* names[] = {"None",      "SplashScreen", "Home",         "Missiles",   "Equipments",
                                  "SelectMissionEndless", "SelectMissionDaily", "LoadScene", "Strike",
                                  "StrikeEnd", "Profile",      "BuyFighter",   "FreeHangarCam", "StrikeBegin",
                                  "StrikeEnding", "Wait4Spawn", "SelectMissionCareer"};
    int i = static_cast<int>(s);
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
        case POPUP::UnlockSooner: return "UnlockSooner";
        case POPUP::EndlessInfo: return "EndlessInfo";
        case POPUP::OnlineSearch: return "OnlineSearch";
        case POPUP::SpinWheel: return "SpinWheel";
        case POPUP::OurGames: return "OurGames";
        case POPUP::PauseMenu: return "PauseMenu";
        case POPUP::PrivacyPolicy: return "PrivacyPolicy";
        case POPUP::Recommended: return "Recommended";
        default: return "None";
    }
}

void GUIManager::OnCreate() { Me = this; }

void GUIManager::OnDestroy() {
    if (Me == this) Me = nullptr;
}

void GUIManager::OnFirstRun() {
    if (M().current == SECTION::None) GoToSection(SECTION::SplashScreen);
}

void GUIManager::GoToSection(SECTION section, const std::string& data) {
    MenuState& m = M();
    if (m.current != SECTION::None && m.current != section) m.backStack.push_back(m.current);
    m.current = section;
    m.data = data;
    m.history.push_back(data.empty() ? SectionName(section) : std::string(SectionName(section)) + ":" + data);
    TarvikDebug::Log(std::string("GoToSection: ") + SectionName(section), DebugMODE::ExtendedDebug);
    if (section == SECTION::LoadScene && Me) Me->HandleLoadScene(data);
}

void GUIManager::ShowPopupMessage(POPUP popup, const std::string& data) {
    MenuState& m = M();
    m.popups.push_back(popup);
    m.history.push_back(std::string("popup:") + PopupName(popup) + (data.empty() ? "" : ":" + data));
    TarvikDebug::Log(std::string("ShowPopupMessage: ") + PopupName(popup), DebugMODE::ExtendedDebug);
}

void GUIManager::HidePopup(POPUP popup) {
    auto& p = M().popups;
    for (auto it = p.rbegin(); it != p.rend(); ++it) {
        if (*it == popup) {
            p.erase(std::next(it).base());
            return;
        }
    }
}

void GUIManager::GoBacK() {
    MenuState& m = M();
    if (!m.popups.empty()) {
        m.popups.pop_back();
        return;
    }
    if (m.backStack.empty()) return;
    SECTION back = m.backStack.back();
    m.backStack.pop_back();
    m.current = back;
    m.data.clear();
}

SECTION GUIManager::CurrentSection() { return M().current; }
const std::string& GUIManager::CurrentSectionData() { return M().data; }
const std::vector<POPUP>& GUIManager::OpenPopups() { return M().popups; }
const std::vector<std::string>& GUIManager::History() { return M().history; }
void GUIManager::SetSplashBar(float v) { M().splashBar = v; }
float GUIManager::SplashBar() { return M().splashBar; }
void GUIManager::SetLoadBar(float v) { M().loadBar = v; }
float GUIManager::LoadBar() { return M().loadBar; }
void GUIManager::FillPlayerInfo() {}
void GUIManager::SetTopBarActive(bool active) { M().topBar = active; }

void GUIManager::HandleLoadScene(const std::string& data) {
    pendingLoad_ = data;
    pendingFrames_ = 1;
}

void GUIManager::Update() {
    if (pendingFrames_ < 0 || pendingFrames_-- > 0) return;
    pendingFrames_ = -1;
    GameManager* gm = GameManager::Me;
    if (!gm) return;
    auto f = Fields(pendingLoad_);
    if (f[0] == "Hangar") {
        gm->LoadHangar(f.size() > 1 && f[1] == "Career");
        return;
    }
    int op = 0, a = 0, b = 0;
    if (!ToInt(f[0], op) || f.size() < 2 || !ToInt(f[1], a)) {
        TarvikDebug::LogError("LoadScene: malformed request '" + pendingLoad_ + "'");
        return;
    }
    if (op == 0) {
        if (f.size() < 3 || !ToInt(f[2], b)) b = 0;
        gm->LoadStoryMission(a, b);
    } else if (op == 1) {
        gm->LoadEndlessMission(a);
    } else if (op >= 2 && op <= 4) {
        gm->LoadOnlineMission(op, a);
    } else {
        TarvikDebug::LogError("LoadScene: unknown operation " + f[0]);
    }
}
