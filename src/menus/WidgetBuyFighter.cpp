/*
 * Plays the reveal of a newly bought fighter. SetData puts the screen in its starting state, with
 * the name transparent, the effects off and the back button disabled, and notes the time. Update
 * waits half a second, switches the effects on and fades the name in, enabling the button when the
 * fade ends.
 */
#include "menus/WidgetBuyFighter.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "menus/GUIManager.h"
#include "menus/HangarView.h"
#include "menus/MenuParts.h"

using namespace MenuParts;

void WidgetBuyFighter::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    const int id = ToInt(Field(0), -1);
    GUIManager::SetTopBarActive(false);
    if (id >= 0 && id < int(CommonDB::Fighters.size()))
        SetText(gameObject(), "lblFighterName", GameDic::db(CommonDB::Fighters[id].Name));
    if (auto* l = engine::FindWidget<engine::Label>(gameObject(), "lblFighterName")) l->alpha = 0;
    SetActive(gameObject(), "objStartEffects", false);
    MenuParts::SetEnabled(gameObject(), "btnBack", false);
    shownAt_ = Now();
    if (id >= 0 && id < int(CommonDB::Fighters.size()) && HangarView::Celebrate) HangarView::Celebrate(id);
}

void WidgetBuyFighter::Update() {
    Step();
    if (Now() - shownAt_ < 0.5) return;
    SetActive(gameObject(), "objStartEffects", true);
    auto* l = engine::FindWidget<engine::Label>(gameObject(), "lblFighterName");
    if (!l || l->alpha >= 1) return;
    // Each frame covers a share of the remaining distance: at 0.02 seconds the share is 0.06, so
    // alpha goes 0, 0.06, 0.1164. The clamp stops a long frame from overshooting 1.
    l->alpha += (1 - l->alpha) * std::clamp(engine::Time::UnscaledDelta() * 3.f, 0.f, 1.f);
    // The steps keep shrinking, so the fade is cut off at 0.95; waiting for exactly 1 could hold
    // the button back.
    if (l->alpha > 0.95f) {
        l->alpha = 1;
        MenuParts::SetEnabled(gameObject(), "btnBack", true);
    }
}
