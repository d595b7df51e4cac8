#include "menus/WidgetSetting.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "database/GameLang.h"
#include "database/LangEnums.h"
#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

using namespace MenuParts;

namespace {
const char* const kTabs[] = {"btnProfile", "btnSettings", "btnAvatar", "btnSaveRestore"};
const char* const kConts[] = {"contProfile", "contSetting", "contAvatar", "contSaveRestore"};
const char* const kMethods[] = {"btnControlTouchLook", "btnControlJoystick", "btnControlAccel", "btnControlGamepad"};

void ShowOnOff(engine::GameObject* button, bool on) {
    SetActive(button, "On", on);
    SetActive(button, "Off", !on);
}
}  // namespace

void WidgetSetting::OnCreate() {
    engine::GameObject* go = gameObject();
    for (int i = 0; i < 4; ++i) Bind<WidgetSetting>(this, go, kTabs[i], [i](WidgetSetting& w) { w.ShowTab(Tab(i)); });
    Bind<WidgetSetting>(this, go, "btnSound", [](WidgetSetting& w) { w.ToggleSound(); });
    Bind<WidgetSetting>(this, go, "btnMusic", [](WidgetSetting& w) { w.ToggleMusic(); });
    Bind<WidgetSetting>(this, go, "btnGraphics", [](WidgetSetting& w) { w.CycleGraphics(); });
    Bind<WidgetSetting>(this, go, "chkInvert", [](WidgetSetting& w) { w.ToggleInvert(); });
    Bind<WidgetSetting>(this, go, "chkConsent", [](WidgetSetting& w) { w.ToggleConsent(); });
    Bind<WidgetSetting>(this, go, "btnLanguage", [](WidgetSetting& w) { w.SwitchLanguage(); });
    for (int i = 0; i < 4; ++i)
        Bind<WidgetSetting>(this, go, kMethods[i], [i](WidgetSetting& w) { w.SetInputMethod(i); });
    SetActive(go, "objControlHelp", false);
    Bind<WidgetSetting>(this, go, "btnManualRecovery", [](WidgetSetting& w) { w.btnManualRecovery_Clicked(); });
    // The desktop has no native rating or store sheet: the game's own dialogs stand in.
    Bind<WidgetSetting>(this, go, "btnRateUs", [](WidgetSetting&) { GUIManager::ShowPopupMessage(POPUP::RateUs); });
    Bind<WidgetSetting>(this, go, "btnOurGames", [](WidgetSetting&) {
        if (!CommonDB::OurGames.empty()) GUIManager::ShowPopupMessage(POPUP::OurGames);
    });
}

void WidgetSetting::BuildAvatars() {
    // The database is loaded after the screens are made: the small avatars
    // are cloned from the first, Collumn to a row, when the screen first shows.
    engine::GameObject* first = gameObject()->FindDeep("Avatar0");
    if (!first) return;
    const int count = std::max(1, CommonDB::AvatarCount);
    const int perRow = std::max(1, Collumn);
    if (SmallAvatars.empty()) SmallAvatars.push_back(first);
    const engine::Vec3 origin = first->transform()->LocalPosition();
    for (int i = int(SmallAvatars.size()); i < count; ++i) {
        engine::GameObject* a = engine::GameObject::Instantiate(first, first->transform()->Parent());
        a->SetName("Avatar" + std::to_string(i));
        a->transform()->SetLocalPosition({origin.x + SmallAvatarDist.x * float(i % perRow),
                                          origin.y - SmallAvatarDist.y * float(i / perRow), origin.z});
        SmallAvatars.push_back(a);
    }
    for (int i = 0; i < int(SmallAvatars.size()); ++i) {
        SmallAvatars[i]->SetActive(i < count);
        if (auto* sprite = SmallAvatars[i]->GetComponent<engine::Sprite>())
            sprite->SetSpriteName(GameDic::Format(GameDic::tr(Dic::pilot_av), {std::to_string(i)}));
        if (auto* w = SmallAvatars[i]->GetComponent<engine::Widget>()) {
            engine::Handle<WidgetSetting> self(this);
            w->OnClick([self, i] {
                if (WidgetSetting* s = self.Get()) s->btnChangeAvatar_Clicked(i);
            });
        }
    }
}

