/*
 * Fills the announcement from the league the client's present score falls in, so the score must be
 * up to date before the popup is shown.
 */
#include "menus/WidgetRankUp.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "flow/GameManager.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"

using namespace MenuParts;

void WidgetRankUp::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    const GameClient* c = GameManager::Client.get();
    if (!c || CommonDB::Leagues.empty()) return;
    // A negative result from TrophyToLeague is raised to 0, the first league; the return above has
    // already ruled out an empty list.
    const LeagueData& l = CommonDB::LeagueAt(std::max(0, CommonDB::TrophyToLeague(c->score)));
    engine::GameObject* go = gameObject();
    SetSprite(go, "sprLeague", GameDic::Format(GameDic::tr(Dic::rank_icon), {std::to_string(l.Category)}));
    SetText(go, "lblPrice", N0(l.PrizeMoney));
    SetText(go, "lblLeagueName", GameDic::db(l.Name));
    SetActive(go, "objEffect", true);
}
