/*
 * Builds the menu screens from a JSON table and moves the player between them: one section at a
 * time, with popups, an alert and a toast over it. The static navigation calls write to a record
 * kept apart from the manager object and touch widgets when Me is set, so they also work without a
 * manager. OnCreate makes the UI root, the drag surface and the screens, then installs the hooks
 * through which other systems reach the menus. OnFirstRun needs those screens, hides them and
 * opens the splash. After that Update turns the back and submit keys into GoBack and button
 * presses.
 */
#include "menus/GUIManager.h"
#include "menus/WidgetOnlineSearch.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRoot.h"
#include "core/KeyBindings.h"
#include "menus/DesktopSettings.h"
#include "menus/GUIFocus.h"
#include "menus/GUIFreeTouch.h"
#include "menus/GUINoConnection.h"
#include "menus/HangarView.h"
#include "menus/MenuComponents.h"
#include "menus/MenuText.h"
#include "menus/ScreenCorrectors.h"
#include "menus/UILocalizable.h"
#include "menus/WidgetAlert.h"
#include "menus/WidgetEndlessSelectMission.h"
#include "services/VideoADManager.h"
#include "menus/WidgetLoadScene.h"
#include "menus/WidgetSplashScreen.h"
#include "menus/WidgetToast.h"
#include "core/MissionState.h"
#include "flow/GameManager.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"
#include "engine/base/JsonDepth.h"

// Set in OnCreate and cleared in OnDestroy. The static methods test it before they touch a widget.
GUIManager* GUIManager::Me = nullptr;
// OnCreate binds this to the UI root, so it has to be set before the manager is created.
engine::RenderWorld* GUIManager::RenderTarget = nullptr;
// An empty name means the ui/menus.json asset. BuildTables reads it during OnCreate, so a later
// change has no effect on the screens already built.
std::string GUIManager::TablesFile;
// Half the height and half the width of the interface, measured from its centre. Initialization
// replaces these defaults with the positions of the root's markers.
float GUIManager::PixUp = 360, GUIManager::PixRight = 640;
bool GUIManager::isTablet = false;
float GUIManager::tabletScaleCorrection = 1;
std::function<bool()> GUIManager::IsOfflineOperation = [] {
    return MissionState::OperationUID == 0 || MissionState::OperationUID == 1;
};
std::function<bool()> GUIManager::RewardedAdReady;
std::function<void()> GUIManager::DeselectEndlessMissions;
// Asked in Update when the back key goes down outside flight; a true answer means something else
// used the key, and GoBack is not called.
std::function<bool()> GUIManager::BackKeyTaken;
// While this is not 0, Update ignores the back key and does not let Enter press the focused
// button.
int GUIManager::FlightControlsActive = 0;

namespace {
// The game manager's view of the screens: the static navigation, which works
// before the menus exist and keeps its record after them.
class MenuScreens final : public IGameScreens {
public:
    SECTION CurrentSection() override { return GUIManager::CurrentSection(); }
    void GoToSection(SECTION section, const std::string& data) override { GUIManager::GoToSection(section, data); }
    void ShowPopupMessage(POPUP popup, const std::string& data) override { GUIManager::ShowPopupMessage(popup, data); }
    void SetSplashBar(float value) override { GUIManager::SetSplashBar(value); }
    void SetLoadBar(float value) override { GUIManager::SetLoadBar(value); }
    void SetTopBarActive(bool active) override { GUIManager::SetTopBarActive(active); }
    void FillPlayerInfo() override { GUIManager::FillPlayerInfo(); }
};
// A static object without state of its own, so the pointer handed to GameManager stays valid after
// the manager object is destroyed.
MenuScreens gScreens;

// Navigation state; it outlives the manager object so the start's record
// stays readable (the run report) and callers work before the menus exist.
struct MenuState {
    SECTION section = SECTION::None;
    // The row fields are indices into the manager's tables, with -1 for none. They are checked
    // against the table size before use, since the record can outlive the tables.
    int sectionRow = -1;
    SUBSECTION subSection = SUBSECTION::None;
    int subSectionRow = -1;
    // The popup asked for last. Hiding a popup changes neither this nor popupRow, so whoever needs
    // an open popup must also check that its widget is active.
    POPUP popup = POPUP::None;
    int popupRow = -1;
    std::string data;
    // One entry per change of section and per popup request: the section's name, or "popup:" and
    // the popup's name, each followed by ":" and the data if there is any.
    std::vector<std::string> history;
    float splashBar = 0;
    float loadBar = 0;
};
MenuState& M() {
    // Made on first use, so a call from another file's static initialisation finds it ready.
    static MenuState m;
    return m;
}

std::string ReadFile(const std::string& path, bool& ok) {
    std::string text;
    ok = engine::fileops::ReadAll(path, text);
    return text;
}

std::string ButtonText(const std::string& key) {
    std::string t = GameDic::tr(key);
    // The dictionary hands back the key between percent signs when it has no text for it. A dialog
    // opened before the language is loaded then gets an English word instead of "%sys_upgrade%".
    if (t != "%" + key + "%") return t;
    if (key == "sys_upgrade") return "Upgrade";
    if (key == "sys_continue") return "Continue";
    return "OK";
}
bool AdOnScreen() { return VideoADManager::Showing() || VideoADManager::LoadingOverlay(); }
}  // namespace