void WidgetSetting::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    BuildAvatars();
    ShowTab(Field(0) == "Setting" ? Tab::Setting : Tab::Profile);
    if (auto* s = engine::FindWidget<engine::Slider>(gameObject(), "sldSensitivity"))
        s->SetValue(TarvikAnalytics::GetTagFloat("Sensitivity", 1.f) - 0.5f);
    SetActive(gameObject(), "objCheck", TarvikAnalytics::GetTagInt("InvertAxis", 0) == 1);
    SetActive(gameObject(), "objConsentCheck", TarvikAnalytics::CollectionAllowed());
    GUIManager::FillInitInfo();
}

void WidgetSetting::ShowTab(Tab tab) {
    Current = tab;
    engine::GameObject* go = gameObject();
    for (int i = 0; i < 4; ++i) SetActive(go, kConts[i], i == int(tab));
    if (tab == Tab::Profile || tab == Tab::Setting)
        if (auto* b = engine::FindWidget<engine::Widget>(go, kTabs[int(tab)]))
            if (auto* arrow = engine::FindWidget<engine::Widget>(go, "sprArrow"))
                arrow->SetPosition({b->Position().x, arrow->Position().y});
    SetActive(go, "sprArrow", tab == Tab::Profile || tab == Tab::Setting);
    UpdateGUIInfo();
}

void WidgetSetting::UpdateGUIInfo() {
    engine::GameObject* go = gameObject();
    const GameClient* c = GameManager::Client.get();
    if (c) SetText(go, "lblName", GUIManager::LangFix(c->name));
    // The save code shows only on its own tab and is never logged.
    SetText(go, "lblSaveId", Current == Tab::SaveRestore ? GameClient::IdToRes(GameClient::MainId()) : "-");
    SetText(go, "lblUserId", GameClient::ClientNoToInvID(GameClient::MainNo()));
    SetActive(go, "btnOurGames", !CommonDB::OurGames.empty());
    if (c && !SmallAvatars.empty()) {
        const int n = std::min(int(SmallAvatars.size()), std::max(1, CommonDB::AvatarCount));
        const int chosen = ((c->avatar_no % n) + n) % n;
        SetSprite(go, "imgAvatar", GameDic::Format(GameDic::tr(Dic::pilot_av), {std::to_string(c->avatar_no)}));
        if (auto* frame = engine::FindWidget<engine::Widget>(go, "objSelection"))
            if (auto* a = SmallAvatars[chosen]->GetComponent<engine::Widget>()) frame->SetPosition(a->Position());
    }
    if (engine::GameObject* b = go->FindDeep("btnSound")) ShowOnOff(b, TarvikAnalytics::GetTagInt("Sound", 1) == 1);
    if (engine::GameObject* b = go->FindDeep("btnMusic")) ShowOnOff(b, TarvikAnalytics::GetTagInt("Music", 1) == 1);
    if (engine::GameObject* b = go->FindDeep("btnGraphics")) {
        const int q = TarvikAnalytics::GetTagInt("Graphics", 2);
        SetActive(b, "L", q == 1);
        SetActive(b, "M", q == 2);
        SetActive(b, "H", q == 3);
    }
    const int method = TarvikAnalytics::GetTagInt("InputMethod", 0);
    if (method >= 0 && method < 4)
        if (auto* b = engine::FindWidget<engine::Widget>(go, kMethods[method]))
            if (auto* ind = engine::FindWidget<engine::Widget>(go, "objIndicator"))
                ind->SetPosition({b->Position().x - 85.f, b->Position().y});
}

void WidgetSetting::ToggleSound() {
    const bool on = TarvikAnalytics::GetTagInt("Sound", 1) != 1;
    TarvikAnalytics::SetTag("Sound", on ? 1 : 0);
    if (engine::Kernel().audio) engine::Kernel().audio->SetMasterVolume(on ? 1.f : 0.f);
    UpdateGUIInfo();
}

void WidgetSetting::ToggleMusic() {
    TarvikAnalytics::SetTag("Music", TarvikAnalytics::GetTagInt("Music", 1) == 1 ? 0 : 1);
    UpdateGUIInfo();
}

