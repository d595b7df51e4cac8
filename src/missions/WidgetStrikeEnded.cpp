/*
 * Shows how the strike ended and what it paid, then offers the ways out. SetData copies the
 * figures from MissionManager into the labels and starts ScoreAnimation; its end and a click on
 * the background both go through ShowAllNow, which opens the buttons. Their handlers build a
 * request string for the loading screen, so MissionManager must still hold the finished mission's
 * operation, number and checkpoint when they are tapped.
 */
#include "missions/WidgetStrikeEnded.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "flow/GameManager.h"
#include "missions/CareerScript.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "missions/MissionManager.h"
#include "services/VideoADManager.h"

WidgetStrikeEnded* WidgetStrikeEnded::Me = nullptr;

namespace {
// The rows the score animation reveals, in order.
const char* const kRows[] = {"lblKills", "lblDeaths", "lblScore", "lblPrize", "lblXP"};
// (Each button's caption is its child and shows with it.)
const char* const kButtons[] = {"btnPlayAgain", "btnNextMission", "lblLastCheckpoint", "lblFighterRequired"};
}  // namespace

void WidgetStrikeEnded::OnCreate() {
    Me = this;
    if (auto* b = engine::FindWidget<engine::Widget>(gameObject(), "btnToHangar")) b->OnClick([] { ToHangar(); });
    if (auto* b = engine::FindWidget<engine::Widget>(gameObject(), "btnPlayAgain")) b->OnClick([] { PlayAgain(); });
    if (auto* b = engine::FindWidget<engine::Widget>(gameObject(), "btnNextMission"))
        b->OnClick([] {
            // The button stays visible, half faded, when the fighter ranks too low, so the tap
            // itself has to test both conditions again.
            if (NextCareerMission() > 0 && FighterFits(NextCareerMission())) NextMission();
        });
    if (auto* b = engine::FindWidget<engine::Widget>(gameObject(), "BackCollider"))
        b->OnClick([] {
            if (Me) Me->ShowAllNow();
        });
    for (const char* name : kButtons) Show(name, false);
}

void WidgetStrikeEnded::Show(const char* name, bool on) {
    if (engine::GameObject* o = gameObject()->FindDeep(name)) o->SetActive(on);
}

void WidgetStrikeEnded::OnDestroy() {
    if (Me == this) Me = nullptr;
}

void WidgetStrikeEnded::OnDisable() { engine::Time::SetScale(1); }

void WidgetStrikeEnded::SetText(const char* label, const std::string& text) {
    if (auto* l = engine::FindWidget<engine::Label>(gameObject(), label)) l->SetText(text);
}

void WidgetStrikeEnded::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    engine::Time::SetScale(1);
    const std::string& name = Field(0);
    // A name that matches none of the four reasons leaves Victory in place.
    EndReason = END_REASON::Victory;
    for (END_REASON r : {END_REASON::Victory, END_REASON::Defeat, END_REASON::ToHangar, END_REASON::LostConnection})
        if (name == EndReasonName(r)) EndReason = r;
    // The outcome comes from the reason, never from what was paid.
    const char* title = EndReason == END_REASON::Victory          ? "victory"
                        : EndReason == END_REASON::Defeat         ? "defeat"
                        : EndReason == END_REASON::LostConnection ? "lost_connection"
                                                                  : "mission_left";
    SetText("lblResult", GameDic::tr(std::string_view(title)));
    SetText("lblKills", MenuParts::N0(MissionManager::PlayerKills()));
    SetText("lblDeaths", MenuParts::N0(MissionManager::PlayerDeaths()));
    SetText("lblScore", MenuParts::N0(MissionManager::MissionScore));
    SetText("lblPrize", MenuParts::N0(MissionManager::ResultGold));
    SetText("lblXP", MenuParts::N0(MissionManager::ResultXP));
    const bool prize = MissionManager::LastPrize > 0;
    SetText("lblCareerPrize", prize ? "+" + MenuParts::N0(MissionManager::LastPrize) : "");
    if (engine::GameObject* o = gameObject()->FindDeep("lblCareerPrize")) o->SetActive(prize);
    if (engine::GameObject* o = gameObject()->FindDeep("btnToHangar")) o->SetActive(true);
    for (const char* name : kButtons) Show(name, false);
    if (animation_) StopRoutine(animation_);
    // Raised before the routine starts, because the routine gives up as soon as it finds the flag
    // down.
    animating_ = true;
    animation_ = StartRoutine(ScoreAnimation());
}