// ---------------------------------------------------------------- lifecycle

void GUIManager::OnCreate() {
    Me = this;
    // A new manager starts with a clean record; until then the record of the previous one stays
    // readable.
    M() = MenuState{};
    // Comes before BuildTables, whose rows may name screen classes that ReplaceWidget looks up in
    // the component registry.
    RegisterMenuComponents();
    engine::GameObject* rootObject = engine::GameObject::Create("UIRoot");
    rootObject->transform()->SetParent(gameObject()->transform(), false);
    _UIRoot = rootObject->AddComponent<engine::UIRoot>();
    _UIRoot->Bind(RenderTarget, engine::Kernel().input, 10);
    // Comes before BuildTables, because the screens are added to the same root and must come after
    // the drag surface.
    BuildFreeTouch();
    Focus = rootObject->AddComponent<GUIFocus>();

    const engine::Vec2 screen = _UIRoot->ScreenSize();
    // Width over height decides the layout: 4:3 gives 1.33 and 16:10 gives 1.6, both below 1.65
    // and so tablets, while 16:9 gives 1.78. A screen of no height counts as 16:9 and avoids the
    // division by zero.
    const float aspect = screen.y > 0 ? screen.x / screen.y : 16.f / 9.f;
    isTablet = aspect < 1.65f;
    tabletScaleCorrection = isTablet ? TabletScaleCorrection(aspect, maxTabletScaleCorrection) : 1.f;

    BuildTables();
    // Walks the tree under the root, so it must follow BuildTables; a screen loaded later would
    // miss this correction.
    if (isTablet)
        for (TabletCorrector* t : rootObject->GetComponentsInChildren<TabletCorrector>(true)) t->Correct(tabletScaleCorrection);
    InstallHooks();
    RefreshLanguage();
}

void GUIManager::InstallHooks() {
    GameManager::Screens = &gScreens;
    // This hook and the next capture no object: they call static methods, so they may still be
    // called after the manager is destroyed.
    PacketManager::PlayerInfoChanged = [] { FillPlayerInfo(); };
    PacketManager::CloseDialog = [] { GoBacK(); };
    WidgetOnlineSearch::WireRealtimeHooks();
    // The log facade's toasts go through the bridge, which shows them only to developers.
    TarvikDebug::ToastHook = [](const std::string& text) { TarvikPlugin::Log(text); };
    TarvikPlugin::ToastHook = [](const std::string& text) { ShowToast(text, 2.f); };
    // Headless runs have nobody to answer a dialog: the bridge answers it with its first button.
    if (!engine::Kernel().headless)
        TarvikPlugin::AlertHook = [](const TarvikPlugin::Alert& a) {
            // Without an alert screen the dialog is answered at once as if its first button were
            // pressed, so the caller's flow goes on instead of waiting for a reply.
            if (Me && Me->AlertScreen) {
                Me->AlertScreen->Open(a);
            } else if (a.onOk) {
                a.onOk();
            }
        };
    // A text source installed earlier is kept.
    if (!TarvikPlugin::Text) TarvikPlugin::Text = ButtonText;
    RewardedAdReady = [] { return VideoADManager::RewardADAvailable(); };
}

void GUIManager::OnDestroy() {
    // If a newer manager has already taken over Me, the hooks belong to it and must stay.
    if (Me != this) return;
    Me = nullptr;
    TarvikDebug::ToastHook = nullptr;
    TarvikPlugin::ToastHook = nullptr;
    TarvikPlugin::AlertHook = nullptr;
}

