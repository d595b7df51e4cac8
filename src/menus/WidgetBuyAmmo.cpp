/*
 * Sells ammunition for one missile type in packs chosen with a slider. SetData validates the
 * missile id, re-arms the purchase guard and puts the slider at zero; each slider move then sets
 * Packs and has UpdateGUIInfo work out Gold, the texts and the button state. A click passes the
 * gold check, the confirmation for large packs and the guard, in that order, before the purchase
 * is sent.
 */
#include "menus/WidgetBuyAmmo.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/ui/Slider.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "menus/WidgetHome.h"
#include "menus/WidgetMissilesShowcase.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"

using namespace MenuParts;

void WidgetBuyAmmo::OnCreate() {
    Bind<WidgetBuyAmmo>(this, gameObject(), "btnBuyAmmo", [](WidgetBuyAmmo& w) { w.btnBuyAmmo_Clicked(); });
    if (auto* s = engine::FindWidget<engine::Slider>(gameObject(), "sldAmount")) {
        engine::Handle<WidgetBuyAmmo> self(this);
        s->onChange = [self](float v) {
            if (auto* w = self.Get()) w->SliderChanged(v);
        };
    }
}

void WidgetBuyAmmo::Mirror() {
    // MirrorParts is given no direction, so it runs just when the reading direction differs from
    // the one last applied. The slider then follows the updated mirrored_.
    if (!ReadingDirectionChanged(mirrored_)) return;
    MirrorParts(gameObject(), {"lblAmountCaption", "lblAmmo", "lblCostCaption", "objGold"});
    if (auto* s = engine::FindWidget<engine::Slider>(gameObject(), "sldAmount")) s->SetFromRight(mirrored_);
}

void WidgetBuyAmmo::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    Mirror();
    buy_.Arm();
    confirm_ = false;
    MissileID = ToInt(Field(0), -1);
    // An id outside the table becomes -1, the one value that the other methods test for before
    // indexing Missiles.
    if (MissileID < 0 || MissileID >= int(CommonDB::Missiles.size())) MissileID = -1;
    engine::GameObject* go = gameObject();
    if (MissileID >= 0) {
        const MissileData& m = CommonDB::Missiles[MissileID];
        const std::string name = GameDic::db(m.Name);
        // Ids below 15 take a numbered sprite, so SprNo 7 gives "Missile 7"; id 15 and the ids
        // above it have fixed icons.
        if (MissileID < 15) SetSprite(go, "sprMissile", GameDic::Format("Missile {0}", {std::to_string(m.SprNo)}));
        else SetSprite(go, "sprMissile", MissileID == 15 ? "icon anti missile" : "icon support");
        const Dic title = MissileID < 5     ? Dic::ammo_title
                          : MissileID < 15  ? Dic::missile_title
                          : MissileID == 15 ? Dic::buy_title
                                            : Dic::ammo_title;
        SetText(go, "lblTitle", GameDic::Format(GameDic::tr(title), {name}));
    }
    if (auto* s = engine::FindWidget<engine::Slider>(go, "sldAmount")) s->SetValue(0);
    // Called directly so that Packs, Gold and the texts are set for this missile without relying
    // on SetValue to report a change.
    SliderChanged(0);
}

void WidgetBuyAmmo::SliderChanged(float value) {
    // Moving the slider withdraws a pending confirmation, so a confirming tap applies to the
    // amount it was asked for.
    confirm_ = false;
    Packs = HangarRules::PacksAt(value);
    UpdateGUIInfo();
}

void WidgetBuyAmmo::UpdateGUIInfo() {
    // Recomputed on every arrival of data: the database may have changed the price.
    engine::GameObject* go = gameObject();
    const GameClient* c = GameManager::Client.get();
    if (MissileID < 0 || !c) {
        MenuParts::SetEnabled(go, "btnBuyAmmo", false);
        return;
    }
    const MissileData& m = CommonDB::Missiles[MissileID];
    Gold = m.AmmoCost * Packs;
    // Widened before multiplying, so the product is computed as long long: 100 rounds times 150
    // packs shows 15,000.
    SetText(go, "lblAmmo", N0((long long)m.MinAmmo * Packs));
    SetText(go, "lblPrice", N0(Gold));
    SetColor(go, "lblPrice", Gold > c->gold ? NotEnoughGold : EnoughGold);
    SetText(go, "lblBuyAmmo", GameDic::tr(confirm_ ? "confirm" : "buy"));
    MenuParts::SetEnabled(go, "btnBuyAmmo", !buy_.Taken() && Gold <= c->gold);
}

void WidgetBuyAmmo::btnBuyAmmo_Clicked() {
    GameClient* c = GameManager::Client.get();
    if (MissileID < 0 || !c || buy_.Taken()) return;
    // The button is disabled when the price is too high, but the gold may have dropped since it
    // was last updated.
    if (Gold > c->gold) {
        GUIManager::GoBacK();
        GUIManager::ShowNotEnoughGold(Gold);
        return;
    }
    // The first tap on a large pack changes the caption and returns before the guard is taken;
    // otherwise the second tap would be refused.
    if (Packs >= ConfirmPacks && !confirm_) {
        confirm_ = true;
        UpdateGUIInfo();
        return;
    }
    if (!buy_.Take(FindButton(gameObject(), "btnBuyAmmo"))) return;
    // The price is worked out again from the current record, since Gold dates from the last update
    // of the dialog.
    const MissileData& m = CommonDB::Missiles[MissileID];
    const int gold = m.AmmoCost * Packs;
    GUIManager::GoBacK();
    if (gold > c->gold) return;  // the gold changed since the dialog opened
    PacketManager::MissileBuyAmmo(MissileID, Packs);
    GUIManager::UpdateGUIGold();
    GUIManager::ShowToast(GameDic::Format(GameDic::tr("ammo_bought"), {N0((long long)m.MinAmmo * Packs), N0(gold)}), 2);
    // Screens that are not active are left alone.
    if (auto* s = GUIManager::Section<WidgetMissilesShowcase>(); s && s->gameObject()->ActiveInHierarchy())
        s->UpdateGUIInfo();
    if (auto* h = GUIManager::Section<WidgetHome>(); h && h->gameObject()->ActiveInHierarchy()) h->UpdateGUIInfo();
}
