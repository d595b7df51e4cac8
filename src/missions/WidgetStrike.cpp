/*
 * Runs the strike overlay: readouts, wave and checkpoint banners, the message panel, the score
 * panel and the online table. Update drives it each frame, handling an open message first and
 * then, during a strike, refreshing the readouts and stepping the banners. An open message sets
 * the time scale to 0, and CloseMessage is the one place that puts it back, so every way out of a
 * message leads there. Callbacks given to other parts reach the widget through the static Me.
 */
#include "missions/WidgetStrike.h"

#include <algorithm>
#include <cmath>

#include "aircraft/InputControls.h"
#include "aircraft/Player.h"
#include "core/GameState.h"
#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Label.h"
#include "engine/text/Utf32.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Slider.h"
#include "database/LangFix.h"
#include "flow/LevelManager.h"
#include "menus/GUIManager.h"
#include "menus/GUITypeWrite.h"
#include "menus/MenuParts.h"
#include "missions/MissionManager.h"
#include "missions/MissionSounds.h"
#include "missions/OnlineTable.h"
#include "net/RealtimeManager.h"

WidgetStrike* WidgetStrike::Me = nullptr;
// Static, so banners can be queued while no widget exists; they wait here until BannerStep takes
// them one by one.
std::deque<WidgetStrike::Banner> WidgetStrike::NextWaveEffects;

void WidgetStrike::ShowNextWaveEffect(const std::string& text) {
    NextWaveEffects.push_back({NextWaveID::Endless, text});
}

void WidgetStrike::ShowCheckpointEffect(const std::string& text) {
    NextWaveEffects.push_back({NextWaveID::Checkpoint, text});
}

void WidgetStrike::BannerStep() {
    engine::GameObject* banner = gameObject()->FindDeep("objNextWave");
    if (!banner) return;
    if (!bannerShowing_) {
        if (NextWaveEffects.empty()) return;
        // Copied, not referenced, because pop_front destroys the queue's own entry before the text
        // and id are used.
        const Banner b = NextWaveEffects.front();
        NextWaveEffects.pop_front();
        SetText("lblNextWave", b.Text);
        banner->SetActive(true);
        bannerShowing_ = true;
        bannerStart_ = Now();
        // A checkpoint banner makes no sound here.
        if (b.Id == NextWaveID::Endless) MissionSounds::Play(MissionSounds::Cue::NextWave);
    }
    const float t = static_cast<float>(Now() - bannerStart_);
    // The next banner in the queue starts with the following call, not in this one.
    if (t > BannerSeconds) {
        banner->SetActive(false);
        bannerShowing_ = false;
        return;
    }
    // The smallest term wins: 0.15 seconds in, 0.15 / 0.3 gives half alpha, and 0.25 seconds
    // before the end 0.25 / 0.5 gives half again. In between it is held at 1. A new banner has t =
    // 0, so it is invisible in its first frame.
    const float fade = std::min({1.f, t / 0.3f, (BannerSeconds - t) / 0.5f});
    if (auto* w = banner->GetComponent<engine::Widget>()) w->alpha = std::max(fade, 0.f);
    // The star lands from twice its size.
    if (auto* icon = engine::FindWidget<engine::Widget>(gameObject(), "icnNextWave"))
        icon->SetScale(1.f + std::max(0.f, 1.f - t / 0.4f));
}

void WidgetStrike::OnCreate() {
    Me = this;
    if (engine::GameObject* panel = gameObject()->FindDeep("objMessage")) {
        panel->SetActive(false);
        if (auto* w = panel->GetComponent<engine::Widget>())
            w->OnClick([] {
                if (Me) Me->TapMessage();
            });
    }
    // While a message is up the back key closes it instead of pausing, also
    // on the frame it closed (the menus may read the key after this widget).
    GUIManager::BackKeyTaken = [] {
        return Me && (Me->MessageOpen() || Me->closedFrame_ == engine::Time::FrameCount());
    };
    // Looked up through Me and not a captured pointer, so the callback does nothing when there is
    // no widget.
    InputControls::OnScorePanel = [](bool held) {
        if (Me) Me->ShowScorePanel(held);
    };
}

void WidgetStrike::OnDestroy() {
    // An open message must be closed before the widget goes, or the time scale would stay at 0.
    CloseMessage();
    // If a newer widget has already taken over Me, its pointer and score panel callback are left
    // in place.
    if (Me == this) {
        Me = nullptr;
        InputControls::OnScorePanel = nullptr;
    }
}

