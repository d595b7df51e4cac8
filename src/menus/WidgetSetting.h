#pragma once
// The profile and settings screen (section Profile): four tabs (profile,
// settings, avatar, save/restore), exactly one container visible; sound and
// music switches, graphics quality 0-2, the control method and stick
// sensitivity, all stored when the screen hides; the language, switched at once.
// For the desktop: music and effects volume, window mode and resolution, and
// the key panel where each flight and weapon key is rebound by pressing the
// new key (Escape cancels; a key another action holds is swapped).
// The avatar tab holds one small avatar per picture; the save/restore tab
// takes a typed restore code and asks before the restore replaces the progress.
#include <cstdint>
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

    std::vector<engine::GameObject*> KeyRows;  // one per rebindable action

    void OnCreate() override;
    void Update() override;
    bool ConsumeBack() override;
    bool CapturesKeys() const override { return WaitingKey >= 0; }
    void ToggleWindowMode();
    void CycleResolution();
    void OpenKeys(bool open);
    // Waits for the next key for action row `row` (-1 stops waiting).
    void RebindKey(int row);
    // The key pressed while waiting: bound, refused (reserved) or, for Escape, cancelled.
    void KeyPressed(const std::string& key);
    int WaitingKey = -1;
    // A key's name as shown: "left shift" -> "Left Shift".
    static std::string KeyCaption(const std::string& key);
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void Back() override;
    // Leaving the screen any way (back, another section) stores what its controls show.
    void Hide() override;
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
    // In a right-to-left language the tabs and the profile, settings and
    // restore pages read from the right (the avatar grid stays as it is).
    void Mirror();
    bool Mirrored() const { return mirrored_; }
    // Checks the typed code, then asks; the restore itself runs on Yes.
    void btnManualRecovery_Clicked();

private:
    std::uint64_t waitFrame_ = 0;
    bool mirrored_ = false;
    void BuildKeyRows();
    void FillKeys();
};
