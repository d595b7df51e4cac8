/*
 * Passes a typed gift code to the shop's redeem call. The button and the input's submit event end
 * in the same click handler, and SetData empties the field for a new showing.
 */
#include "menus/WidgetGiftCode.h"

#include "engine/ui/TextInput.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "profile/PacketManager.h"

using namespace MenuParts;

void WidgetGiftCode::OnCreate() {
    Bind<WidgetGiftCode>(this, gameObject(), "btnRedeem", [](WidgetGiftCode& w) { w.btnRedeem_Clicked(); });
    if (auto* in = engine::FindWidget<engine::TextInput>(gameObject(), "txtCode")) {
        // The callback keeps a handle rather than a raw pointer, so a submit that comes after the
        // widget is gone finds null and does nothing.
        engine::Handle<WidgetGiftCode> self(this);
        in->onSubmit = [self](const std::string&) {
            if (auto* w = self.Get()) w->btnRedeem_Clicked();
        };
    }
}

void WidgetGiftCode::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    if (auto* in = engine::FindWidget<engine::TextInput>(gameObject(), "txtCode")) in->SetValue("");
}

void WidgetGiftCode::btnRedeem_Clicked() {
    auto* in = engine::FindWidget<engine::TextInput>(gameObject(), "txtCode");
    // The redeem itself refuses an empty code, a used one and any code while there is none to give.
    PacketManager::ShopGiftRedeem(HangarRules::TypedCode(in ? in->Value() : ""));
}
