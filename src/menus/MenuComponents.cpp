#include "menus/MenuComponents.h"

#include "menus/GUIBackButton.h"
#include "menus/GUINoConnection.h"
#include "menus/GUIPopupButton.h"
#include "menus/GUISectionButton.h"
#include "menus/GUITypeWrite.h"
#include "menus/GUIWaiting.h"
#include "menus/ScreenCorrectors.h"
#include "menus/WidgetAlert.h"
#include "menus/WidgetLoadScene.h"
#include "menus/WidgetSplashScreen.h"
#include "menus/WidgetToast.h"

void RegisterMenuComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    using engine::ComponentRegistry;
    RegisterMenuWidget<MenuWidget>("MenuWidget");
    RegisterMenuWidget<WidgetToast>("WidgetToast");
    RegisterMenuWidget<WidgetLoadScene>("WidgetLoadScene");
    RegisterMenuWidget<WidgetSplashScreen>("WidgetSplashScreen")
        .Field("FadeStart", &WidgetSplashScreen::FadeStart)
        .Field("FadeSpeed", &WidgetSplashScreen::FadeSpeed);
    RegisterMenuWidget<WidgetAlert>("WidgetAlert");
    RegisterMenuWidget<WidgetExit>("WidgetExit");
    ComponentRegistry::Register<GUINoConnection>("GUINoConnection")
        .Field("MaxEnabledTime", &GUINoConnection::MaxEnabledTime)
        .Field("Interval", &GUINoConnection::Interval);
    ComponentRegistry::Register<GUIWaiting>("GUIWaiting")
        .Field("IntervalTime", &GUIWaiting::IntervalTime)
        .Field("RotAmount", &GUIWaiting::RotAmount)
        .Field("Rotating", &GUIWaiting::Rotating);
    ComponentRegistry::Register<GUISectionButton>("GUISectionButton")
        .Field("CorrespondingSection", &GUISectionButton::SectionName)
        .Field("Data", &GUISectionButton::Data)
        .Field("BackFirst", &GUISectionButton::BackFirst);
    ComponentRegistry::Register<GUIPopupButton>("GUIPopupButton")
        .Field("CorrespondingPopup", &GUIPopupButton::PopupName)
        .Field("Data", &GUIPopupButton::Data)
        .Field("BackFirst", &GUIPopupButton::BackFirst);
    ComponentRegistry::Register<GUIBackButton>("GUIBackButton");
    ComponentRegistry::Register<GUITypeWrite>("GUITypeWrite").Field("Delay", &GUITypeWrite::Delay);
    ComponentRegistry::Register<TabletCorrector>("TabletCorrector");
    ComponentRegistry::Register<NotchCorrector>("NotchCorrector").Field("orientation", &NotchCorrector::orientation);
}