void WidgetStrike::ShowScorePanel(bool show) {
    engine::GameObject* panel = gameObject() ? gameObject()->FindDeep("objScorePanel") : nullptr;
    if (!panel) return;
    scorePanel_ = show;
    if (show) {
        // Persian reads from the right: captions there, numbers on the left.
        if (GameDic::RightToLeft() != scorePanelMirrored_) {
            // The flag tells which way the panel lies now, so it is mirrored only when the reading
            // direction has changed since it was last shown.
            scorePanelMirrored_ = !scorePanelMirrored_;
            MenuParts::MirrorTree(panel);
        }
        RefreshScorePanel();
    }
    panel->SetActive(show);
}

void WidgetStrike::RefreshScorePanel() {
    engine::GameObject* panel = gameObject()->FindDeep("objScorePanel");
    if (!panel) return;
    auto value = [panel](const char* row, int v) {
        engine::GameObject* r = panel->FindChild(row);
        if (auto* l = r ? engine::FindWidget<engine::Label>(r, "lblValue") : nullptr) l->SetText(MenuParts::N0(v));
    };
    value("rowScore", MissionManager::MissionScore);
    value("rowKills", MissionManager::PlayerKills());
    value("rowDeaths", MissionManager::PlayerDeaths());
    value("rowWave", MissionManager::WaveNo);
    // The wave row is shown only for operation 1, though its value is set for all.
    MenuParts::SetActive(panel, "rowWave", MissionState::OperationUID == 1);
}

// A disabled overlay could no longer be tapped to close its message, and the game would stand
// still.
void WidgetStrike::OnDisable() { CloseMessage(); }

bool WidgetStrike::CanShowMessages() { return Me && Me->gameObject()->ActiveInHierarchy(); }

void WidgetStrike::OpenMessage(const std::string& speaker, const std::string& text, const std::string& portrait) {
    // Saved only for the first of several messages. A second one opened over it would read the 0
    // set below, and closing would then leave the game frozen.
    if (!messageOpen_) scaleBefore_ = engine::Time::Scale();
    messageOpen_ = true;
    openedAt_ = Now();
    engine::Time::SetScale(0);
    if (engine::GameObject* panel = gameObject()->FindDeep("objMessage")) panel->SetActive(true);
    SetText("lblMessageName", speaker);
    if (auto* face = engine::FindWidget<engine::Sprite>(gameObject(), "texMain"))
        face->SetSpriteName(portrait.empty() ? "portrait Blank" : portrait);
    // The whole message is laid out (unseen) on its own label; the typed copy
    // gets its wrapped lines, so a word never jumps to the next line mid-typing.
    SetText("lblMessageText", text);
    if (GUITypeWrite* type = Typewriter()) type->SetText(WrappedLines("lblMessageText", text));
}

// Joins the laid-out lines with explicit breaks: "Hold the" and "stick" on two lines become one
// text with a newline between them. Without the label or any lines, the text is returned as it
// came.
std::string WidgetStrike::WrappedLines(const char* label, const std::string& text) const {
    auto* l = engine::FindWidget<engine::Label>(gameObject(), label);
    if (!l) return text;
    const engine::TextLayoutResult& layout = l->Layout();
    if (layout.lines.empty()) return text;
    std::u32string out;
    for (const engine::TextLine& line : layout.lines) {
        if (!out.empty()) out += U'\n';
        // Newlines from the source text are skipped because the break between lines has already
        // been added; keeping them would double it.
        for (std::size_t i = line.first; i < line.first + line.count && i < layout.chars.size(); ++i)
            if (layout.chars[i] != U'\n') out += layout.chars[i];
    }
    return engine::text::EncodeUtf8(out);
}

GUITypeWrite* WidgetStrike::Typewriter() const {
    engine::GameObject* label = gameObject()->FindDeep("lblMessageTyped");
    return label ? label->GetComponent<GUITypeWrite>() : nullptr;
}

bool WidgetStrike::MessageTyping() const {
    const GUITypeWrite* type = Typewriter();
    return messageOpen_ && type && type->WritingOnScreen;
}

void WidgetStrike::TapMessage() {
    if (!messageOpen_) return;
    // The typewriter is not null here, since MessageTyping has just found it. The first tap
    // completes the text and the next one closes the panel.
    if (MessageTyping()) Typewriter()->FinishSooner();
    else CloseMessage();
}