// Loads a table row's layout under the root and returns the widget that drives it. A layout that
// is unnamed or fails to load is replaced by an empty panel of the full virtual size, so
// navigation to that row still works. A layout without a MenuWidget gets a plain one, and the
// row's own class, if named, then takes its place.
MenuWidget* GUIManager::LoadScreen(const std::string& layout, const std::string& name, const std::string& widgetClass) {
    engine::GameObject* go = layout.empty() ? nullptr : engine::UILayouts::Load(layout, _UIRoot->transform());
    if (!go) {
        if (!layout.empty()) TarvikDebug::LogError("GUIManager: layout '" + layout + "' did not load; empty screen used");
        go = engine::GameObject::Create(name);
        go->transform()->SetParent(_UIRoot->transform(), false);
        auto* panel = go->AddComponent<engine::Panel>();
        panel->size = {engine::UIRoot::kVirtualWidth, engine::UIRoot::kVirtualHeight};
    }
    MenuWidget* w = go->GetComponent<MenuWidget>();
    if (!w) w = go->AddComponent<MenuWidget>();
    if (!widgetClass.empty()) w = ReplaceWidget(w, widgetClass);
    return w;
}

MenuWidget* GUIManager::ReplaceWidget(MenuWidget* layoutWidget, const std::string& widgetClass) {
    // The screens of higher layers are named by their table row, so their
    // layouts stay loadable where those classes are not registered.
    const engine::ComponentTypeInfo* type = engine::ComponentRegistry::Find(widgetClass);
    engine::GameObject* go = layoutWidget->gameObject();
    // An unregistered class gives null here, and so does one that is not a MenuWidget; the
    // layout's own widget then stays in charge.
    auto* w = type ? dynamic_cast<MenuWidget*>(go->AddComponent(widgetClass)) : nullptr;
    if (!w) {
        TarvikDebug::LogWarning("GUIManager: no screen class '" + widgetClass + "'; plain screen used for " +
                                go->Name());
        return layoutWidget;
    }
    // The layout file set these values on the widget being replaced, so they are copied by hand. A
    // new MenuWidget field that layouts can set has to be added here, or screens with their own
    // class lose it.
    w->AnimationTimeMultiplyer = layoutWidget->AnimationTimeMultiplyer;
    w->ShowCurveText = layoutWidget->ShowCurveText;
    w->HideCurveText = layoutWidget->HideCurveText;
    w->DefaultButtonName = layoutWidget->DefaultButtonName;
    layoutWidget->SetEnabled(false);
    engine::GameObject::Destroy(layoutWidget);
    return w;
}

// Reads the table file and fills SectionStructs and PopupStructs, loading each row's screen on the
// way, then loads the single pieces named at the top level. A bad row is logged and skipped, so
// one mistake does not cost the other screens.
void GUIManager::BuildTables() {
    const std::string file = TablesFile.empty() ? engine::AssetPath("ui/menus.json") : TablesFile;
    bool ok = false;
    const std::string text = ReadFile(file, ok);
    nlohmann::json j = ok ? engine::ParseOutsideJson<nlohmann::json>(text) : nlohmann::json();
    if (!ok || j.is_discarded() || !j.is_object()) {
        TarvikDebug::LogError("GUIManager: the menu tables " + file + " could not be read; no screens");
        // An empty object lets the rest of the method run as usual and simply find no rows and no
        // pieces.
        j = nlohmann::json::object();
    }
    // A missing key and a value that is not a string both read as empty. The contains test must
    // come first, because indexing a const JSON object with an absent key is undefined.
    auto str = [](const nlohmann::json& r, const char* k) {
        return r.contains(k) && r[k].is_string() ? r[k].get<std::string>() : std::string();
    };
    if (j.contains("sections") && j["sections"].is_array())
        for (const auto& r : j["sections"]) {
            SectionStruct s;
            s.Name = str(r, "name");
            if (!ParseSection(str(r, "section"), s.Section)) {
                TarvikDebug::LogError("GUIManager: unknown section '" + str(r, "section") + "' in " + file);
                continue;
            }
            // An unknown back section is logged but the row is kept: the screen can still be
            // shown.
            if (!str(r, "back").empty() && !ParseSection(str(r, "back"), s.BackSection))
                TarvikDebug::LogError("GUIManager: unknown back section '" + str(r, "back") + "' in " + file);
            s.SectionWidget = LoadScreen(str(r, "layout"), s.Name.empty() ? SectionName(s.Section) : s.Name,
                                         str(r, "widget"));
            SectionStructs.push_back(s);
        }
    if (j.contains("popups") && j["popups"].is_array())
        for (const auto& r : j["popups"]) {
            PopupStruct p;
            p.Name = str(r, "name");
            // None is refused as a popup of its own because BackPopup uses it to say that nothing
            // follows.
            if (!ParsePopup(str(r, "popup"), p.Popup) || p.Popup == POPUP::None) {
                TarvikDebug::LogError("GUIManager: unknown popup '" + str(r, "popup") + "' in " + file);
                continue;
            }
            if (!str(r, "back").empty() && !ParsePopup(str(r, "back"), p.BackPopup))
                TarvikDebug::LogError("GUIManager: unknown back popup '" + str(r, "back") + "' in " + file);
            p.PopupWidget = LoadScreen(str(r, "layout"), p.Name.empty() ? PopupName(p.Popup) : p.Name,
                                       str(r, "widget"));
            PopupStructs.push_back(p);
        }
    SubSectionStructs.clear();  // the only sub-section value is None
    // Taken after the rows are filled. Either may be null when the table has no such screen, which
    // is why SetSplashBar and SetLoadBar test them.
    SplashScreen = Section<WidgetSplashScreen>();
    LoadMissionScreen = Section<WidgetLoadScene>();
    // Loads a piece that belongs to no row, straight under the root. It gives null when the table
    // does not name the piece, so each caller checks the result.
    auto single = [&](const char* key) -> engine::GameObject* {
        std::string layout = str(j, key);
        return layout.empty() ? nullptr : engine::UILayouts::Load(layout, _UIRoot->transform());
    };
    if (engine::GameObject* go = single("topBar")) {
        TopWidget = go->GetComponent<MenuWidget>();
        go->SetActive(false);
    }
    if (engine::GameObject* go = single("noConnection")) {
        NoConnection = go->GetComponent<GUINoConnection>();
        go->SetActive(false);
    }
    if (engine::GameObject* go = single("toast")) ToastScreen = go->GetComponent<WidgetToast>();
    if (engine::GameObject* go = single("alert")) AlertScreen = go->GetComponent<WidgetAlert>();
    // Loaded for its presence in the tree; the manager keeps no pointer to it.
    single("adOverlay");
    // The toast and the alert are in no table row, so the loops in OnFirstRun do not reach them
    // and they are hidden here.
    for (MenuWidget* w : {static_cast<MenuWidget*>(ToastScreen), static_cast<MenuWidget*>(AlertScreen)})
        if (w) w->ResetHidden();
}

