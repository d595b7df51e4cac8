/*
 * Fills the component registry with the menu widgets, so a layout can name a type as text and set
 * its fields by key. Everything is registered in one pass behind a static flag. Widgets built on
 * MenuWidget go through RegisterMenuWidget, which binds four shared fields first; the other
 * components go straight to the registry with only the fields listed beside them. Both calls
 * return the type object, so further fields chain onto it. The pass has to run before a layout
 * that uses these types is built.
 */
#include "menus/MenuComponents.h"

#include "menus/GUIBackButton.h"
#include "menus/WidgetOnlineSearch.h"
#include "menus/GUINoConnection.h"
#include "menus/GUIPopupButton.h"
#include "menus/GUISectionButton.h"
#include "menus/GUITop.h"
#include "menus/GUITypeWrite.h"
#include "menus/GUIWaiting.h"
#include "menus/GUIWorlMapBack.h"
#include "menus/ScreenCorrectors.h"
#include "menus/WidgetADOverlay.h"
#include "menus/WidgetAlert.h"
#include "menus/WidgetBuyAmmo.h"
#include "menus/WidgetBuyFighter.h"
#include "menus/WidgetCareerSelectMission.h"
#include "menus/WidgetChangeName.h"
#include "menus/WidgetDailyReward.h"
#include "menus/WidgetEndlessInfo.h"
#include "menus/WidgetEndlessSelectMission.h"
#include "menus/WidgetFighterNeeded.h"
#include "menus/WidgetFillEnergy.h"
#include "menus/WidgetHome.h"
#include "menus/WidgetLoadScene.h"
#include "menus/WidgetMissilesShowcase.h"
#include "menus/WidgetOperations.h"
#include "menus/WidgetPrivacyPolicy.h"
#include "menus/WidgetRankUp.h"
#include "menus/WidgetGiftCode.h"
#include "menus/WidgetInviteCode.h"
#include "menus/WidgetOurGames.h"
#include "menus/WidgetRanking.h"
#include "menus/WidgetRateUs.h"
#include "menus/WidgetRecommended.h"
#include "menus/WidgetSetting.h"
#include "menus/WidgetSplashScreen.h"
#include "menus/WidgetToast.h"
#include "menus/WidgetUnlockSooner.h"
#include "menus/WidgetWheelOfFortune.h"

