#pragma once
// The profile and settings screen (section Profile): four tabs (profile,
// settings, avatar, save/restore), exactly one container visible; sound and
// music switches, graphics quality 0-2, the control method and stick
// sensitivity, all stored when the screen hides; the language, switched at once.
// The avatar tab holds one small avatar per picture; the save/restore tab
// takes a typed restore code and asks before the restore replaces the progress.
#include <vector>

#include "engine/base/MathTypes.h"
#include "menus/MenuWidget.h"

class WidgetSetting : public MenuWidget {
public:
    enum class Tab { Profile, Setting, Avatar, SaveRestore };
    Tab Current = Tab::Profile;
    int Collumn = 4;                             // small avatars per row
    engine::Vec2 SmallAvatarDist{180.f, 160.f};  // their spacing
    std::vector<engine::GameObject*> SmallAvatars;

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
    // The player's analytics consent ("gdpr_consent"), given or withdrawn.
    void ToggleConsent();
    // Persian and English in turn, applied at once and kept for the next start.
    void SwitchLanguage();
    void btnChangeAvatar_Clicked(int newAvatarIdx);
    // Makes the small avatars the database counts (once they are known).
    void BuildAvatars();
    // Checks the typed code, then asks; the restore itself runs on Yes.
    void btnManualRecovery_Clicked();
};
