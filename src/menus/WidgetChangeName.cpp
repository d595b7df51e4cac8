/*
 * Lets the player edit their name and stores the cleaned form. Every edit goes through OnTyped,
 * which enables or disables OK, while the button and the keyboard's submit share btnOK_Clicked.
 * That method validates again, then stores the name, refreshes it on screen and closes the dialog.
 */
#include "menus/WidgetChangeName.h"

#include "database/GameDic.h"
#include "engine/ui/TextInput.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"

using namespace MenuParts;

void WidgetChangeName::OnCreate() {
    Bind<WidgetChangeName>(this, gameObject(), "btnOK", [](WidgetChangeName& w) { w.btnOK_Clicked(); });
    if (auto* in = engine::FindWidget<engine::TextInput>(gameObject(), "txtName")) {
        engine::Handle<WidgetChangeName> self(this);
        in->onChange = [self](const std::string& t) {
            if (auto* w = self.Get()) w->OnTyped(t);
        };
        in->onSubmit = [self](const std::string&) {
            if (auto* w = self.Get()) w->btnOK_Clicked();
        };
        // The value stays as typed; only what the field draws is shaped and ordered for reading, like every label.
        in->displayTransform = [](const std::string& t) { return GUIManager::LangFix(t); };
    }
    SetActive(gameObject(), "lblName", false);  // the input draws its own text
}

void WidgetChangeName::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    const GameClient* c = GameManager::Client.get();
    const std::string name = c ? c->name : "";
    if (auto* in = engine::FindWidget<engine::TextInput>(gameObject(), "txtName")) in->SetValue(name);
    // Sets the OK button for the name just filled in; without a client the name is empty.
    OnTyped(name);
}

void WidgetChangeName::OnTyped(const std::string& text) {
    MenuParts::SetEnabled(gameObject(), "btnOK", HangarRules::ValidOwnName(text));
}

void WidgetChangeName::btnOK_Clicked() {
    auto* in = engine::FindWidget<engine::TextInput>(gameObject(), "txtName");
    if (!in) return;
    const std::string raw = in->Value();
    // Submitting from the keyboard does not pass through the OK button, so an invalid name can
    // arrive here although the button is disabled.
    if (!HangarRules::ValidOwnName(raw)) {
        GUIManager::ShowToast(GameDic::tr("name_invalid"), 1.5f);
        return;
    }
    // The check takes the raw text and the cleaning happens here, so the field's own text is left
    // as typed.
    PacketManager::ClientChangeName(HangarRules::SanitizeName(raw));
    GUIManager::UpdatePlayerNameGUI();
    GUIManager::ShowToast(GameDic::tr("name_changed"), 1.5f);
    GUIManager::GoBacK();
}
