#pragma once
// The fighter-needed dialog (popup FighterNeeded, data: the fighter's id).
#include "menus/MenuWidget.h"

class WidgetFighterNeeded : public MenuWidget {
public:
    void SetData(const std::string& serializedData) override;
};
