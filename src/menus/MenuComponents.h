#pragma once
// Registers the menu framework's components by class name, so layout files
// can carry them ({ "type": "WidgetLoadScene", "fields": { ... } }). Later
// screens register theirs the same way, with the MenuWidget fields:
//   RegisterMenuWidget<WidgetHome>("WidgetHome").Field("myField", &WidgetHome::myField);
#include "engine/scene/ComponentRegistry.h"
#include "menus/MenuWidget.h"

template <class W>
engine::ComponentType<W> RegisterMenuWidget(std::string name) {
    auto t = engine::ComponentRegistry::Register<W>(std::move(name));
    t.Field("AnimationTimeMultiplyer", static_cast<float W::*>(&MenuWidget::AnimationTimeMultiplyer));
    t.Field("ShowCurve", static_cast<std::string W::*>(&MenuWidget::ShowCurveText));
    t.Field("HideCurve", static_cast<std::string W::*>(&MenuWidget::HideCurveText));
    t.Field("btnDefault", static_cast<std::string W::*>(&MenuWidget::DefaultButtonName));
    return t;
}

// Once per process; later calls do nothing.
void RegisterMenuComponents();
