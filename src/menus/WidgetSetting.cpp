/*
 * Runs the settings popup, whose controls show values kept in the analytics tags, DesktopSettings
 * and the profile. OnCreate binds the buttons and clones the key rows; SetData then builds the
 * avatars, picks the tab and loads the sliders and check marks. Toggles store their new value
 * first and let UpdateGUIInfo redraw from what is stored. Sensitivity and axis inversion work
 * differently: they live in their controls until Back writes them. While WaitingKey names a row,
 * Update hands the pressed key to KeyPressed, which binds it or keeps waiting.
 */
#include "menus/WidgetSetting.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "database/GameLang.h"
#include "database/LangEnums.h"
#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "flow/GameManager.h"
#include "core/KeyBindings.h"
#include "engine/platform/Input.h"
#include "menus/DesktopSettings.h"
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
// Both lists follow the order of the Tab values, because ShowTab uses the tab's number as the
// index into each.
const char* const kTabs[] = {"btnProfile", "btnSettings", "btnAvatar", "btnSaveRestore"};
const char* const kConts[] = {"contProfile", "contSetting", "contAvatar", "contSaveRestore"};
// The position in this list is the number saved as InputMethod, so reordering it would change what
// an already saved choice means.
const char* const kMethods[] = {"btnControlTouchLook", "btnControlJoystick", "btnControlAccel", "btnControlGamepad"};

void ShowOnOff(engine::GameObject* button, bool on) {
    SetActive(button, "On", on);
    SetActive(button, "Off", !on);
}
}  // namespace

void WidgetSetting::OnCreate() {
    engine::GameObject* go = gameObject();
    // The index is captured by value: the loop variable is gone by the time a click arrives.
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
    Bind<WidgetSetting>(this, go, "btnWindowMode", [](WidgetSetting& w) { w.ToggleWindowMode(); });
    Bind<WidgetSetting>(this, go, "btnResolution", [](WidgetSetting& w) { w.CycleResolution(); });
    Bind<WidgetSetting>(this, go, "btnHelpControl", [](WidgetSetting& w) { w.OpenKeys(true); });
    Bind<WidgetSetting>(this, go, "btnKeysClose", [](WidgetSetting& w) { w.OpenKeys(false); });
    // The reset has three parts: the bindings go back, the running input is given them, and
    // RebindKey(-1) ends a wait in progress and refreshes the captions.
    Bind<WidgetSetting>(this, go, "btnKeysReset", [](WidgetSetting& w) {
        KeyBindings::ResetAll();
        if (engine::IInput* in = engine::Kernel().input) KeyBindings::Apply(*in);
        w.RebindKey(-1);
    });
    if (auto* s = engine::FindWidget<engine::Slider>(go, "sldMusicVolume"))
        s->onChange = [](float v) { DesktopSettings::SetMusicVolume(v); };
    if (auto* s = engine::FindWidget<engine::Slider>(go, "sldEffectsVolume"))
        s->onChange = [](float v) { DesktopSettings::SetEffectsVolume(v); };
    BuildKeyRows();
    SetActive(go, "objKeys", false);
    Bind<WidgetSetting>(this, go, "btnManualRecovery", [](WidgetSetting& w) { w.btnManualRecovery_Clicked(); });
    // The profile page's links all go through the bridge, which checks each address before it opens.
    Bind<WidgetSetting>(this, go, "btnRateUs", [](WidgetSetting&) { TarvikPlugin::RateUs(CommonDB::BundleID); });
    Bind<WidgetSetting>(this, go, "btnOurGames", [](WidgetSetting&) {
        // Without a loaded store entry the button does nothing.
        if (GameDic::Store) TarvikPlugin::OurGames(GameDic::Store->DeveloperPage);
    });
    Bind<WidgetSetting>(this, go, "btnSupport",
                        [](WidgetSetting&) { TarvikPlugin::ShowSupport(CommonDB::InstagramID); });
    // The channel button opens the social channel, and its caption says so.
    Bind<WidgetSetting>(this, go, "btnTelegramChannel",
                        [](WidgetSetting&) { TarvikPlugin::ShowSocialChannel(CommonDB::InstagramID); });
    Bind<WidgetSetting>(this, go, "btnPrivacyPolicy", [](WidgetSetting&) {
        if (GameDic::Store) TarvikPlugin::OpenLink(GameDic::Store->PrivacyPolicyURL);
    });
}

