#pragma once
// The fighter-bought celebration (section BuyFighter, data: the fighter id):
// the name fades in, then the continue button is enabled.
#include "menus/MenuWidget.h"

class WidgetBuyFighter : public MenuWidget {
public:
    void SetData(const std::string& serializedData) override;
    void Update() override;

private:
    double shownAt_ = 0;
};
