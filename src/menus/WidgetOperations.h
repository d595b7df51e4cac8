#pragma once
// The operations dialog (popup Operations): career, endless and the three
// online operations, each locked until the player's fighter is good enough,
// the endless and online ones refused without energy.
#include "menus/MenuWidget.h"
#include "menus/SpendGuard.h"

class WidgetOperations : public MenuWidget {
public:
    static constexpr int OperationCount = 5;
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    // Tints the online operations' connection lights as the match link comes and goes.
    void Update() override;
    void BtnMain_Clicked(int operationUID);
    // The fighter an operation asks for (-1: none or unknown operation).
    static int NeededFighter(int operationUID);
    static bool Locked(int operationUID);
    // The cards stand in reading order: career at the right in Persian.
    bool Mirrored() const { return mirrored_; }

private:
    void TintConnection(bool connected);
    void Mirror();
    // The world map and the cards' pictures.
    void ShowPictures();
    void SetMMScore(const std::string& text);
    SpendGuard start_;
    int tinted_ = -1;  // the state the lights show (-1: not yet)
    bool mirrored_ = false;
};
