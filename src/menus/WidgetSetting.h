#pragma once
// The profile and settings screen (section Profile): four tabs (profile,
// settings, avatar, save/restore), exactly one container visible; sound and
// music switches, graphics quality 0-2, the control method and stick
// sensitivity, all stored when the screen hides; the language, switched at once.
#include "menus/MenuWidget.h"

class WidgetSetting : public MenuWidget {
public:
    enum class Tab { Profile, Setting, Avatar, SaveRestore };
    Tab Current = Tab::Profile;

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void Back() override;
    void ShowTab(Tab tab);
    void ToggleSound();
    void ToggleMusic();
    void CycleGraphics();
    void SetInputMethod(int method);
    void ToggleInvert();
    // Persian and English in turn, applied at once and kept for the next start.
    void SwitchLanguage();
};
