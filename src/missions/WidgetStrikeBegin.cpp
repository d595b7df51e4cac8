/*
 * Runs the sequence before a strike as one coroutine and marks the player's pilot ready at its
 * end. SetData stops a running intro and starts a new one; Intro asks Kind which branch to take,
 * fills its labels from Title, Description or FillLineUp, paces itself with waits and Fade, and
 * finishes in PilotReady. Update runs beside it and shows the calibration hint from a flag the
 * intro raises. MissionState has to describe the coming mission before SetData is called.
 */
#include "missions/WidgetStrikeBegin.h"

#include <algorithm>

#include "aircraft/InputControls.h"
#include "aircraft/Player.h"
#include "core/MissionState.h"
#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "database/LangFix.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"
#include "menus/GUITypeWrite.h"
#include "missions/MissionManager.h"
#include "missions/MissionSounds.h"
#include "missions/OnlineTable.h"
#include "net/RealtimeManager.h"
#include "services/TarvikDebug.h"

WidgetStrikeBegin* WidgetStrikeBegin::Me = nullptr;

namespace {
const char* const kPanels[] = {"objTutorial", "objEndless", "objTeamOnline", "startEffects", "objCalibration"};

// Eases or steps a widget's alpha once per frame until `done` says so, then sets `to`.
engine::WaitUntil Fade(engine::Widget* w, float perSecond, float to, bool ease) {
    // The lambda is asked again until it returns true, and a null widget finishes at once, so
    // callers can pass a lookup that failed. Easing closes a share of the remaining gap: with
    // perSecond 3 and 0.1 s frames, alpha goes from 0 to 0.3, 0.51 and 0.657. Without easing,
    // perSecond is a plain rate, so 1 takes about a second.
    return engine::WaitUntil([w, perSecond, to, ease] {
        if (!w) return true;
        const float dt = engine::Time::Delta();
        if (ease) w->alpha += (to - w->alpha) * std::clamp(perSecond * dt, 0.f, 1.f);
        else w->alpha += (to > w->alpha ? 1.f : -1.f) * perSecond * dt;
        // Easing alone would approach the target without reaching it, so the last 0.05 is skipped
        // and alpha set exactly. The side is picked by to > 0.5, which suits targets of 0 and 1.
        const bool done = to > 0.5f ? w->alpha >= 0.95f : w->alpha <= 0.05f;
        if (done) w->alpha = to;
        return done;
    });
}
}  // namespace

void WidgetStrikeBegin::OnCreate() { Me = this; }

void WidgetStrikeBegin::OnDestroy() {
    if (Me == this) Me = nullptr;
}

engine::Widget* WidgetStrikeBegin::W(const char* name) const {
    return engine::FindWidget<engine::Widget>(gameObject(), name);
}

void WidgetStrikeBegin::Show(const char* name, bool on) const {
    if (engine::GameObject* o = gameObject()->FindDeep(name)) o->SetActive(on);
}

// Slot i belongs to the child named Player followed by i; an empty slot hides its row, and a row
// absent from the layout is skipped.
void WidgetStrikeBegin::FillLineUp() const {
    engine::GameObject* panel = gameObject()->FindDeep("objTeamOnline");
    if (!panel) return;
    const auto slots = OnlineLineUp(MissionManager::OnlinePlayers, RealtimeManager::MatchInfo::MyId);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        engine::GameObject* row = panel->FindChild("Player" + std::to_string(i));
        if (!row) continue;
        row->SetActive(slots[i].has_value());
        if (!slots[i]) continue;
        if (auto* name = engine::FindWidget<engine::Label>(row, "lblName")) {
            name->SetText(LangFixText(slots[i]->name));
            // The own name in gold, the others in white.
            name->color = slots[i]->mine ? engine::Color{1.f, 0.85f, 0.29f, 1.f} : engine::Color{1, 1, 1, 1};
        }
    }
}

// Operation 0 is split by mission number, 1 is endless, and any other value, negative ones
// included, counts as online.
std::string WidgetStrikeBegin::Kind() {
    if (MissionState::OperationUID == 0) return MissionState::MissionNo == 0 ? "tutorial" : "career";
    return MissionState::OperationUID == 1 ? "endless" : "online";
}

std::string WidgetStrikeBegin::Title() {
    const int op = MissionState::OperationUID;
    return op >= 0 && op < static_cast<int>(CommonDB::Operations.size())
               ? GameDic::db(CommonDB::Operations[static_cast<std::size_t>(op)].Name)
               : std::string();
}

// For a career mission the text typed here is the mission's name, since Title gives the
// operation's name; other operations use their own description. An index outside its table gives
// an empty string.
std::string WidgetStrikeBegin::Description() {
    const int op = MissionState::OperationUID, n = MissionState::MissionNo;
    if (op == 0)
        return n >= 0 && n < static_cast<int>(CommonDB::CareerMissions.size())
                   ? GameDic::db(CommonDB::CareerMissions[static_cast<std::size_t>(n)].Name)
                   : std::string();
    return op >= 0 && op < static_cast<int>(CommonDB::Operations.size())
               ? GameDic::db(CommonDB::Operations[static_cast<std::size_t>(op)].Description)
               : std::string();
}

void WidgetStrikeBegin::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    // Two intros running at once would fight over the same alphas and could each make the pilot
    // ready.
    if (intro_) StopRoutine(intro_);
    // The fades count game time, which would stand still if an earlier screen left the scale at 0.
    engine::Time::SetScale(1);
    CanShowCalibration = false;
    playing_ = true;
    intro_ = StartRoutine(Intro());
}