// May run at each showing without making duplicates: the list is seeded once with the layout's
// Avatar0, and cloning starts at the list's present size. If AvatarCount has become smaller, the
// surplus avatars are hidden, not destroyed, so SmallAvatars can be longer than the count.
void WidgetSetting::BuildAvatars() {
    // The database is loaded after the screens are made: the small avatars
    // are cloned from the first, Collumn to a row, when the screen first shows.
    engine::GameObject* first = gameObject()->FindDeep("Avatar0");
    if (!first) return;
    const int count = std::max(1, CommonDB::AvatarCount);
    // At least 1, because it divides the index below.
    const int perRow = std::max(1, Collumn);
    if (SmallAvatars.empty()) SmallAvatars.push_back(first);
    const engine::Vec3 origin = first->transform()->LocalPosition();
    for (int i = int(SmallAvatars.size()); i < count; ++i) {
        engine::GameObject* a = engine::GameObject::Instantiate(first, first->transform()->Parent());
        // With Collumn 4, avatar 6 lands in column 6 % 4 = 2 and row 6 / 4 = 1: two distances to
        // the right of the first and one below it.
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
            // The click holds a handle, not a bare pointer, and looks the popup up again when it
            // fires; if Get gives null, the click is dropped.
            engine::Handle<WidgetSetting> self(this);
            w->OnClick([self, i] {
                if (WidgetSetting* s = self.Get()) s->btnChangeAvatar_Clicked(i);
            });
        }
    }
}

void WidgetSetting::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    // Must come before ShowTab, which ends in UpdateGUIInfo: the selection frame is placed there
    // from the positions of these avatars.
    BuildAvatars();
    ShowTab(Field(0) == "Setting" ? Tab::Setting : Tab::Profile);
    // The slider works half a unit below the stored sensitivity: a stored 1.0 sets it to 0.5, and
    // Back adds the 0.5 again. The two offsets must stay equal, or the value would drift with each
    // showing.
    if (auto* s = engine::FindWidget<engine::Slider>(gameObject(), "sldSensitivity"))
        s->SetValue(TarvikAnalytics::GetTagFloat("Sensitivity", 1.f) - 0.5f);
    // From here until Back, the mark's active state is the working copy of the inversion setting.
    SetActive(gameObject(), "objCheck", TarvikAnalytics::GetTagInt("InvertAxis", 0) == 1);
    if (auto* s = engine::FindWidget<engine::Slider>(gameObject(), "sldMusicVolume"))
        s->SetValue(DesktopSettings::MusicVolume());
    if (auto* s = engine::FindWidget<engine::Slider>(gameObject(), "sldEffectsVolume"))
        s->SetValue(DesktopSettings::EffectsVolume());
    // A new showing starts with the key panel closed and no row waiting for a key.
    OpenKeys(false);
    SetActive(gameObject(), "objConsentCheck", TarvikAnalytics::CollectionAllowed());
    GUIManager::FillInitInfo();
}

void WidgetSetting::ShowTab(Tab tab) {
    // Set before the refresh at the end, which decides by Current whether the save code may be
    // shown.
    Current = tab;
    engine::GameObject* go = gameObject();
    for (int i = 0; i < 4; ++i) SetActive(go, kConts[i], i == int(tab));
    // The marker stands under the chosen tab, whichever it is.
    if (auto* b = engine::FindWidget<engine::Widget>(go, kTabs[int(tab)]))
        if (auto* arrow = engine::FindWidget<engine::Widget>(go, "sprArrow"))
            arrow->SetPosition({b->Position().x, arrow->Position().y});
    SetActive(go, "sprArrow", true);
    UpdateGUIInfo();
}

void WidgetSetting::Mirror() {
    // UpdateGUIInfo calls this at each refresh, so it goes on only after a change of direction;
    // otherwise the parts would be mirrored again and again. The new direction is read from
    // mirrored_ after this call.
    if (!ReadingDirectionChanged(mirrored_)) return;
    const bool rtl = mirrored_;
    MirrorParts(gameObject(), {"objTabs", "contProfile", "contSetting", "contSaveRestore"});
    // The level bar fills from where its language begins to read.
    if (auto* bar = engine::FindWidget<engine::ProgressBar>(gameObject(), "barLevel")) bar->SetFromRight(rtl);
    // So do the volume and sensitivity sliders: more is further along the reading.
    if (engine::GameObject* settings = gameObject()->FindDeep("contSetting"))
        for (auto* s : settings->GetComponentsInChildren<engine::Slider>(true)) s->SetFromRight(rtl);
}