void GUIManager::OnFirstRun() {
    // Every screen starts hidden with its data pending (the splash screen
    // shows), so the first show of any screen applies its data and nothing
    // flashes while the start-up hides the rest.
    for (auto& r : SectionStructs)
        if (r.SectionWidget && (r.SectionWidget != SplashScreen || !SplashOnStart)) r.SectionWidget->ResetHidden();
    for (auto& r : SubSectionStructs)
        if (r.SubSectionWidget) r.SubSectionWidget->ResetHidden();
    for (auto& r : PopupStructs)
        if (r.PopupWidget) r.PopupWidget->ResetHidden();
    engine::Handle<GUIManager> self(this);
    // Runs half a second later; the handle covers a manager destroyed in the meantime.
    Invoke([self] {
        if (GUIManager* g = self.Get()) g->Initialization();
    }, 0.5);
    // A section chosen since OnCreate takes precedence over the splash.
    if (M().section == SECTION::None && SplashOnStart) GoToSection(SECTION::SplashScreen);
}

void GUIManager::BuildFreeTouch() {
    // First child of the root and drawn nothing: it gets only the presses no screen takes.
    engine::GameObject* go = engine::GameObject::Create("FreeTouch");
    go->transform()->SetParent(_UIRoot->transform(), false);
    auto* surface = go->AddComponent<engine::Widget>();
    // Far below the screens, so that a button over the surface gets the press first.
    surface->depth = -1000;
    surface->anchorTarget = engine::AnchorTarget::Screen;
    surface->anchorLeft = {true, 0, 0};
    surface->anchorRight = {true, 1, 0};
    surface->anchorBottom = {true, 0, 0};
    surface->anchorTop = {true, 1, 0};
    FreeTouch = go->AddComponent<GUIFreeTouch>();
    FreeTouch->Surface = surface;
    // Set before the surface's first Update, which scales this value by the screen width.
    FreeTouch->Sensitivity = 0.6f;
    FreeTouch->Smoothing = 8.f;
    engine::Handle<GUIManager> self(this);
    FreeTouch->OnTap = [self](engine::Vec2 at) {
        if (GUIManager* g = self.Get()) g->FreeTouch_Tap(at);
    };
    FreeTouch->OnMove = [self](engine::Vec2 axis, engine::Vec2 exact, engine::Vec2 at) {
        if (GUIManager* g = self.Get()) g->FreeTouch_Move(axis, exact, at);
    };
    FreeTouch->OnZoom = [self](float sqrDistant) {
        if (GUIManager* g = self.Get()) g->FreeTouch_Zoom(sqrDistant);
    };
}

