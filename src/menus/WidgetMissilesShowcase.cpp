/*
 * Lists a range of missile ids in a fixed set of rows, with an equip and an ammo button for each.
 * SetData turns the data into Slot, First and Last and fills in the stats that stay the same;
 * UpdateGUIInfo redraws what can change, such as locks, stock and the equipped mark. IdOf turns a
 * row into an id, which is checked against Last and the table before use, since a row may be
 * unused.
 */
#include "menus/WidgetMissilesShowcase.h"

#include <algorithm>
#include <cmath>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "menus/NotificationManager.h"
#include "profile/PacketManager.h"

using namespace MenuParts;

void WidgetMissilesShowcase::OnCreate() {
    for (int i = 0; i < ItemSlots; ++i) {
        engine::GameObject* item = gameObject()->FindDeep("Item" + std::to_string(i));
        if (!item) continue;
        // The row is captured, not the id: the buttons are bound once, while the id behind a row
        // changes with First.
        Bind<WidgetMissilesShowcase>(this, item, "btnEquipt",
                                     [i](WidgetMissilesShowcase& w) { w.btnEquipt_Clicked(i); });
        Bind<WidgetMissilesShowcase>(this, item, "btnBuyAmmo",
                                     [i](WidgetMissilesShowcase& w) { w.btnBuyAmmo_Clicked(i); });
    }
}

void WidgetMissilesShowcase::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    // "Equipments" opened without data shows the flares and the support call.
    const bool empty = Field(0).empty();
    Slot = empty ? 3 : ToInt(Field(0), 0);
    First = empty ? 15 : ToInt(Field(1), 0);
    Last = empty ? 16 : ToInt(Field(2), First);
    const int count = int(CommonDB::Missiles.size());
    // First is settled before Last, whose lower bound it is.
    First = std::clamp(First, 0, std::max(0, count - 1));
    // Keeps the range within both the table and the rows: with 8 rows and a First of 5, Last can
    // reach 12 at most.
    Last = std::clamp(Last, First, std::min(count - 1, First + ItemSlots - 1));
    for (int i = 0; i < ItemSlots; ++i) {
        engine::GameObject* item = gameObject()->FindDeep("Item" + std::to_string(i));
        if (!item) continue;
        const int id = IdOf(i);
        // Also guards the table access below, which a hidden row does not reach.
        const bool shown = id <= Last && id < count;
        item->SetActive(shown);
        if (!shown) continue;
        const MissileData& m = CommonDB::Missiles[id];
        SetText(item, "lblName", GameDic::db(m.Name));
        SetSprite(item, "sprMissile", GameDic::Format("Missile {0}", {std::to_string(m.SprNo)}));
        SetText(item, "lblDamage", N0(std::lround(m.Damage)));
        SetText(item, "lblSpeed", N0(std::lround(m.Speed)));
        // Ids 0-4 are the guns: their speed is the bullets'.
        SetActive(item, "lblSpeedCaption", id >= 5);
        SetActive(item, "lblGunSpeedCaption", id < 5);
        // Turns the reload time in seconds into shots per minute: 0.5 gives 120. A time of zero
        // shows a dash, as there is nothing to divide by.
        SetText(item, "lblRate", m.ReloadDur > 0 ? N0(std::lround(60.f / m.ReloadDur)) : "-");
        // Tested before rounding, since 0.7 would otherwise read as 1.
        SetText(item, "lblTracking", m.Tracking < 1 ? "-" : N0(std::lround(m.Tracking)));
    }
}

// MissileCondition is true while the missile is still locked, so callers open the unlock offer on
// true.
bool WidgetMissilesShowcase::Locked(int missileId) { return CommonDB::MissileCondition(missileId); }

// Builds the unlock popup's data in the order kind, price, id, message. The id is used as an index
// unchecked, so callers must test its range first.
std::string WidgetMissilesShowcase::UnlockData(int id) {
    const MissileData& m = CommonDB::Missiles[id];
    // A negative league is raised to 0, so the message names the first league; one past the end of
    // the list gives a dash.
    const int league = std::max(0, CommonDB::TrophyToLeague(m.UnlockScore));
    const std::string leagueName = league < int(CommonDB::Leagues.size()) ? GameDic::db(CommonDB::Leagues[league].Name)
                                                                          : "-";
    return "Missile#" + std::to_string(m.UnlockPrice) + "#" + std::to_string(id) + "#" +
           GameDic::Format(GameDic::tr(Dic::league_needed), {N0(m.UnlockScore), leagueName});
}

void WidgetMissilesShowcase::Mirror() {
    // UpdateGUIInfo calls this at each redraw, so the rows must be mirrored just when the reading
    // direction has changed.
    if (!ReadingDirectionChanged(mirrored_)) return;
    for (int i = 0; i < ItemSlots; ++i) MirrorTree(gameObject()->FindDeep("Item" + std::to_string(i)));
}

void WidgetMissilesShowcase::UpdateGUIInfo() {
    Mirror();
    for (int i = 0; i < ItemSlots; ++i) {
        engine::GameObject* item = gameObject()->FindDeep("Item" + std::to_string(i));
        const int id = IdOf(i);
        if (!item || id > Last || id >= int(CommonDB::Missiles.size())) continue;
        const bool locked = Locked(id);
        // Ids from 15 up do not count as slotted, so flares and support show neither the equipped
        // mark nor the buy mark.
        const bool slotted = id < 15 && NotificationManager::InAnySlot(id);
        SetActive(item, "icnLock", locked);
        SetActive(item, "objEquipped", slotted);
        // Flares and support are always carried: they have nothing to equip.
        SetActive(item, "btnEquipt", !slotted && id < 15);
        SetActive(item, "objBuyMark", slotted && NotificationManager::WeaponLowAmmo(id));
        SetActive(item, "lblRecommended", !slotted && id < 15 && id == NotificationManager::RecommendedWeapon(Slot));
        SetText(item, "lblAmmo", N0(NotificationManager::Ammo(id)));
    }
}

void WidgetMissilesShowcase::Update() {
    Step();
    // The ammo button does not redraw by itself, so this timed redraw is what brings newly bought
    // stock onto the rows.
    if (UpdateOnSecond) UpdateGUIInfo();
}

void WidgetMissilesShowcase::btnEquipt_Clicked(int item) {
    const int id = IdOf(item);
    // Must come first, because Locked and UnlockData work with the id; flares and support are
    // turned away here too.
    if (id > Last || id >= int(CommonDB::Missiles.size()) || id >= 15) return;
    // A locked missile leads to the unlock offer. Otherwise MissileEquipt gets Slot plus one, so
    // Slot 0 is sent as 1.
    if (Locked(id)) GUIManager::ShowPopupMessage(POPUP::UnlockSooner, UnlockData(id));
    else PacketManager::MissileEquipt(id, Slot + 1);
    UpdateGUIInfo();
}

void WidgetMissilesShowcase::btnBuyAmmo_Clicked(int item) {
    const int id = IdOf(item);
    if (id > Last || id >= int(CommonDB::Missiles.size())) return;
    // Ammo for a locked missile is not offered: the click opens the same unlock offer as the equip
    // button.
    if (Locked(id)) GUIManager::ShowPopupMessage(POPUP::UnlockSooner, UnlockData(id));
    else GUIManager::ShowPopupMessage(POPUP::BuyAmmo, std::to_string(id));
}
