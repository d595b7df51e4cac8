#pragma once
// The menu manager. Every screen outside the flight is a MenuWidget; full
// screens are sections (exactly one current), dialogs are popups drawn over
// it (the last one shown is current). Callers navigate by value and never hold
// a widget to open it:
//
//   GUIManager::GoToSection(SECTION::LoadScene, "1#3");
//   GUIManager::ShowPopupMessage(POPUP::BuyAmmo, "7");
//   GUIManager::GoBacK();  // the back key (input button "Pause")
//
// The tables of sections and popups are data (ui/menus.json): each row names
// its value, a layout file under ui/layouts and the row it goes back to. A
// layout's root object carries the screen's MenuWidget class (registered by
// name in RegisterMenuComponents); a row's "widget" names a class registered
// by a higher layer instead (the mission's screens), which replaces the
// layout's plain MenuWidget. A row without a layout gets an empty screen, so
// every value is navigable before its screen is built.
//
// The manager owns the interface root (a child object "UIRoot", drawn over
// the 3D view), the toast, the desktop's modal dialog, the no-connection
// indicator and the top bar's player information.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"
#include "menus/MenuTypes.h"
#include "menus/MenuWidget.h"

namespace engine {
class UIRoot;
class RenderWorld;
class GameObject;
}  // namespace engine
class WidgetToast;
class WidgetSplashScreen;
class WidgetLoadScene;
class WidgetAlert;
class GUINoConnection;
class GUIFreeTouch;
class GUIFocus;

struct SectionStruct {
    std::string Name;
    SECTION Section = SECTION::None;
    MenuWidget* SectionWidget = nullptr;
    SECTION BackSection = SECTION::None;
};
struct SubSectionStruct {
    std::string Name;
    SUBSECTION SubSection = SUBSECTION::None;
    MenuWidget* SubSectionWidget = nullptr;
};
struct PopupStruct {
    std::string Name;
    POPUP Popup = POPUP::None;
    MenuWidget* PopupWidget = nullptr;
    POPUP BackPopup = POPUP::None;
};

class GUIManager : public engine::Behaviour {
public:
    static GUIManager* Me;
    // The world whose 2D overlay the menus draw into (set before the "GUI"
    // scene is built; null: the menus exist but draw nothing).
    static engine::RenderWorld* RenderTarget;
    // Where the tables come from (default: the assets' ui/menus.json).
    static std::string TablesFile;

    // ---- scene data ----
    engine::UIRoot* _UIRoot = nullptr;
    std::vector<SectionStruct> SectionStructs;
    std::vector<SubSectionStruct> SubSectionStructs;
    std::vector<PopupStruct> PopupStructs;
    MenuWidget* TopWidget = nullptr;
    WidgetToast* ToastScreen = nullptr;
    WidgetSplashScreen* SplashScreen = nullptr;
    WidgetLoadScene* LoadMissionScreen = nullptr;
    WidgetAlert* AlertScreen = nullptr;
    GUINoConnection* NoConnection = nullptr;
    // The drag surface under every screen (hangar orbit, map panning).
    GUIFreeTouch* FreeTouch = nullptr;
    // Keyboard and controller focus over the screen on top.
    GUIFocus* Focus = nullptr;
    float GoldAmount = -1;
    // The splash opens on the first frame unless a screen is chosen by then; a
    // mission started without the start-up (no stages to show) turns it off, so
    // it never flashes before the mission's intro.
    bool SplashOnStart = true;
    float maxTabletScaleCorrection = 0.75f;

    static float PixUp, PixRight;
    static bool isTablet;
    static float tabletScaleCorrection;

    void OnCreate() override;
    void OnFirstRun() override;
    void Update() override;
    void OnDestroy() override;

    // ---- navigation ----
    static void GoToSection(SECTION section, const std::string& additionalData = "");
    static void GoToSubSection(SUBSECTION subSection, const std::string& serializedData = "");
    static void ShowPopupMessage(POPUP popupMessage, const std::string& serializedData = "");
    // Closes a popup without going back (its widget hides).
    static void HidePopup(POPUP popup);
    static void GoBacK();
    static void DefaultButtonPressed();
    void GoBack();

