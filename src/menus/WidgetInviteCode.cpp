/*
 * Shows the player's invitation code, builds a text for passing it on and redeems a code typed in
 * from a friend. OwnCode feeds both the label and the text, so the two agree. A redeem turns the
 * typed code back into a client number, hands it to the shop and closes the dialog.
 */
#include "menus/WidgetInviteCode.h"

#include <algorithm>
#include <cctype>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "menus/GUIManager.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikPlugin.h"

using namespace MenuParts;

namespace {
std::string OwnCode() {
    const int no = GameClient::MainNo();
    // A negative client number has no code, so the label and the shared text show a dash.
    if (no < 0) return "-";
    std::string code = GameClient::ClientNoToInvID(no);
    // The parameter is unsigned char because std::toupper is undefined for negative values other
    // than EOF.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return code;
}
}  // namespace

void WidgetInviteCode::OnCreate() {
    engine::GameObject* go = gameObject();
    Bind<WidgetInviteCode>(this, go, "btnRedeem", [](WidgetInviteCode& w) { w.btnRedeem_Clicked(); });
    Bind<WidgetInviteCode>(this, go, "btnInviteFriend", [](WidgetInviteCode& w) { w.btnInviteFriend_Clicked(); });
}

void WidgetInviteCode::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    if (auto* in = engine::FindWidget<engine::TextInput>(gameObject(), "txtCode")) in->SetValue("");
    // Redraws at once, so that a redeem still pending from an earlier showing disables the button.
    UpdateGUIInfo();
}

void WidgetInviteCode::UpdateGUIInfo() {
    SetText(gameObject(), "lblMyCode", OwnCode());
    SetText(gameObject(), "lblContent",
            GameDic::Format(GameDic::tr("inv_main_content"), {N0(CommonDB::InviteRedeemGold)}));
    MenuParts::SetEnabled(gameObject(), "btnRedeem", !PacketManager::InvRedeemPending());
}

void WidgetInviteCode::btnInviteFriend_Clicked() {
    const std::string text = GameDic::Format(GameDic::tr("inv_content"),
                                             {CommonDB::GameName, OwnCode(), CommonDB::BundleID});
    // The desktop has no share sheet: the text to pass on is shown in a dialog.
    auto* title = engine::FindWidget<engine::Label>(gameObject(), "lblTitle");
    // A missing title label gives an empty title, and an unset Text hook gives a plain "OK".
    TarvikPlugin::ShowAlert(title ? title->Text() : "", text,
                            {TarvikPlugin::Text ? TarvikPlugin::Text("sys_ok") : "OK"}, true, nullptr);
}

void WidgetInviteCode::btnRedeem_Clicked() {
    auto* in = engine::FindWidget<engine::TextInput>(gameObject(), "txtCode");
    const std::string code = HangarRules::TypedCode(in ? in->Value() : "");
    // A bad code gives -1, which the shop answers with inv_incorrect_id.
    PacketManager::ShopInvRedeem(code.empty() ? -1 : GameClient::InvID2ClientNo(code));
    MenuParts::SetEnabled(gameObject(), "btnRedeem", !PacketManager::InvRedeemPending());
    GUIManager::GoBacK();
}
