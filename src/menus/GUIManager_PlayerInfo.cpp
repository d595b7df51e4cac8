// GUIManager's methods on one subject, kept apart from GUIManager.cpp:
// The top bar's player information (avatar, name, experience, trophies,
// gold and spins), copied from the profile. The top bar's layout names its
// parts: imgAvatar, lblName, lblXP, barXP, lblLevel, fxXP, lblTrophy,
// barTrophy, imgLeague, lblGold, fxGold, lblSpins.
#include <algorithm>
#include <cmath>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuText.h"
#include "menus/WidgetSetting.h"
#include "profile/GameClient.h"

namespace {
template <class T>
T* Part(const char* name) {
    if (!GUIManager::Me || !GUIManager::Me->TopWidget) return nullptr;
    return engine::FindWidget<T>(GUIManager::Me->TopWidget->gameObject(), name);
}
void SetLabel(const char* name, const std::string& text) {
    if (auto* l = Part<engine::Label>(name)) l->SetText(text);
}
void SetBar(const char* name, float value) {
    if (auto* b = Part<engine::ProgressBar>(name)) b->SetValue(std::clamp(value, 0.01f, 1.f));
}
void ActivateEffect(const char* name) {
    if (!GUIManager::Me || !GUIManager::Me->TopWidget) return;
    if (engine::GameObject* fx = GUIManager::Me->TopWidget->gameObject()->FindDeep(name)) fx->SetActive(true);
}
// The xp shown on the bar, kept as a number rather than read back from its label.
int gShownXP = -1;
}  // namespace

void GUIManager::FillInitInfo() {
    UpdatePlayerAvatar();
    UpdatePlayerNameGUI();
    UpdateGUIXP(false);
    UpdateGUITrophy(false);
    UpdateGUIGold();
}

void GUIManager::UpdatePlayerAvatar() {
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    if (auto* s = Part<engine::Sprite>("imgAvatar"))
        s->SetSpriteName(GameDic::Format(GameDic::tr(Dic::pilot_av), {std::to_string(c->avatar_no)}));
}

void GUIManager::UpdatePlayerNameGUI() {
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    SetLabel("lblName", MenuText::OneLine(LangFix(c->name)));
    // The profile page under the name dialog shows the name too: it reads the new one at once.
    if (auto* page = Section<WidgetSetting>(); page && page->gameObject()->ActiveInHierarchy()) page->UpdateGUIInfo();
}

void GUIManager::UpdateGUIXP(bool showEffect) {
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    if (showEffect && c->xp > gShownXP) ActivateEffect("fxXP");
    gShownXP = c->xp;
    SetLabel("lblXP", MenuText::Thousands(c->xp));
    SetBar("barXP", CommonDB::LevelPercent(c->xp));
    SetLabel("lblLevel", std::to_string(CommonDB::XPtoLevel(c->xp)));
}

void GUIManager::UpdateGUITrophy(bool /*showEffect*/) {
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    const auto& leagues = CommonDB::Leagues;
    // Below the first league the display shows league 0.
    const int index = std::max(0, CommonDB::TrophyToLeague(c->score));
    SetLabel("lblTrophy", MenuText::Thousands(c->score));
    SetBar("barTrophy", CommonDB::LeaguePercent(c->score));
    if (index < int(leagues.size()))
        if (auto* s = Part<engine::Sprite>("imgLeague"))
            s->SetSpriteName(GameDic::Format(GameDic::tr(Dic::rank_icon), {std::to_string(leagues[index].Category)}));
}

void GUIManager::UpdateGUIGold() {
    const GameClient* c = GameManager::Client.get();
    if (!c || !Me) return;
    if (Me->GoldAmount > 0 && Me->GoldAmount < float(c->gold)) ActivateEffect("fxGold");
}

void GUIManager::SetTopBarActive(bool active) {
    if (Me && Me->TopWidget) Me->TopWidget->gameObject()->SetActive(active);
}

void GUIManager::StepGold() {
    const GameClient* c = GameManager::Client.get();
    if (!c || !TopWidget || !TopWidget->gameObject()->ActiveInHierarchy()) return;
    const float gold = float(c->gold);
    GoldAmount += (gold - GoldAmount) * std::clamp(engine::Time::UnscaledDelta() * 10.f, 0.f, 1.f);
    if (std::fabs(gold - GoldAmount) < 5) GoldAmount = gold;
    SetLabel("lblGold", MenuText::Thousands((long long)GoldAmount));
    SetLabel("lblSpins", MenuText::Thousands(c->sw_spins));
}
