#pragma once
// The privacy consent (popup PrivacyPolicy; data "spinWheel" when it stands
// in front of the wheel): two pages, accept or decline stored as
// "gdpr_consent", and the wheel opened after either answer on that path.
#include "menus/MenuWidget.h"

class WidgetPrivacyPolicy : public MenuWidget {
public:
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void btnMoreInfo_Clicked();
    void btnBack_Clicked();
    void Answer(bool accepted);
    bool Mirrored() const { return mirrored_; }

private:
    // Right to left, Accept stands at the right, where reading begins.
    void Mirror();
    bool mirrored_ = false;
};
