#include "menus/WidgetToast.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"

WidgetToast::WidgetToast() {
    // Fades in over the first fifth of the duration, stays, fades out over the last fifth.
    ShowCurve = engine::Curve({{0, 0, 0, 5}, {0.2f, 1, 5, 0}});
    HideCurve = engine::Curve({{0, 0, 0, 0}, {0.8f, 0, 0, 5}, {1, 1, 5, 0}});
}

void WidgetToast::Show(float delay, const std::string& serializedData) {
    MenuWidget::Show(delay, serializedData);
    text_ = serializedData;
    if (auto* label = engine::FindWidget<engine::Label>(gameObject(), "lblToast")) label->SetText(serializedData);
    Hide();
}

void WidgetToast::ApplyShowPercent() {
    if (auto* c = engine::FindWidget<engine::Widget>(gameObject(), "Center Container")) c->alpha = ShowPercent;
}