void WidgetSetting::CycleGraphics() {
    // States 1, 2, 3 are quality levels 0, 1, 2.
    const int q = TarvikAnalytics::GetTagInt("Graphics", 2);
    TarvikAnalytics::SetTag("Graphics", q >= 3 || q < 1 ? 1 : q + 1);
    if (GUIManager::RenderTarget)
        GUIManager::RenderTarget->SetQualityLevel(TarvikAnalytics::GetTagInt("Graphics", 2) - 1);
    UpdateGUIInfo();
}

void WidgetSetting::SetInputMethod(int method) {
    TarvikAnalytics::SetTag("InputMethod", method);
    UpdateGUIInfo();
}

void WidgetSetting::ToggleInvert() {
    if (engine::GameObject* chk = gameObject()->FindDeep("objCheck")) chk->SetActive(!chk->ActiveSelf());
}

void WidgetSetting::ToggleConsent() {
    // Takes effect at once: a withdrawn consent stops every record from the next line on.
    const bool agree = !TarvikAnalytics::CollectionAllowed();
    TarvikAnalytics::SetTag("gdpr_consent", agree ? 1 : 0);
    SetActive(gameObject(), "objConsentCheck", TarvikAnalytics::CollectionAllowed());
}

void WidgetSetting::SwitchLanguage() {
    const EnumLangs next = GameDic::Lang && GameDic::Lang->EnumLang == EnumLangs::fa ? EnumLangs::en : EnumLangs::fa;
    GameLang* lang = nullptr;
    for (GameLang& l : GameDic::Langs)
        if (l.EnumLang == next) lang = &l;
    if (!lang) return TarvikDebug::LogWarning("Settings: this build has no " + std::string(LangCode(next)));
    if (!lang->LoadBuiltIn()) return TarvikDebug::LogWarning("Settings: the language's tables did not load");
    engine::IStorage* store = engine::Kernel().storage;
    GameDic::Lang = lang;
    // A newer downloaded dictionary wins over the built-in one, as at the start.
    GameDic::InitLanguage(store, nullptr, store == nullptr);
    if (store) GameDic::SetOverrideLang(*store, LangCode(next));
    // The layouts' texts follow on the menus' next frame; the texts made here are made again now.
    GUIManager::FillPlayerInfo();
    UpdateGUIInfo();
}

void WidgetSetting::btnChangeAvatar_Clicked(int newAvatarIdx) {
    if (newAvatarIdx < 0 || newAvatarIdx >= int(SmallAvatars.size()) ||
        newAvatarIdx >= std::max(1, CommonDB::AvatarCount))
        return;
    PacketManager::ClientChangeAvatar(newAvatarIdx);
    GUIManager::UpdatePlayerAvatar();
    UpdateGUIInfo();
}

void WidgetSetting::btnManualRecovery_Clicked() {
    auto* input = engine::FindWidget<engine::TextInput>(gameObject(), "txtRecovery");
    const HangarRules::RestoreInput typed = HangarRules::ParseRestoreInput(input ? input->Value() : "");
    int clientNo = -1;
    bool checked = false;
    if (typed.kind == HangarRules::RestoreInput::Kind::Old) clientNo = GameClient::InvID2ClientNo(typed.code);
    if (typed.kind == HangarRules::RestoreInput::Kind::Old) checked = clientNo >= 0;
    // A code whose check character is wrong is refused before asking anything.
    if (typed.kind == HangarRules::RestoreInput::Kind::Code) GameClient::ResToId(typed.code, checked);
    if (!checked) return GUIManager::ShowToast(GameDic::tr(Dic::restore_incorrect_id), 1);
    // The restore replaces this device's progress: it runs only on Yes.
    TarvikPlugin::ShowAlert(GameDic::tr("restore_title"), GameDic::tr("restore_replace"),
                            {GameDic::tr("restore_yes"), GameDic::tr("restore_no")}, true, [typed, clientNo] {
                                if (typed.kind == HangarRules::RestoreInput::Kind::Old)
                                    PacketManager::ClientRestore_old(clientNo, typed.password);
                                else PacketManager::ClientRestore(typed.code);
                            });
}

void WidgetSetting::Back() {
    if (auto* s = engine::FindWidget<engine::Slider>(gameObject(), "sldSensitivity"))
        TarvikAnalytics::SetTag("Sensitivity", s->Value() + 0.5f);
    if (engine::GameObject* chk = gameObject()->FindDeep("objCheck"))
        TarvikAnalytics::SetTag("InvertAxis", chk->ActiveSelf() ? 1 : 0);
}