void WidgetStrikeBegin::Update() {
    Step();
    // The tilt calibration hint matters only to those who steer by tilting.
    if (engine::GameObject* o = gameObject()->FindDeep("objCalibration"))
        o->SetActive(CanShowCalibration && InputControls::InputMethod == INPUT_METHOD::Accelerometer);
}

void WidgetStrikeBegin::PilotReady() {
    // Cleared even without a pilot, so Playing() doesn't stay true after the intro has ended.
    playing_ = false;
    if (Player* p = Player::Me; p && p->MyPilot) p->MyPilot->IsReady = true;
    else TarvikDebug::LogWarning("Intro: no pilot to make ready");
}

engine::Routine WidgetStrikeBegin::Intro() {
    auto* main = engine::FindWidget<engine::Label>(gameObject(), "lblMainText");
    auto* desc = engine::FindWidget<engine::Label>(gameObject(), "lblDescription");
    for (engine::Label* l : {main, desc})
        if (l) l->SetText(""), l->gameObject()->SetActive(false);
    for (const char* p : kPanels) Show(p, false);
    const std::string kind = Kind();
    TarvikDebug::Log("Intro: " + kind);
    if (kind == "tutorial") {
        engine::Widget* back = W("backTutorial");
        engine::Widget* maker = W("texTarvikGames");
        engine::Widget* presents = W("lblPresents");
        engine::Widget* logo = W("texLogo");
        if (back) back->alpha = 1;
        for (engine::Widget* w : {maker, presents, logo})
            if (w) w->alpha = 0;
        Show("objTutorial", true);
        co_await engine::WaitSeconds(1);
        co_await Fade(maker, 1, 1, false);
        if (presents) presents->alpha = maker ? maker->alpha : 1;
        co_await engine::WaitSeconds(TutorialLogoWait);
        // Both captions go out on the maker's alpha at 2 per second, roughly half a second from
        // full. Without a maker the first call hides the other and ends the wait.
        co_await engine::WaitUntil([maker, presents] {
            if (maker) maker->alpha -= 2 * engine::Time::Delta();
            if (presents && maker) presents->alpha = maker->alpha;
            if (maker && maker->alpha > 0.05f) return false;
            if (maker) maker->alpha = 0;
            if (presents) presents->alpha = 0;
            return true;
        });
        co_await Fade(logo, 1, 1, false);
        co_await engine::WaitSeconds(TutorialTitleWait);
        CanShowCalibration = true;
        if (Player* p = Player::Me) {
            p->FarCameraTrigger = "Start";
            p->FarCameraAnimSpeed = 1;
        }
        // The backdrop stays opaque until the logo falls below 0.7, then keeps 0.3 above it: logo
        // 0.5 gives 0.8. Once the logo is down to 0.05 both drop to 0.
        co_await engine::WaitUntil([logo, back] {
            if (!logo) return true;
            logo->alpha -= engine::Time::Delta();
            if (back) back->alpha = std::min(logo->alpha + 0.3f, 1.f);
            if (logo->alpha > 0.05f) return false;
            logo->alpha = 0;
            if (back) back->alpha = 0;
            return true;
        });
        MissionSounds::Play(MissionSounds::Cue::JetStart);
        co_await engine::WaitSeconds(TutorialEngineWait);
        PilotReady();
        co_return;
    }
    if (main) {
        main->SetText(Title());
        main->alpha = 0;
        main->gameObject()->SetActive(true);
    }
    if (desc) {
        desc->gameObject()->SetActive(true);
        if (auto* type = desc->gameObject()->GetComponent<GUITypeWrite>()) type->SetText(Description());
        else desc->SetText(Description());
    }
    co_await engine::WaitSeconds(0.5);
    Show("startEffects", true);
    CanShowCalibration = true;
    co_await Fade(main, 3, 1, true);
    co_await engine::WaitSeconds(0.5);
    if (kind == "online") {
        FillLineUp();
        Show("objTeamOnline", true);
        MissionSounds::Play(MissionSounds::Cue::JetStart);
        co_await engine::WaitSeconds(3);
    } else if (kind == "endless") {
        engine::Widget* waves = W("lblWaves");
        // Waves are counted from 0, so WaveNo 0 is shown as 1.
        if (auto* l = dynamic_cast<engine::Label*>(waves)) l->SetText(std::to_string(MissionManager::WaveNo + 1));
        if (waves) waves->alpha = 0;
        Show("objEndless", true);
        Show("waveEffects", true);
        co_await Fade(waves, 10, 1, true);
        MissionSounds::Play(MissionSounds::Cue::JetStart);
        co_await engine::WaitSeconds(4);
        // The number, title and description fade by one shared factor, but the number alone
        // decides the end; when it is missing the wait lasts a single step.
        co_await engine::WaitUntil([waves, main, desc] {
            const float k = std::clamp(6 * engine::Time::Delta(), 0.f, 1.f);
            for (engine::Widget* w : {waves, static_cast<engine::Widget*>(main), static_cast<engine::Widget*>(desc)})
                if (w) w->alpha += (0 - w->alpha) * k;
            return !waves || waves->alpha <= 0.01f;
        });
    } else {
        MissionSounds::Play(MissionSounds::Cue::JetStart);
        // A resumed checkpoint flies at once.
        if (MissionState::CheckPoint <= 0) co_await engine::WaitSeconds(0.5);
    }
    PilotReady();
}
