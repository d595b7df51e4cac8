/*
 * Compares what a career mission recommends with the live profile and writes the differences into
 * the popup's text. SetData reads the mission and checkpoint and arms the start guard,
 * UpdateGUIInfo shows what Message composes, and Continue passes both numbers on to the loading
 * section. The mission number is checked against the career list in all three places.
 */
#include "menus/WidgetRecommended.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"

using namespace MenuParts;

namespace {
std::string FighterName(int uid) {
    return uid >= 0 && uid < int(CommonDB::Fighters.size()) ? GameDic::db(CommonDB::Fighters[uid].Name) : "-";
}
std::string MissileName(int uid) {
    return uid >= 0 && uid < int(CommonDB::Missiles.size()) ? GameDic::db(CommonDB::Missiles[uid].Name) : "-";
}
// Lacks is given the fighters' No values, not their uids; -1 stands for a uid outside the table.
int FighterNo(int uid) { return uid >= 0 && uid < int(CommonDB::Fighters.size()) ? CommonDB::Fighters[uid].No : -1; }
}  // namespace

void WidgetRecommended::OnCreate() {
    Bind<WidgetRecommended>(this, gameObject(), "btnContinue", [](WidgetRecommended& w) { w.btnContinue_Clicked(); });
}

void WidgetRecommended::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    MissionNo = ToInt(Field(0), -1);
    CheckPoint = std::max(0, ToInt(Field(1), 0));
    start_.Arm();
    MenuParts::SetEnabled(gameObject(), "btnContinue",
                          MissionNo >= 0 && MissionNo < int(CommonDB::CareerMissions.size()));
}

std::string WidgetRecommended::Message() const {
    const GameClient* c = GameManager::Client.get();
    if (!c || MissionNo < 0 || MissionNo >= int(CommonDB::CareerMissions.size())) return "";
    const MissionData& m = CommonDB::CareerMissions[MissionNo];
    const int slots[3] = {c->missile_slot_1, c->missile_slot_2, c->missile_slot_3};
    // Turret first, then the two missiles: slots, rec and lines are read with the same index, so
    // their order must agree.
    const int rec[3] = {m.RecTurret, m.RecMissile, m.RecMissile4};
    const HangarRules::Shortfall lack = HangarRules::Lacks(FighterNo(c->fighter_id), FighterNo(m.RecFighterUID), slots,
                                                           rec);
    std::string text = GameDic::tr(Dic::recommended_line1);
    if (lack.fighter)
        text += "\n" + GameDic::Format(GameDic::tr(Dic::recommended_fighter), {FighterName(m.RecFighterUID)});
    const Dic lines[3] = {Dic::recommended_turret, Dic::recommended_missile1, Dic::recommended_missile2};
    for (int i = 0; i < 3; ++i)
        if (lack.slot[i]) text += "\n" + GameDic::Format(GameDic::tr(lines[i]), {MissileName(rec[i])});
    return text;
}

void WidgetRecommended::UpdateGUIInfo() { SetText(gameObject(), "lblMessage", Message()); }

void WidgetRecommended::btnContinue_Clicked() {
    if (MissionNo < 0 || MissionNo >= int(CommonDB::CareerMissions.size())) return;
    // The range check stands before this, so a bad mission number does not use up the one start.
    if (!start_.Take(FindButton(gameObject(), "btnContinue"))) return;
    GUIManager::GoBacK();
    // Mission 4 from checkpoint 2 gives "0#4#2".
    GUIManager::GoToSection(SECTION::LoadScene, "0#" + std::to_string(MissionNo) + "#" + std::to_string(CheckPoint));
}