    static SECTION CurrentSection();
    static SUBSECTION CurrentSubSection();
    // The last popup opened (it stays current after it closed); None before any.
    static POPUP CurrentPopup();
    static const std::string& CurrentSectionData();
    // Popups whose widgets are open (active), in table order.
    static std::vector<POPUP> OpenPopups();
    // Sections opened in this run, oldest first ("Name" or "Name:data"), and
    // popups as "popup:Name[:data]" (the run report and tests read it).
    static const std::vector<std::string>& History();

    // The first widget of class T in the table, or null.
    template <class T>
    static T* Section() {
        if (Me)
            for (auto& r : Me->SectionStructs)
                if (auto* w = dynamic_cast<T*>(r.SectionWidget)) return w;
        return nullptr;
    }
    template <class T>
    static T* Popup() {
        if (Me)
            for (auto& r : Me->PopupStructs)
                if (auto* w = dynamic_cast<T*>(r.PopupWidget)) return w;
        return nullptr;
    }
    template <class T>
    static T* SubSection() {
        if (Me)
            for (auto& r : Me->SubSectionStructs)
                if (auto* w = dynamic_cast<T*>(r.SubSectionWidget)) return w;
        return nullptr;
    }
    // The widget of a value's first row (null: no row).
    static MenuWidget* SectionWidget(SECTION section);
    static MenuWidget* PopupWidget(POPUP popup);

    // ---- shared pieces ----
    static void ShowToast(const std::string& content, float duration = 2.f);
    static void ShowNotEnoughGold(int requiredGold);
    static void ShowNoConnection();
    // The splash screen's and the load screen's bars (kept also without screens).
    static void SetSplashBar(float value);
    static float SplashBar();
    static void SetLoadBar(float value);
    static float LoadBar();

    // ---- top bar and profile values ----
    static void FillPlayerInfo() { FillInitInfo(); }
    static void FillInitInfo();
    static void UpdatePlayerAvatar();
    static void UpdatePlayerNameGUI();
    static void UpdateGUIXP(bool showEffect);
    static void UpdateGUITrophy(bool showEffect);
    static void UpdateGUIGold();
    static void SetTopBarActive(bool active);

    // ---- text utilities ----
    static std::string LangFix(const std::string& str);
    static std::string Unmark(const std::string& str);
    static std::string ReplaceAt(const std::string& input, std::size_t index, char newChar);
    static std::string TimeToString(long long t, const std::string& zeroString);
    static std::string TimeToStringEn(long long t, const std::string& zeroString);

    // ---- gestures of the free-touch surface ----
    void FreeTouch_Tap(engine::Vec2 screenPos);
    void FreeTouch_BeginMove() {}
    void FreeTouch_EndMove() {}
    void FreeTouch_Move(engine::Vec2 smoothAxis, engine::Vec2 exactDelta, engine::Vec2 screenPos);
    // Pinch and wheel turn the hangar's view closer or farther.
    void FreeTouch_Zoom(float sqrDistant);

    // ---- screen positions ----
    engine::Vec3 ScreenPostoLocalPos(engine::Vec2 screenPos) const;
    engine::Vec3 ScreenPostoLocalPos(engine::Vec2 screenPos, bool& OutSide) const;

    // ---- hooks for the systems built on the menus ----
    // True when the current mission is an offline operation (Back in Strike pauses).
    static std::function<bool()> IsOfflineOperation;
    // A segmented rewarded ad is loaded (the not-enough-gold rule).
    static std::function<bool()> RewardedAdReady;
    // Deselects the endless map's mission icons (after Back on that section).
    static std::function<void()> DeselectEndlessMissions;
    // True while an in-flight message takes the back key.
    static std::function<bool()> BackKeyTaken;
    // Flight controls that are active now. While there is one, the back key
    // ("Pause") is theirs: they go back through GoBacK, and the menus do not
    // act on the same press a second time.
    static int FlightControlsActive;

    // True while the screen on top keeps the keyboard to itself (a key being rebound).
    bool ScreenCapturesKeys() const;

    // Applies the current language to a part of the interface (layouts loaded later).
    static void Localize(engine::GameObject* tree);

private:
    void BuildTables();
    void BuildFreeTouch();
    MenuWidget* LoadScreen(const std::string& layout, const std::string& name, const std::string& widgetClass);
    MenuWidget* ReplaceWidget(MenuWidget* layoutWidget, const std::string& widgetClass);
    void Initialization();
    void InstallHooks();
    void StepGold();
    void RefreshLanguage();
    std::uint64_t langStamp_ = 0;
};
