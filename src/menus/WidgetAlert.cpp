/*
 * Shows queued alerts one at a time and handles the exit question. In the alert dialog the front
 * of the queue is the alert on screen while open_ is true, and later entries wait behind it. Open
 * adds to the back and calls Present when nothing is showing; Answer removes the front, runs its
 * action if button 0 was pressed, and calls Present for the next.
 */
#include "menus/WidgetAlert.h"

#include "engine/app/App.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "database/DBRecords.h"
#include "database/GameDic.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "services/TarvikPlugin.h"

void WidgetAlert::OnCreate() {
    // The click handlers hold a handle instead of a raw pointer, so a click that outlives the
    // widget finds null and does nothing.
    engine::Handle<WidgetAlert> self(this);
    for (int i = 0; i < 2; ++i)
        if (auto* b = engine::FindWidget<engine::Button>(gameObject(), "btn" + std::to_string(i)))
            b->OnClick([self, i] {
                if (WidgetAlert* a = self.Get()) a->Answer(i);
            });
    if (!btnDefault) btnDefault = engine::FindWidget<engine::Button>(gameObject(), "btn0");
    // These places must be read before Present first moves btn0, as both later layouts are worked
    // out from them.
    for (int i = 0; i < 2; ++i)
        if (engine::GameObject* b = gameObject()->FindDeep("btn" + std::to_string(i)))
            buttonX_[i] = b->transform()->LocalPosition().x;
}

void WidgetAlert::Open(const TarvikPlugin::Alert& alert) {
    queue_.push_back(alert);
    if (!open_) Present();
}

void WidgetAlert::Present() {
    if (queue_.empty()) return;
    open_ = true;
    const TarvikPlugin::Alert& a = queue_.front();
    auto set = [this](const char* name, const std::string& text) {
        if (auto* l = engine::FindWidget<engine::Label>(gameObject(), name)) l->SetText(text);
    };
    set("lblTitle", a.title);
    set("lblMessage", a.message);
    const bool single = a.buttons.size() <= 1;
    for (int i = 0; i < 2; ++i) {
        // An alert without buttons still gets button 0, captioned "OK", so that it can be closed.
        // Captions beyond the second are not shown.
        const bool has = i < int(a.buttons.size()) || (i == 0 && a.buttons.empty());
        if (engine::GameObject* b = gameObject()->FindDeep("btn" + std::to_string(i))) {
            b->SetActive(has);
            // A lone button stands in the middle of the two places.
            if (i == 0) {
                engine::Vec3 p = b->transform()->LocalPosition();
                // Worked out from the stored places, not the current one, so a two-button alert
                // after a single one puts btn0 back. Places -120 and 120 give 0 for a lone button.
                p.x = single ? 0.5f * (buttonX_[0] + buttonX_[1]) : buttonX_[0];
                b->transform()->SetLocalPosition(p);
            }
        }
        set(i == 0 ? "lbl0" : "lbl1", i < int(a.buttons.size()) ? a.buttons[i] : std::string("OK"));
    }
    Show(0, "");
}

void WidgetAlert::Answer(int button) {
    if (!open_) return;
    // A copy, because pop_front destroys the entry while its action is still to run.
    TarvikPlugin::Alert a = queue_.front();
    queue_.pop_front();
    // Cleared before the action runs: an action that calls Open then gets its alert presented from
    // the queue instead of finding the dialog still marked open.
    open_ = false;
    Hide();
    if (button == 0 && a.onOk) a.onOk();
    Present();
}

void WidgetExit::OnCreate() {
    if (auto* yes = engine::FindWidget<engine::Button>(gameObject(), "btnYes")) {
        yes->OnClick([] { engine::App::RequestQuit(); });
        if (!btnDefault) btnDefault = yes;
    }
    if (auto* no = engine::FindWidget<engine::Button>(gameObject(), "btnNo")) no->OnClick([] { GUIManager::GoBacK(); });
    MenuParts::Bind<WidgetExit>(this, gameObject(), "btnPromo", [](WidgetExit& w) { w.btnPromo_Clicked(); });
}

void WidgetExit::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    const OurGameData* game = OurGameData::PromotionGame();
    MenuParts::SetActive(gameObject(), "objPromo", game != nullptr);
    MenuParts::SetActive(gameObject(), "objPlain", game == nullptr);
    if (game) MenuParts::SetText(gameObject(), "lblPromoName", GameDic::db(game->Name));
    // Without a promotion our own picture fills its place; a layout without
    // one puts the question in the middle of the box.
    const bool picture = gameObject()->FindDeep("objPlain") != nullptr;
    if (auto* message = engine::FindWidget<engine::Widget>(gameObject(), "lblMessage"))
        message->SetPosition({message->Position().x, game || picture ? 130.f : 30.f});
}

void WidgetExit::btnPromo_Clicked() {
    // The promotion is looked up again at the click, so no pointer is kept from SetData and a
    // promotion that has ended opens nothing.
    if (const OurGameData* game = OurGameData::PromotionGame()) TarvikPlugin::OpenLink(game->PageUrl);
}