// Redraws the page from the stored values, so callers must store a change before calling it.
// Mirroring comes first, because the input method marker further down is placed from a button's
// position and the current direction. Without a profile, the player's texts and the avatar are
// left as they are.
void WidgetSetting::UpdateGUIInfo() {
    Mirror();
    engine::GameObject* go = gameObject();
    const GameClient* c = GameManager::Client.get();
    if (c) {
        SetText(go, "lblName", GUIManager::LangFix(c->name));
        SetText(go, "lblLevel", N0(CommonDB::XPtoLevel(c->xp)));
        SetText(go, "lblTrophies", N0(c->score));
        // Below the first league the page shows league 0, like the top bar.
        const int league = std::max(0, CommonDB::TrophyToLeague(c->score));
        SetText(go, "lblLeague",
                league < int(CommonDB::Leagues.size()) ? GameDic::db(CommonDB::Leagues[league].Name) : "-");
        if (auto* bar = engine::FindWidget<engine::ProgressBar>(go, "barLevel"))
            bar->SetValue(CommonDB::LevelPercent(c->xp));
        // The bar's figures, the player's experience and where the next level begins, read in the
        // screen's direction (the labels take their text in display order).
        const std::string have = N0(std::max(0, c->xp)), next = N0(HangarRules::NextLevelXP(c->xp));
        SetText(go, "lblLevelValue", GameDic::RightToLeft() ? next + " / " + have : have + " / " + next);
    }
    // The save code shows only on its own tab and is never logged.
    SetText(go, "lblSaveId", Current == Tab::SaveRestore ? GameClient::IdToRes(GameClient::MainId()) : "-");
    SetText(go, "lblUserId", GameClient::ClientNoToInvID(GameClient::MainNo()));
    SetActive(go, "btnOurGames", GameDic::Store && !GameDic::Store->DeveloperPage.empty());
    if (c && !SmallAvatars.empty()) {
        // At least 1, since the list is not empty here, so the remainders below are defined.
        const int n = std::min(int(SmallAvatars.size()), std::max(1, CommonDB::AvatarCount));
        // Wraps any stored number into 0 to n - 1. C++ keeps the sign in a remainder, hence the
        // added n: with n = 10, avatar 12 gives 2, and -1 gives (-1 + 10) % 10 = 9.
        const int chosen = ((c->avatar_no % n) + n) % n;
        SetSprite(go, "imgAvatar", GameDic::Format(GameDic::tr(Dic::pilot_av), {std::to_string(c->avatar_no)}));
        if (auto* frame = engine::FindWidget<engine::Widget>(go, "objSelection"))
            if (auto* a = SmallAvatars[chosen]->GetComponent<engine::Widget>()) frame->SetPosition(a->Position());
    }
    if (engine::GameObject* b = go->FindDeep("btnSound")) ShowOnOff(b, TarvikAnalytics::GetTagInt("Sound", 1) == 1);
    if (engine::GameObject* b = go->FindDeep("btnMusic")) ShowOnOff(b, TarvikAnalytics::GetTagInt("Music", 1) == 1);
    if (engine::GameObject* b = go->FindDeep("btnResolution")) {
        const int r = DesktopSettings::Resolution();
        SetActive(b, "L", r == 1);
        SetActive(b, "M", r == 2);
        SetActive(b, "H", r == 3);
    }
    if (engine::GameObject* b = go->FindDeep("btnWindowMode")) {
        SetActive(b, "Window", !DesktopSettings::Fullscreen());
        SetActive(b, "Full", DesktopSettings::Fullscreen());
    }
    FillKeys();
    if (engine::GameObject* b = go->FindDeep("btnGraphics")) {
        // A tag that was not yet set counts as 2, the middle state; CycleGraphics assumes the same
        // default.
        const int q = TarvikAnalytics::GetTagInt("Graphics", 2);
        SetActive(b, "L", q == 1);
        SetActive(b, "M", q == 2);
        SetActive(b, "H", q == 3);
    }
    const int method = TarvikAnalytics::GetTagInt("InputMethod", 0);
    // A saved number outside the list leaves the marker where it stands.
    if (method >= 0 && method < 4)
        if (auto* b = engine::FindWidget<engine::Widget>(go, kMethods[method]))
            if (auto* ind = engine::FindWidget<engine::Widget>(go, "objIndicator"))
                // Just outside the button's reading-start edge (half its width and the marker's radius).
                ind->SetPosition({b->Position().x + (mirrored_ ? 104.f : -104.f), b->Position().y});
}