namespace {
// The sections where a drag or a zoom is passed to the hangar camera; the move and zoom handlers
// share this list.
bool ShowsHangar(SECTION s) { return s == SECTION::Home || s == SECTION::Missiles || s == SECTION::FreeHangarCam; }
}  // namespace

// A tap on empty space switches between Home and the free hangar camera, hiding the top bar on the
// way in. On the endless mission map it goes to the map with its screen position.
void GUIManager::FreeTouch_Tap(engine::Vec2 screenPos) {
    switch (CurrentSection()) {
        case SECTION::Home:
            SetTopBarActive(false);
            GoToSection(SECTION::FreeHangarCam);
            break;
        case SECTION::FreeHangarCam: GoToSection(SECTION::Home); break;
        case SECTION::SelectMissionEndless:
            if (auto* map = Section<WidgetEndlessSelectMission>()) map->MapTap(screenPos);
            break;
        default: break;
    }
}

// The hangar gets the smoothed axis, so its camera glides on after release. The map gets the exact
// delta, which is zero once the finger is up, so it stays under the finger and stops with it.
void GUIManager::FreeTouch_Move(engine::Vec2 smoothAxis, engine::Vec2 exactDelta, engine::Vec2 /*screenPos*/) {
    const SECTION s = CurrentSection();
    if (ShowsHangar(s) && HangarView::Orbit) HangarView::Orbit(smoothAxis);
    if (s == SECTION::SelectMissionEndless)
        if (auto* map = Section<WidgetEndlessSelectMission>()) map->DragMap(exactDelta);
}

void GUIManager::FreeTouch_Zoom(float sqrDistant) {
    // The wheel reaches here under any dialog: only the bare hangar view zooms.
    if (ShowsHangar(CurrentSection()) && OpenPopups().empty() && HangarView::Zoom) HangarView::Zoom(sqrDistant);
}

void GUIManager::Initialization() {
    // The desktop's settings and key bindings, as stored, from the start.
    DesktopSettings::ApplyAll();
    if (engine::IInput* input = engine::Kernel().input) KeyBindings::Apply(*input);
    // The markers sit at the edges of the interface, so their local positions are its half width
    // and half height. Until this runs, ScreenPostoLocalPos works with the defaults of 640 and
    // 360.
    if (engine::GameObject* r = _UIRoot->RightMarker()) PixRight = r->transform()->LocalPosition().x;
    if (engine::GameObject* u = _UIRoot->TopMarker()) PixUp = u->transform()->LocalPosition().y;
}

void GUIManager::Update() {
    engine::IInput* input = engine::Kernel().input;
    // A screen that captures keys gets them undisturbed: neither back nor submit is handled here
    // while it is open.
    if (input && !ScreenCapturesKeys()) {
        const bool back = input->GetButtonDown("Pause") || (FlightControlsActive == 0 && input->GetKeyDown("pad:b"));
        if (back && FlightControlsActive == 0 && !(BackKeyTaken && BackKeyTaken())) GoBacK();
        // Enter presses the focused button when the keys moved the focus, else the screen's default one.
        // While a text field is typed in, Space is a letter of the text: only Enter submits.
        const bool typing = _UIRoot && _UIRoot->Focused();
        const bool submit = typing ? input->GetKeyDown("return") || input->GetKeyDown("keypad enter")
                                   : input->GetButtonDown("Submit");
        // The focused button is tried first. Confirm returns false when the ring is hidden or
        // nothing is focused, and the press then falls to the default button.
        if (submit && !(Focus && FlightControlsActive == 0 && Focus->Confirm())) DefaultButtonPressed();
    }
    StepGold();
    RefreshLanguage();
}

void GUIManager::RefreshLanguage() {
    // A language chosen, or its tables loaded, after the screens were made.
    const std::uint64_t stamp = GameDic::Lang ? reinterpret_cast<std::uintptr_t>(GameDic::Lang) + GameDic::DyTexts.size() * 7919u : 0;
    if (stamp == langStamp_) return;
    langStamp_ = stamp;
    Localize(_UIRoot ? _UIRoot->gameObject() : nullptr);
}

void GUIManager::Localize(engine::GameObject* tree) {
    if (!tree || !GameDic::Lang) return;
    UILocalizableScene scene(tree);
    GameDic::Localize(scene);
}

