#pragma once
// The wheel of fortune (popup SpinWheel): bet 1, 5 or 10 coupons, spin, win
// gold, coupons or ammunition. The prize is drawn and granted when the spin
// starts (closing the dialog or the game mid-spin loses nothing) and shown
// when the wheel stops; coupons are spent only while ready to spin.
#include <vector>

#include "menus/MenuWidget.h"

class WidgetWheelOfFortune : public MenuWidget {
public:
    enum class STAGE { ReadyToSpin = 0, Spinning = 1 };
    STAGE Stage = STAGE::ReadyToSpin;
    int PrizeID = 0;
    int BetAmount = 1;
    int BetIdx = 0;
    std::vector<int> BetAmounts{1, 5, 10};
    float RemainingAngle = -36;
    float SpinSpeed = 0.5f;
    int PrizeKind = -1, PrizeAmount = 0;  // what the current spin pays

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void Update() override;
    void btnBet_clicked();
    void btnSpin_clicked();
    // One frame of the spinning wheel (dt seconds).
    void StepSpin(float dt);
    bool Mirrored() const { return mirrored_; }

private:
    // Right to left: the wheel and its controls change sides; the wheel itself
    // (its sections, their angles and prizes) and the pointer's look stay.
    void Mirror();
    bool mirrored_ = false;
};