void WidgetStrike::CloseMessage() {
    // Makes repeated calls harmless: without it, a destroy or disable with no message open would
    // set an old time scale.
    if (!messageOpen_) return;
    messageOpen_ = false;
    engine::Time::SetScale(scaleBefore_);
    if (engine::GameObject* panel = gameObject()->FindDeep("objMessage")) panel->SetActive(false);
}

void WidgetStrike::SetText(const char* label, const std::string& text) {
    if (auto* l = engine::FindWidget<engine::Label>(gameObject(), label)) l->SetText(text);
}

void WidgetStrike::Update() {
    Step();
    if (messageOpen_) {
        const engine::IInput* in = engine::Kernel().input;
        const bool key = in && (in->GetButtonDown("Submit") || in->GetButtonDown("Pause"));
        const bool unattended = MissionManager::AutoDismissDialogs ||
                                (engine::Kernel().headless && Now() - openedAt_ >= MessageSeconds);
        if (key) {
            TapMessage();
            // Noted even when the key only completed the text; the message is still open then, so
            // the back key counts as taken either way.
            closedFrame_ = engine::Time::FrameCount();
        } else if (MissionManager::AutoDismissDialogs) {
            // The autopilot taps twice, as a player would: the whole text, then away.
            TapMessage();
            TapMessage();
        } else if (unattended) {
            CloseMessage();
        }
    }
    if (GameState::Mode == GameMODE::Strike) {
        RefreshReadouts();
        BannerStep();
    }
    // Outside the strike check, so a held score panel keeps its numbers current in other modes
    // too.
    if (scorePanel_) RefreshScorePanel();
}

void WidgetStrike::RefreshReadouts() {
    SetText("lblScore", MenuParts::N0(MissionManager::MissionScore));
    SetText("lblObjective", MissionManager::Objective);
    RefreshOnlineTable();
    const Player* p = Player::Me;
    // Score, objective and online table are already up to date here; health, speed and altitude
    // keep their last values without a player.
    if (!p) return;
    const float max = p->MaxHitpoint();
    // Damage below zero is shown as 0. For the bar, 45 of 60 points gives 0.75, and a maximum of 0
    // gives an empty bar instead of a division by zero.
    SetText("lblHealth", MenuParts::N0(std::lround(std::max(p->Hitpoint, 0.f))));
    if (auto* bar = engine::FindWidget<engine::ProgressBar>(gameObject(), "barHealth"))
        bar->SetValue(max > 0 ? std::clamp(p->Hitpoint / max, 0.f, 1.f) : 0.f);
    SetText("lblSpeed", MenuParts::N0(std::lround(CommonDB::WorldScaleSpeed(p->Speed))));
    const engine::Vec3 at = p->transform()->Position();
    // Altitude is measured from the terrain below the aircraft, or from height 0 without a level
    // manager. A position under the ground reads 0.
    const float ground = LevelManager::Me ? LevelManager::Me->TerrainY(at) : 0.f;
    SetText("lblAltitude",
            MenuParts::N0(std::lround(1000.f * CommonDB::WorldScaleDistant(std::max(at.y - ground, 0.f)))));
}

void WidgetStrike::RefreshOnlineTable() {
    engine::GameObject* table = gameObject() ? gameObject()->FindDeep("objOnlineTable") : nullptr;
    if (!table) return;
    const bool online = MissionState::OperationUID >= 2 && MissionState::OperationUID <= 4;
    table->SetActive(online);
    if (!online) return;
    const std::vector<OnlineRow> rows = OnlineTable(MissionManager::OnlinePlayers, RealtimeManager::MatchInfo::MyId);
    // Goes through all the table's rows and not just the filled ones, so with three participants
    // Row3 to Row9 are hidden, including rows used before someone left.
    for (std::size_t i = 0; i < OnlineTableRows; ++i) {
        engine::GameObject* row = table->FindChild("Row" + std::to_string(i));
        if (!row) continue;
        row->SetActive(i < rows.size());
        if (i >= rows.size()) continue;
        const OnlineRow& r = rows[i];
        MenuParts::SetActive(row, "sprMine", r.mine);
        if (auto* name = engine::FindWidget<engine::Label>(row, "lblName")) name->SetText(LangFixText(r.name));
        if (auto* score = engine::FindWidget<engine::Label>(row, "lblScore"))
            score->SetText(MenuParts::N0(r.kills) + " / " + MenuParts::N0(r.deaths));
    }
}