// --------------------------------------------------------------- navigation

MenuWidget* GUIManager::SectionWidget(SECTION section) {
    if (Me)
        for (auto& r : Me->SectionStructs)
            if (r.Section == section) return r.SectionWidget;
    return nullptr;
}

MenuWidget* GUIManager::PopupWidget(POPUP popup) {
    if (Me)
        for (auto& r : Me->PopupStructs)
            if (r.Popup == popup) return r.PopupWidget;
    return nullptr;
}

// Makes a section current: closes the sub-section, updates the record, hides the other sections
// and shows the new one. Without a manager the record and the history still change, but no widget
// does.
void GUIManager::GoToSection(SECTION section, const std::string& additionalData) {
    MenuState& m = M();
    // Asking for the section already shown does nothing, even with different data.
    if (m.section != SECTION::None && m.section == section) return;
    GoToSubSection(SUBSECTION::None, "");
    m.section = section;
    // Cleared first, so that a section without a table row does not leave the index on the
    // previous one.
    m.sectionRow = -1;
    m.data = additionalData;
    m.history.push_back(additionalData.empty() ? SectionName(section)
                                               : std::string(SectionName(section)) + ":" + additionalData);
    TarvikDebug::Log(std::string("GoToSection: ") + SectionName(section), DebugMODE::ExtendedDebug);
    if (!Me) return;
    auto& rows = Me->SectionStructs;
    for (auto& r : rows)
        if (r.Section != section && r.SectionWidget) r.SectionWidget->Hide();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Section != section) continue;
        m.sectionRow = int(i);
        // A multiplier of 4 passes 0.25 to Show; a multiplier of 0 or less passes 0 and avoids the
        // division.
        if (MenuWidget* w = rows[i].SectionWidget)
            w->Show(w->AnimationTimeMultiplyer > 0 ? 1.f / w->AnimationTimeMultiplyer : 0.f, additionalData);
    }
}

// Hides all sub-sections, then shows the one asked for if it has a row. GoToSection passes None to
// close whatever is open. The record is reset first, so an unknown sub-section ends up as None.
void GUIManager::GoToSubSection(SUBSECTION subSection, const std::string& serializedData) {
    MenuState& m = M();
    // Read before the reset below: Show gets a time above 0 only when one sub-section replaces
    // another.
    const bool hadOne = m.subSectionRow >= 0;
    m.subSection = SUBSECTION::None;
    m.subSectionRow = -1;
    if (!Me) return;
    auto& rows = Me->SubSectionStructs;
    for (auto& r : rows)
        if (r.SubSectionWidget) r.SubSectionWidget->Hide();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].SubSection != subSection) continue;
        m.subSection = subSection;
        m.subSectionRow = int(i);
        if (MenuWidget* w = rows[i].SubSectionWidget)
            w->Show(hadOne && w->AnimationTimeMultiplyer > 0 ? 1.f / w->AnimationTimeMultiplyer : 0.f, serializedData);
    }
}

void GUIManager::ShowPopupMessage(POPUP popupMessage, const std::string& serializedData) {
    std::string data = serializedData;
    // Consent gate: a player of the World region who has not answered the
    // privacy question sees it before the wheel.
    if (popupMessage == POPUP::SpinWheel && GameDic::Store && GameDic::Store->Region == MarketRegion::World &&
        TarvikAnalytics::GetTagInt("gdpr_consent", -1) == -1) {
        popupMessage = POPUP::PrivacyPolicy;
        // The privacy popup is told which popup it stands in for. The record and the history then
        // name the privacy popup, not the wheel.
        data = "spinWheel";
    }
    MenuState& m = M();
    m.popup = popupMessage;
    m.history.push_back(std::string("popup:") + PopupName(popupMessage) + (data.empty() ? "" : ":" + data));
    TarvikDebug::Log(std::string("ShowPopupMessage: ") + PopupName(popupMessage), DebugMODE::ExtendedDebug);
    if (!Me) return;
    auto& rows = Me->PopupStructs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Popup != popupMessage || !rows[i].PopupWidget) continue;
        m.popupRow = int(i);
        // Popups share one depth: the one opened last goes over one already open
        // (a locked card's "fighter needed" over the operations), whatever their rows' order.
        rows[i].PopupWidget->transform()->SetAsLastSibling();
        rows[i].PopupWidget->gameObject()->SetActive(true);
        rows[i].PopupWidget->Show(0, data);
    }
}