engine::Routine WidgetStrikeEnded::ScoreAnimation() {
    for (const char* row : kRows)
        if (auto* w = engine::FindWidget<engine::Widget>(gameObject(), row)) w->alpha = 0;
    if (MissionManager::LastPrize > 0) {
        if (auto* w = engine::FindWidget<engine::Widget>(gameObject(), "lblCareerPrize")) {
            w->SetScale(3);
            co_await engine::WaitRealSeconds(RowDelay);
        }
    }
    for (const char* row : kRows) {
        // ShowAllNow doesn't stop this routine but lowers the flag; without this check, rows
        // already shown by a click would pop once more.
        if (!animating_) co_return;
        if (auto* w = engine::FindWidget<engine::Widget>(gameObject(), row)) {
            w->alpha = 1;
            w->SetScale(2);  // pops in, then settles (Update)
        }
        co_await engine::WaitRealSeconds(RowDelay);
    }
    ShowAllNow();
}

void WidgetStrikeEnded::Update() {
    Step();
    // Popped rows settle back to their size on real time (the game may be slowed).
    const float k = std::clamp(10.f * engine::Time::UnscaledDelta(), 0.f, 1.f);
    for (const char* row : {"lblKills", "lblDeaths", "lblScore", "lblPrize", "lblXP", "lblCareerPrize"})
        if (auto* w = engine::FindWidget<engine::Widget>(gameObject(), row)) {
            const float sc = w->Scale().x;
            // Easing covers a share of the distance to 1: at 0.02 s per frame k is 0.2, and a
            // scale of 2 goes to 1.8, then 1.64. Within 0.01 it is set to exactly 1, after which
            // the row is left alone.
            if (sc != 1.f) w->SetScale(std::abs(sc - 1.f) < 0.01f ? 1.f : sc + (1.f - sc) * k);
        }
}

// The click and the end of the animation can both arrive here; the flag lets the first one
// through, so the buttons open once per result.
void WidgetStrikeEnded::ShowAllNow() {
    if (!animating_) return;
    animating_ = false;
    for (const char* row : kRows)
        if (auto* w = engine::FindWidget<engine::Widget>(gameObject(), row)) w->alpha = 1;
    ShowButtons();
}

// Anything but a career mission can be played again whatever the result. In the career LastPrize
// decides, not EndReason: nothing paid offers a replay, a prize offers the next mission.
void WidgetStrikeEnded::ShowButtons() {
    const bool career = MissionManager::OperationUID == 0;
    if (!career) {
        Show("btnPlayAgain", true);
        return;
    }
    if (MissionManager::LastPrize <= 0) {
        Show("lblLastCheckpoint", MissionManager::CheckPoint > 0);
        Show("btnPlayAgain", true);
        return;
    }
    const int next = NextCareerMission();
    if (next <= 0) return;  // the last mission: nothing after it
    Show("btnNextMission", true);
    const bool fits = FighterFits(next);
    Show("lblNextMission", fits);
    Show("lblFighterRequired", !fits);
    if (auto* b = engine::FindWidget<engine::Widget>(gameObject(), "btnNextMission")) b->alpha = fits ? 1.f : 0.5f;
    if (!fits) {
        const int need = CommonDB::CareerMissions[static_cast<std::size_t>(next)].MinFighterUID;
        const std::string name = need >= 0 && need < static_cast<int>(CommonDB::Fighters.size())
                                     ? GameDic::db(CommonDB::Fighters[static_cast<std::size_t>(need)].Name)
                                     : std::string();
        SetText("lblFighterRequired", GameDic::Format(GameDic::tr(std::string_view("fighter_req_next")), {name}));
    }
}

// The script in storage goes before the built-in one; its number of pieces and the size of the
// mission table set how many missions are offered. After mission 4, an offer of 5 gives 5 and an
// offer of 4 gives -1. With no script the pieces count as 0.
int WidgetStrikeEnded::NextCareerMission() {
    if (MissionManager::OperationUID != 0) return -1;
    const int next = MissionManager::MissionNo + 1;
    std::optional<std::string> script = CareerScript::StoredFile(engine::Kernel().storage);
    if (!script) script = CareerScript::BuiltInFile();
    const int pieces = script ? CareerScript::Split(*script).Count() : 0;
    const int offered = CareerScript::OfferedMissions(pieces, static_cast<int>(CommonDB::CareerMissions.size()));
    return next >= 1 && next <= offered ? next : -1;
}