void WidgetSetting::ToggleSound() {
    // An unset tag counts as on, so the first press switches the sound off. The tag is written
    // before ApplyAudio, which is given no value of its own.
    const bool on = TarvikAnalytics::GetTagInt("Sound", 1) != 1;
    TarvikAnalytics::SetTag("Sound", on ? 1 : 0);
    DesktopSettings::ApplyAudio();
    UpdateGUIInfo();
}

void WidgetSetting::ToggleMusic() {
    TarvikAnalytics::SetTag("Music", TarvikAnalytics::GetTagInt("Music", 1) == 1 ? 0 : 1);
    DesktopSettings::ApplyAudio();
    UpdateGUIInfo();
}

void WidgetSetting::CycleGraphics() {
    // States 1, 2, 3 are quality levels 0, 1, 2.
    const int q = TarvikAnalytics::GetTagInt("Graphics", 2);
    // Runs 1, 2, 3 and back to 1; a stored value out of range, such as 0 or 7, also restarts at 1.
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
    // Flips the mark alone; the InvertAxis tag changes when Back reads it.
    if (engine::GameObject* chk = gameObject()->FindDeep("objCheck")) chk->SetActive(!chk->ActiveSelf());
}

void WidgetSetting::ToggleConsent() {
    // Takes effect at once: a withdrawn consent stops every record from the next line on.
    const bool agree = !TarvikAnalytics::CollectionAllowed();
    TarvikAnalytics::SetTag("gdpr_consent", agree ? 1 : 0);
    // The mark is read back from CollectionAllowed instead of taken from agree, so it shows the
    // state actually in force.
    SetActive(gameObject(), "objConsentCheck", TarvikAnalytics::CollectionAllowed());
}

// Switches between two languages: from fa to en, and from anything else, or from no language at
// all, to fa. GameDic::Lang is replaced only after the entry was found and its tables loaded, so
// the early returns leave the current language selected.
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
    // Without storage the switch still happens, but the choice is not saved here.
    if (store) GameDic::SetOverrideLang(*store, LangCode(next));
    // The layouts' texts follow on the menus' next frame; the texts made here are made again now.
    GUIManager::FillPlayerInfo();
    UpdateGUIInfo();
}

void WidgetSetting::btnChangeAvatar_Clicked(int newAvatarIdx) {
    // Both limits are needed: the list may hold hidden avatars beyond the present AvatarCount, and
    // the count may have grown since the list was built.
    if (newAvatarIdx < 0 || newAvatarIdx >= int(SmallAvatars.size()) ||
        newAvatarIdx >= std::max(1, CommonDB::AvatarCount))
        return;
    PacketManager::ClientChangeAvatar(newAvatarIdx);
    GUIManager::UpdatePlayerAvatar();
    UpdateGUIInfo();
}

// Checks what was typed before offering the restore. An old-style entry passes if its invitation
// code gives a client number of 0 or more, a save code if its check character fits; input of
// another kind, or a missing field, leaves checked false and ends in the toast.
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
                                // The answer comes from a dialog, so the entry and the client
                                // number are copied into the callback instead of referring to this
                                // call's locals.
                                if (typed.kind == HangarRules::RestoreInput::Kind::Old)
                                    PacketManager::ClientRestore_old(clientNo, typed.password);
                                else PacketManager::ClientRestore(typed.code);
                            });
}

void WidgetSetting::Hide() {
    // Stores the sensitivity and inversion while the popup is still active. Hiding one that is
    // already inactive must not do so: before the first SetData its controls hold the layout's
    // values, which would overwrite the player's.
    if (gameObject()->ActiveInHierarchy()) Back();
    MenuWidget::Hide();
}

// Writes the two settings that are kept in their controls, undoing the slider's offset from
// SetData: a slider at 0.5 is stored as 1.0.
void WidgetSetting::Back() {
    if (auto* s = engine::FindWidget<engine::Slider>(gameObject(), "sldSensitivity"))
        TarvikAnalytics::SetTag("Sensitivity", s->Value() + 0.5f);
    if (engine::GameObject* chk = gameObject()->FindDeep("objCheck"))
        TarvikAnalytics::SetTag("InvertAxis", chk->ActiveSelf() ? 1 : 0);
}

void WidgetSetting::ToggleWindowMode() {
    DesktopSettings::SetFullscreen(!DesktopSettings::Fullscreen());
    UpdateGUIInfo();
}

void WidgetSetting::CycleResolution() {
    // Runs 1, 2, 3, 1: for 3, 3 % 3 + 1 is 1 again.
    DesktopSettings::SetResolution(DesktopSettings::Resolution() % 3 + 1);
    UpdateGUIInfo();
}

