/*
 * Shows the loading screen and passes the request in its data on to the game manager. SetData
 * resets the bar, picks the picture and arms the hand-over; Update waits until the screen is
 * almost fully shown, disarms and calls HandOver, which parses the fields and calls one of the
 * Loads functions. Loads and the two hooks are static, so a replacement applies to all instances.
 */
#include "menus/WidgetLoadScene.h"

#include <algorithm>
#include <charconv>

#include "database/CommonDB.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "flow/GameManager.h"
#include "menus/ScreenArt.h"
#include "services/TarvikDebug.h"

namespace {
// Looks the manager up at the time of the load, so Loads can be initialised before a manager
// exists. Without one the error is logged and the load is dropped.
GameManager* Manager() {
    if (!GameManager::Me) TarvikDebug::LogError("LoadScene: no game manager to load with");
    return GameManager::Me;
}
}  // namespace

WidgetLoadScene::Loader WidgetLoadScene::Loads{
    [](bool career) { if (GameManager* g = Manager()) g->LoadHangar(career); },
    [](int m, int c) { if (GameManager* g = Manager()) g->LoadStoryMission(m, c); },
    [](int m) { if (GameManager* g = Manager()) g->LoadEndlessMission(m); },
    [](int op, int scene) { if (GameManager* g = Manager()) g->LoadOnlineMission(op, scene); },
};
std::function<void()> WidgetLoadScene::MissionPlayCounted;
std::function<void()> WidgetLoadScene::StopJetSound;
const char* const WidgetLoadScene::PictureNames[6] = {"picHangar",     "picStory",       "picEndless",
                                                      "picTeamOnline", "picBaseOnline", "picFreeOnline"};

namespace {
// Accepts a number only if it fills the whole text: "12" passes, while "", "12a" and a value too
// large for int fail. After "12a" out already holds 12, so callers must test the result.
bool ToInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

void ShowRandomTip(engine::GameObject* screen) {
    auto* label = engine::FindWidget<engine::Label>(screen, "lblTip");
    const auto& tips = CommonDB::TipOfTheDays;
    if (!label || tips.empty()) return;
    // On dice of their own: a screen that opens must never change the draws a fight makes.
    static engine::Random tipDice(engine::Random::EntropySeed());
    // Database texts are in display order already (translated at load).
    label->SetText(tips[std::size_t(tipDice.Range(0, int(tips.size())))]);
}

void WidgetLoadScene::OnCreate() {
    ShowRandomTip(gameObject());
    for (const char* name : PictureNames)
        if (engine::GameObject* p = gameObject()->FindDeep(name)) p->SetActive(false);
}

void WidgetLoadScene::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    SetPercent(0.01f);
    armed_ = true;
    // An earlier showing may have left its picture active.
    for (const char* name : PictureNames)
        if (engine::GameObject* p = gameObject()->FindDeep(name)) p->SetActive(false);
    if (StopJetSound) StopJetSound();
    const std::string& kind = Field(0);
    picture_.clear();
    // Kind 3 is the free picture and kind 4 the base one, the reverse of their order in
    // PictureNames, so the kind cannot serve as an index.
    if (kind == "Hangar") picture_ = "picHangar";
    else if (kind == "0") picture_ = "picStory";
    else if (kind == "1") picture_ = "picEndless";
    else if (kind == "2") picture_ = "picTeamOnline";
    else if (kind == "3") picture_ = "picFreeOnline";
    else if (kind == "4") picture_ = "picBaseOnline";
    if (!picture_.empty())
        if (engine::GameObject* p = gameObject()->FindDeep(picture_)) p->SetActive(true);
    // The level about to load, or the hangar's picture; the flat backdrop when neither loads.
    ScreenArt::Show(gameObject(), "texPicture", ScreenArt::LoadingCandidates(kind, Field(1)));
    if ((kind == "0" || kind == "1" || kind == "2" || kind == "3" || kind == "4") && MissionPlayCounted)
        MissionPlayCounted();
    if (CommonDB::TipOfTheDays.size() > 0) ShowRandomTip(gameObject());
}

void WidgetLoadScene::SetPercent(float percent) {
    // The stored value may go up to 100 but the bar stops at 1: passing 5 stores 5 and fills the
    // bar, passing 0 stores 0.01.
    percent_ = std::clamp(percent, 0.01f, 100.f);
    if (auto* bar = engine::FindWidget<engine::ProgressBar>(gameObject(), "barLoading"))
        bar->SetValue(std::min(percent_, 1.f));
}

void WidgetLoadScene::Update() {
    Step();
    if (armed_ && ShowPercent > 0.99f) {
        // Disarmed before the call, so a later update does not hand over twice and a request armed
        // during HandOver is not wiped out.
        armed_ = false;
        HandOver();
    }
}

void WidgetLoadScene::HandOver() {
    const std::string& kind = Field(0);
    if (kind == "Hangar") {
        Loads.hangar(Field(1) == "Career");
        return;
    }
    int op = 0, a = 0, b = 0;
    if (!ToInt(kind, op) || !ToInt(Field(1), a)) {
        // A broken request must not leave the player on the loading screen.
        TarvikDebug::LogError("LoadScene: malformed request, back to the hangar: " + kind + "#" + Field(1));
        Loads.hangar(false);
        return;
    }
    if (op == 0) {
        // The checkpoint is optional: "0#5" loads mission 5 from checkpoint 0. The reset matters
        // because a failed parse can leave digits in b.
        if (!ToInt(Field(2), b)) b = 0;
        Loads.story(a, b);
    } else if (op == 1) {
        Loads.endless(a);
    } else {
        // A number other than 0 and 1 is taken as an online operation and passed on: "2#7" asks
        // for operation 2, scene 7.
        Loads.online(op, a);
    }
}