// Fighters are compared by their No, because a UID is just a position in the table; a UID outside
// it ranks 0. With no client the fighter passes, while a mission number outside the table is
// refused.
bool WidgetStrikeEnded::FighterFits(int missionNo) {
    if (missionNo < 0 || missionNo >= static_cast<int>(CommonDB::CareerMissions.size())) return false;
    const int need = CommonDB::CareerMissions[static_cast<std::size_t>(missionNo)].MinFighterUID;
    const GameClient* c = GameManager::Client.get();
    const auto rank = [](int uid) {
        return uid >= 0 && uid < static_cast<int>(CommonDB::Fighters.size())
                   ? CommonDB::Fighters[static_cast<std::size_t>(uid)].No
                   : 0;
    };
    return !c || rank(c->fighter_id) >= rank(need);
}

// Fields are operation, mission and checkpoint: career mission 3 at checkpoint 2 gives 0#3#2, and
// a negative checkpoint is sent as 0. Endless leaves the checkpoint out, as in 1#4.
std::string WidgetStrikeEnded::PlayAgainRequest() {
    if (MissionManager::OperationUID == 1) return "1#" + std::to_string(MissionManager::MissionNo);
    return std::to_string(MissionManager::OperationUID) + "#" + std::to_string(MissionManager::MissionNo) + "#" +
           std::to_string(std::max(MissionManager::CheckPoint, 0));
}

// The next mission starts from its beginning, so after mission 3 this gives 0#4#0. It doesn't test
// that the mission exists; the button's click handler does that first.
std::string WidgetStrikeEnded::NextMissionRequest() {
    return "0#" + std::to_string(MissionManager::MissionNo + 1) + "#0";
}

// The hangar rule comes first and ignores the operation: mission number 0 gives -1 there even in
// endless. When playing again, just career mission 0 is exempt, and operations other than 0 and 1
// share the online count.
int WidgetStrikeEnded::InterstitialCount(int operation, int missionNo, bool toHangar, const AdSettings& ads) {
    if (toHangar) return missionNo > 0 ? ads.IntADHangarCount : -1;
    if (operation == 0) return missionNo > 0 ? ads.IntADCareerCount : -1;
    return operation == 1 ? ads.IntADSurvivalCount : ads.IntADOnlineCount;
}

namespace {
// Leaving the results may show an interstitial, counted by where the player goes next.
void LeaveWithInterstitial(bool toHangar) {
    const int count = WidgetStrikeEnded::InterstitialCount(MissionManager::OperationUID, MissionManager::MissionNo,
                                                           toHangar, VideoADManager::Settings());
    if (count >= 0) VideoADManager::ShowInterstitial(count);
}
}  // namespace

void WidgetStrikeEnded::PlayAgain() {
    // Once the first tap has left the results, a second one (during the hide) starts and spends nothing more.
    if (GUIManager::CurrentSection() != SECTION::StrikeEnd) return;
    engine::Time::SetScale(1);
    // Endless costs an energy each start, as from the map.
    if (MissionManager::OperationUID == 1) {
        // Tested before MissionStart and the section change, so a player without energy stays on
        // the results with the refill popup.
        if (CommonDB::EnergyCurrentAmount() <= 0) {
            GUIManager::ShowPopupMessage(POPUP::FillEnergy, std::to_string(CommonDB::FillEnergyCost));
            return;
        }
        PacketManager::MissionStart();
    }
    LeaveWithInterstitial(false);
    GUIManager::GoToSection(SECTION::LoadScene, PlayAgainRequest());
}

void WidgetStrikeEnded::NextMission() {
    engine::Time::SetScale(1);
    GUIManager::GoToSection(SECTION::LoadScene, NextMissionRequest());
}

std::string WidgetStrikeEnded::HangarRequest() {
    return MissionManager::OperationUID == 0 && MissionManager::MissionNo > 0 ? "Hangar#Career" : "Hangar#Home";
}

void WidgetStrikeEnded::ToHangar() {
    engine::Time::SetScale(1);
    LeaveWithInterstitial(true);
    GUIManager::GoToSection(SECTION::LoadScene, HangarRequest());
}