void RegisterMenuComponents() {
    // A plain bool set before the first registration, so a repeated or nested call returns at
    // once. It does not synchronise threads, so the calls must not run at the same time.
    static bool done = false;
    if (done) return;
    done = true;
    using engine::ComponentRegistry;
    // The base class is registered under its own name too, so a layout can use it with just the
    // shared animation, curve and default button fields.
    RegisterMenuWidget<MenuWidget>("MenuWidget");
    RegisterMenuWidget<WidgetToast>("WidgetToast");
    RegisterMenuWidget<WidgetLoadScene>("WidgetLoadScene");
    // The shared fields are already bound when this chain starts; FadeStart and FadeSpeed are
    // added to them.
    RegisterMenuWidget<WidgetSplashScreen>("WidgetSplashScreen")
        .Field("FadeStart", &WidgetSplashScreen::FadeStart)
        .Field("FadeSpeed", &WidgetSplashScreen::FadeSpeed);
    RegisterMenuWidget<WidgetAlert>("WidgetAlert");
    // Registered directly, so the four shared MenuWidget fields are not bound for this type.
    ComponentRegistry::Register<WidgetADOverlay>("WidgetADOverlay");
    // No include above is named after WidgetExit; its declaration arrives through one of the other
    // headers.
    RegisterMenuWidget<WidgetExit>("WidgetExit");
    // Despite its GUI prefix this takes the menu widget route, which compiles only for MenuWidget
    // itself or a class derived from it.
    RegisterMenuWidget<GUITop>("GUITop");
    RegisterMenuWidget<WidgetHome>("WidgetHome");
    RegisterMenuWidget<WidgetOperations>("WidgetOperations");
    RegisterMenuWidget<WidgetFighterNeeded>("WidgetFighterNeeded");
    RegisterMenuWidget<WidgetCareerSelectMission>("WidgetCareerSelectMission")
        .Field("ItemDistant", &WidgetCareerSelectMission::ItemDistant)
        .Field("DownDistant", &WidgetCareerSelectMission::DownDistant);
    RegisterMenuWidget<WidgetEndlessSelectMission>("WidgetEndlessSelectMission");
    RegisterMenuWidget<WidgetEndlessInfo>("WidgetEndlessInfo");
    RegisterMenuWidget<WidgetMissilesShowcase>("WidgetMissilesShowcase");
    RegisterMenuWidget<WidgetBuyAmmo>("WidgetBuyAmmo");
    RegisterMenuWidget<WidgetFillEnergy>("WidgetFillEnergy");
    RegisterMenuWidget<WidgetDailyReward>("WidgetDailyReward");
    RegisterMenuWidget<WidgetWheelOfFortune>("WidgetWheelOfFortune");
    RegisterMenuWidget<WidgetPrivacyPolicy>("WidgetPrivacyPolicy");
    RegisterMenuWidget<WidgetRankUp>("WidgetRankUp");
    RegisterMenuWidget<WidgetUnlockSooner>("WidgetUnlockSooner");
    RegisterMenuWidget<WidgetBuyFighter>("WidgetBuyFighter");
    RegisterMenuWidget<WidgetSetting>("WidgetSetting")
        .Field("Collumn", &WidgetSetting::Collumn)
        .Field("SmallAvatarDist", &WidgetSetting::SmallAvatarDist);
    RegisterMenuWidget<WidgetRateUs>("WidgetRateUs");
    RegisterMenuWidget<WidgetOnlineSearch>("WidgetOnlineSearch");
    RegisterMenuWidget<WidgetOurGames>("WidgetOurGames");
    RegisterMenuWidget<WidgetRecommended>("WidgetRecommended");
    RegisterMenuWidget<WidgetChangeName>("WidgetChangeName");
    RegisterMenuWidget<WidgetGiftCode>("WidgetGiftCode");
    RegisterMenuWidget<WidgetInviteCode>("WidgetInviteCode");
    RegisterMenuWidget<WidgetRanking>("WidgetRanking")
        .Field("TopPlayerCnt", &WidgetRanking::TopPlayerCnt)
        .Field("TopWaveCnt", &WidgetRanking::TopWaveCnt)
        .Field("ItemDistant", &WidgetRanking::ItemDistant)
        .Field("RequestTimeOut", &WidgetRanking::RequestTimeOut);
    // From here to the end the types are plain components without the shared fields, so a key they
    // need must be bound explicitly.
    ComponentRegistry::Register<GUINoConnection>("GUINoConnection")
        .Field("MaxEnabledTime", &GUINoConnection::MaxEnabledTime)
        .Field("Interval", &GUINoConnection::Interval);
    ComponentRegistry::Register<GUIWorlMapBack>("GUIWorlMapBack").Field("Speed", &GUIWorlMapBack::Speed);
    ComponentRegistry::Register<GUIWaiting>("GUIWaiting")
        .Field("IntervalTime", &GUIWaiting::IntervalTime)
        .Field("RotAmount", &GUIWaiting::RotAmount)
        .Field("Rotating", &GUIWaiting::Rotating);
    // Key and member differ here: a layout writes CorrespondingSection and the value lands in
    // SectionName. The member can be renamed freely, the key only together with the layouts.
    ComponentRegistry::Register<GUISectionButton>("GUISectionButton")
        .Field("CorrespondingSection", &GUISectionButton::SectionName)
        .Field("Data", &GUISectionButton::Data)
        .Field("BackFirst", &GUISectionButton::BackFirst);
    // The same split as in the section button: CorrespondingPopup in the layout fills PopupName.
    ComponentRegistry::Register<GUIPopupButton>("GUIPopupButton")
        .Field("CorrespondingPopup", &GUIPopupButton::PopupName)
        .Field("Data", &GUIPopupButton::Data)
        .Field("BackFirst", &GUIPopupButton::BackFirst);
    ComponentRegistry::Register<GUIBackButton>("GUIBackButton");
    ComponentRegistry::Register<GUITypeWrite>("GUITypeWrite").Field("Delay", &GUITypeWrite::Delay);
    ComponentRegistry::Register<TabletCorrector>("TabletCorrector");
    // This key starts in lower case, unlike the others bound in this function.
    ComponentRegistry::Register<NotchCorrector>("NotchCorrector").Field("orientation", &NotchCorrector::orientation);
}
