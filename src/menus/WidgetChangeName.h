#pragma once
// The name change (popup ChangeName): OK is enabled while the cleaned name
// has 1 to 20 characters; the cleaned name is what is stored.
#include "menus/MenuWidget.h"

class WidgetChangeName : public MenuWidget {
public:
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void OnTyped(const std::string& text);
    void btnOK_Clicked();
};
