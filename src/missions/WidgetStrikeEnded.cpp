#include "missions/WidgetStrikeEnded.h"

#include "database/GameDic.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "missions/MissionManager.h"
#include "services/VideoADManager.h"

WidgetStrikeEnded* WidgetStrikeEnded::Me = nullptr;

void WidgetStrikeEnded::OnCreate() {
    Me = this;
    if (auto* b = engine::FindWidget<engine::Widget>(gameObject(), "btnToHangar")) b->OnClick([] { ToHangar(); });
    // Play again and the next mission are not offered from here yet.
    for (const char* name : {"btnPlayAgain", "lblPlayAgain", "btnNextMission", "lblLastCheckpoint"})
        if (engine::GameObject* o = gameObject()->FindDeep(name)) o->SetActive(false);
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
    // An interstitial between missions, counted by the kind of mission just played.
    const AdSettings& ads = VideoADManager::Settings();
    const int op = MissionManager::OperationUID;
    VideoADManager::ShowInterstitial(op == 0   ? ads.IntADCareerCount
                                     : op == 1 ? ads.IntADSurvivalCount
                                               : ads.IntADOnlineCount);
}

std::string WidgetStrikeEnded::HangarRequest() {
    return MissionManager::OperationUID == 0 && MissionManager::MissionNo > 0 ? "Hangar#Career" : "Hangar#Home";
}

void WidgetStrikeEnded::ToHangar() {
    engine::Time::SetScale(1);
    GUIManager::GoToSection(SECTION::LoadScene, HangarRequest());
}
