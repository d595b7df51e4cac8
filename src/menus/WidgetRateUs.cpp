/*
 * Puts the game's name into the popup's message and lets both buttons store their tag first and
 * then close the popup through GoBacK.
 */
#include "menus/WidgetRateUs.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikPlugin.h"

void WidgetRateUs::OnCreate() {
    MenuParts::Bind<WidgetRateUs>(this, gameObject(), "btnRate", [](WidgetRateUs& w) { w.btnRate_Clicked(); });
    MenuParts::Bind<WidgetRateUs>(this, gameObject(), "btnLater", [](WidgetRateUs& w) { w.btnLater_Clicked(); });
}

void WidgetRateUs::UpdateGUIInfo() {
    MenuParts::SetText(gameObject(), "lblMessage",
                       GameDic::Format(GameDic::tr(Dic::like_this_game), {GameDic::db(CommonDB::GameName)}));
}

void WidgetRateUs::btnRate_Clicked() {
    // Stored before the bridge call, so the game counts as rated whatever becomes of the store
    // page.
    TarvikAnalytics::SetTag("rate_us", 1);
    TarvikPlugin::RateUs(CommonDB::BundleID);
    GUIManager::GoBacK();
}

void WidgetRateUs::btnLater_Clicked() {
    TarvikAnalytics::SetTag("rate_us_delay", 30);
    GUIManager::GoBacK();
}