// Hides the widget but leaves the record alone. GoBack and DefaultButtonPressed therefore check
// that the recorded popup is still active before they use it.
void GUIManager::HidePopup(POPUP popup) {
    if (!Me) return;
    for (auto& r : Me->PopupStructs)
        if (r.Popup == popup && r.PopupWidget) r.PopupWidget->Hide();
}

void GUIManager::GoBacK() {
    if (Me) Me->GoBack();
}

// Offers the back key to one layer at a time, from the top: an ad, an open dialog, the recorded
// popup if still active, and last the section. The first that applies takes the key, so a single
// press does not close a popup and leave its section too.
void GUIManager::GoBack() {
    MenuState& m = M();
    // An ad on screen (or on its way) takes the back key: it ends by its own buttons.
    if (AdOnScreen()) return;
    // An open desktop dialog takes the back key: a cancelable one closes.
    if (AlertScreen && AlertScreen->IsOpen()) {
        // A dialog that cannot be cancelled stays open but still uses up the key.
        if (AlertScreen->Current()->cancelable) AlertScreen->Answer(1);
        return;
    }
    // Kept because the steps below may change the section, and the last line needs the one the key
    // was pressed in.
    const SECTION remembered = m.section;
    PopupStruct* popup = m.popupRow >= 0 && m.popupRow < int(PopupStructs.size()) ? &PopupStructs[m.popupRow] : nullptr;
    if (popup && popup->PopupWidget && popup->PopupWidget->gameObject()->ActiveInHierarchy()) {
        const POPUP value = popup->Popup, back = popup->BackPopup;
        MenuWidget* widget = popup->PopupWidget;
        widget->Hide();
        widget->Back();
        // With no popup to return to, others still open are shown again, which makes the record
        // point at them; with several, the last row wins. The closing popup is left out in case
        // its widget is still active after Hide.
        if (back == POPUP::None) {
            for (auto& r : PopupStructs)
                if (r.PopupWidget && r.PopupWidget != widget && r.Popup != value &&
                    r.PopupWidget->gameObject()->ActiveInHierarchy())
                    ShowPopupMessage(r.Popup, "");
        } else {
            ShowPopupMessage(back, "");
        }
    } else {
        SectionStruct* row =
            m.sectionRow >= 0 && m.sectionRow < int(SectionStructs.size()) ? &SectionStructs[m.sectionRow] : nullptr;
        // The section may use the key for a step of its own, and then nothing else in this method
        // runs.
        if (row && row->SectionWidget && row->SectionWidget->ConsumeBack()) return;
        if (row && row->SectionWidget) row->SectionWidget->Back();
        // In a mission the key opens the pause menu when the operation is an offline one;
        // otherwise it does nothing more here. Home has nowhere to go back to, so it asks about
        // leaving the game.
        if (m.section == SECTION::Strike) {
            if (IsOfflineOperation && IsOfflineOperation()) ShowPopupMessage(POPUP::PauseMenu, "");
        } else if (m.section == SECTION::Home) {
            ShowPopupMessage(POPUP::Exit, "");
        } else if (row && row->BackSection != SECTION::None) {
            GoToSection(row->BackSection, "");
        }
    }
    if (remembered == SECTION::SelectMissionEndless && DeselectEndlessMissions) DeselectEndlessMissions();
}

// True when the current section or any open popup wants the keys for itself. Both are checked for
// being active, since the record may name a screen that is already hidden.
bool GUIManager::ScreenCapturesKeys() const {
    const MenuState& m = M();
    if (m.sectionRow >= 0 && m.sectionRow < int(SectionStructs.size())) {
        const MenuWidget* w = SectionStructs[m.sectionRow].SectionWidget;
        if (w && w->gameObject()->ActiveInHierarchy() && w->CapturesKeys()) return true;
    }
    for (const auto& r : PopupStructs)
        if (r.PopupWidget && r.PopupWidget->gameObject()->ActiveInHierarchy() && r.PopupWidget->CapturesKeys())
            return true;
    return false;
}

// Follows the same order as GoBack: an ad blocks the key, and an open dialog takes it even when it
// has no default button, so the press does not reach the popup beneath.
void GUIManager::DefaultButtonPressed() {
    if (!Me || AdOnScreen()) return;
    if (Me->AlertScreen && Me->AlertScreen->IsOpen()) {
        if (Me->AlertScreen->btnDefault) Me->AlertScreen->btnDefault->Press();
        return;
    }
    MenuState& m = M();
    if (m.popupRow < 0 || m.popupRow >= int(Me->PopupStructs.size())) return;
    MenuWidget* w = Me->PopupStructs[m.popupRow].PopupWidget;
    if (w && w->gameObject()->ActiveInHierarchy() && w->btnDefault) w->btnDefault->Press();
}