// Meant to run once, from OnCreate: it starts KeyRows afresh and clones the whole set, so a second
// call would leave the earlier clones in the scene.
void WidgetSetting::BuildKeyRows() {
    // The first row of the layout is the model of the others: two columns.
    engine::GameObject* first = gameObject()->FindDeep("KeyRow0");
    if (!first) return;
    const engine::Vec3 origin = first->transform()->LocalPosition();
    const auto& actions = KeyBindings::Actions();
    // Rounded up, so the left column takes the extra row: 13 actions give 7 per column, and row 9
    // goes to column 1, place 2, which is 400 to the right and 112 down. With no actions this is
    // 0, but the loop that divides by it does not run.
    const int perColumn = int(actions.size() + 1) / 2;
    KeyRows = {first};
    for (int i = 1; i < int(actions.size()); ++i) {
        engine::GameObject* row = engine::GameObject::Instantiate(first, first->transform()->Parent());
        row->SetName("KeyRow" + std::to_string(i));
        row->transform()->SetLocalPosition(
            {origin.x + 400.f * float(i / perColumn), origin.y - 56.f * float(i % perColumn), origin.z});
        KeyRows.push_back(row);
    }
    // The row number given here is also the index into KeyBindings::Actions, so rows and actions
    // must keep the same order.
    for (int i = 0; i < int(KeyRows.size()); ++i)
        Bind<WidgetSetting>(this, KeyRows[i], "btnKey", [i](WidgetSetting& w) { w.RebindKey(i); });
}

void WidgetSetting::FillKeys() {
    const auto& actions = KeyBindings::Actions();
    // Stops at the shorter list, since the layout's first row is kept even if there are no
    // actions.
    for (int i = 0; i < int(KeyRows.size()) && i < int(actions.size()); ++i) {
        SetText(KeyRows[i], "lblAction", GameDic::tr(actions[i].DicKey));
        SetText(KeyRows[i], "lblKey",
                i == WaitingKey ? GameDic::tr("press_key") : KeyCaption(KeyBindings::KeyFor(actions[i].Name)));
    }
}

// Makes a key's name presentable by raising the first letter of each word: "left shift" becomes
// "Left Shift". Characters outside a to z stay as they are.
std::string WidgetSetting::KeyCaption(const std::string& key) {
    std::string out = key;
    bool start = true;
    for (char& c : out) {
        if (start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        start = c == ' ';
    }
    return out;
}

void WidgetSetting::OpenKeys(bool open) {
    // Opening and closing both drop a pending wait, so closing the panel in the middle of a choice
    // leaves the old key bound.
    WaitingKey = -1;
    SetActive(gameObject(), "objKeys", open);
    FillKeys();
}

void WidgetSetting::RebindKey(int row) {
    // A row outside the list, by custom -1, means that no row is waiting.
    WaitingKey = row >= 0 && row < int(KeyRows.size()) ? row : -1;
    // Remembered so that KeyPressed can ignore input from this same frame.
    waitFrame_ = engine::Time::FrameCount();
    FillKeys();
}

void WidgetSetting::KeyPressed(const std::string& key) {
    const auto& actions = KeyBindings::Actions();
    if (WaitingKey < 0 || WaitingKey >= int(actions.size()) || key.empty()) return;
    // The press that opened the wait, and clicks elsewhere, are not a choice.
    if (engine::Time::FrameCount() == waitFrame_ || key.rfind("mouse", 0) == 0) return;
    // Tested before Set, so that escape cancels the wait and cannot itself become a binding.
    if (key == "escape") return RebindKey(-1);
    if (!KeyBindings::Set(actions[WaitingKey].Name, key)) {
        GUIManager::ShowToast(GameDic::tr("key_reserved"), 1.5f);
        return;  // still waiting for a usable key
    }
    // Set has changed the table; the running input gets the new binding here.
    if (engine::IInput* in = engine::Kernel().input) KeyBindings::Apply(*in);
    RebindKey(-1);
}

void WidgetSetting::Update() {
    Step();
    // Keys are polled only during a wait, while Step above runs on each update.
    if (WaitingKey < 0) return;
    if (const engine::IInput* in = engine::Kernel().input) KeyPressed(in->FirstKeyDown());
}

// Gives the back action to the key panel first: true means that the panel was open and has been
// closed, false that there was nothing to close here.
bool WidgetSetting::ConsumeBack() {
    engine::GameObject* keys = gameObject()->FindDeep("objKeys");
    if (!keys || !keys->ActiveSelf()) return false;
    OpenKeys(false);
    return true;
}
