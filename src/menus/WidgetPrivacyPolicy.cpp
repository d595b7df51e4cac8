/*
 * Runs a two-page consent dialog. Each showing starts on page one with the buttons in reading
 * order; either answer is stored as the tag gdpr_consent, closes the popup and, if the popup's
 * data asked for it, goes on to the wheel.
 */
#include "menus/WidgetPrivacyPolicy.h"

#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "services/TarvikAnalytics.h"

using namespace MenuParts;

void WidgetPrivacyPolicy::OnCreate() {
    engine::GameObject* go = gameObject();
    Bind<WidgetPrivacyPolicy>(this, go, "btnMoreInfo", [](WidgetPrivacyPolicy& w) { w.btnMoreInfo_Clicked(); });
    Bind<WidgetPrivacyPolicy>(this, go, "btnBack", [](WidgetPrivacyPolicy& w) { w.btnBack_Clicked(); });
    Bind<WidgetPrivacyPolicy>(this, go, "btnAccept", [](WidgetPrivacyPolicy& w) { w.Answer(true); });
    Bind<WidgetPrivacyPolicy>(this, go, "btnDecline", [](WidgetPrivacyPolicy& w) { w.Answer(false); });
}

void WidgetPrivacyPolicy::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    Mirror();
    // Borrowed as a reset: the last showing may have ended on page two.
    btnBack_Clicked();
}

void WidgetPrivacyPolicy::Mirror() {
    // The swap is made only when the reading direction has changed; repeating it on each showing
    // would put the buttons back in the wrong order.
    if (ReadingDirectionChanged(mirrored_)) MirrorParts(gameObject(), {"btnAccept", "btnDecline"});
}

void WidgetPrivacyPolicy::btnMoreInfo_Clicked() {
    SetActive(gameObject(), "objPage1", false);
    SetActive(gameObject(), "objPage2", true);
}

void WidgetPrivacyPolicy::btnBack_Clicked() {
    SetActive(gameObject(), "objPage1", true);
    SetActive(gameObject(), "objPage2", false);
}

void WidgetPrivacyPolicy::Answer(bool accepted) {
    // Read before the popup is hidden, so the choice does not depend on its data outliving the
    // close.
    const bool toWheel = Field(0) == "spinWheel";
    TarvikAnalytics::SetTag("gdpr_consent", accepted ? 1 : 0);
    GUIManager::HidePopup(POPUP::PrivacyPolicy);
    if (toWheel) GUIManager::ShowPopupMessage(POPUP::SpinWheel);
}