SECTION GUIManager::CurrentSection() { return M().section; }
SUBSECTION GUIManager::CurrentSubSection() { return M().subSection; }
POPUP GUIManager::CurrentPopup() { return M().popup; }
const std::string& GUIManager::CurrentSectionData() { return M().data; }
const std::vector<std::string>& GUIManager::History() { return M().history; }

// Reads the widgets themselves rather than the record, so a hidden popup drops out at once. The
// order is that of the table rows, not that of opening.
std::vector<POPUP> GUIManager::OpenPopups() {
    std::vector<POPUP> out;
    if (Me)
        for (auto& r : Me->PopupStructs)
            if (r.PopupWidget && r.PopupWidget->gameObject()->ActiveInHierarchy()) out.push_back(r.Popup);
    return out;
}

// ------------------------------------------------------------ shared pieces

void GUIManager::ShowToast(const std::string& content, float duration) {
    if (!Me || !Me->ToastScreen) {
        engine::Log::Info("Toast: " + content);
        return;
    }
    WidgetToast* toast = Me->ToastScreen;
    // One toast at a time: a request while one is visible is dropped.
    if (toast->gameObject()->ActiveSelf()) return;
    // Durations of 0.1 s or less become 0.5 s, which also rules out a division by zero below. A
    // duration of 2 s gives a multiplier of 0.5.
    const float d = duration > 0.1f ? duration : 0.5f;
    toast->AnimationTimeMultiplyer = 1.f / d;
    toast->Show(0, content);
}

void GUIManager::ShowNotEnoughGold(int /*requiredGold*/) {
    // The wheel needs both a rewarded ad ready and a high enough draw. With GoldShopPossibility at
    // 0.3, a draw of 0.5 opens the wheel and one of 0.2 leads to the toast.
    if (RewardedAdReady && RewardedAdReady() && engine::SharedRandom().Value() >= CommonDB::GoldShopPossibility) {
        ShowPopupMessage(POPUP::SpinWheel, "");
        return;
    }
    // Where the wheel would not open, the player still learns why nothing happened.
    ShowToast(GameDic::tr(Dic::not_enough_gold), 2.f);
}

void GUIManager::ShowNoConnection() {
    if (Me && Me->NoConnection) Me->NoConnection->Show();
}

void GUIManager::SetSplashBar(float v) {
    // Recorded before the widget is looked for, so SplashBar returns the latest value even when
    // there is no splash screen. The load bar below works the same way.
    M().splashBar = v;
    if (Me && Me->SplashScreen) Me->SplashScreen->SetPercent(v);
}
float GUIManager::SplashBar() { return M().splashBar; }
void GUIManager::SetLoadBar(float v) {
    M().loadBar = v;
    if (Me && Me->LoadMissionScreen) Me->LoadMissionScreen->SetPercent(v);
}
float GUIManager::LoadBar() { return M().loadBar; }

// ---------------------------------------------------------- text utilities

std::string GUIManager::LangFix(const std::string& s) { return MenuText::LangFix(s); }
std::string GUIManager::Unmark(const std::string& s) { return MenuText::Unmark(s); }
std::string GUIManager::ReplaceAt(const std::string& s, std::size_t i, char c) { return MenuText::ReplaceAt(s, i, c); }
std::string GUIManager::TimeToString(long long t, const std::string& z) { return MenuText::TimeToString(t, z); }
std::string GUIManager::TimeToStringEn(long long t, const std::string& z) { return MenuText::TimeToStringEn(t, z); }

engine::Vec3 GUIManager::ScreenPostoLocalPos(engine::Vec2 p) const {
    bool outside = false;
    return ScreenPostoLocalPos(p, outside);
}

// Converts screen pixels to interface units with the origin in the centre. On a 1280 by 720 screen
// with the default half sizes, x = 960 gives (1.5 - 1) * 640 = 320 and y = 360 gives 0. Points
// beyond the edges are not clamped but reported through OutSide; a point exactly on an edge counts
// as inside.
engine::Vec3 GUIManager::ScreenPostoLocalPos(engine::Vec2 p, bool& OutSide) const {
    const engine::Vec2 screen = _UIRoot ? _UIRoot->ScreenSize() : engine::Vec2(1280, 720);
    const float x = (2 * p.x / screen.x - 1) * PixRight, y = (2 * p.y / screen.y - 1) * PixUp;
    OutSide = x < -PixRight || x > PixRight || y < -PixUp || y > PixUp;
    return {x, y, 0};
}
