#pragma once
// The missile and equipment showcases (sections Missiles and Equipments, data
// "slot#first#last"): one card per missile with its stats, ammunition, lock,
// equip and buy-ammunition buttons.
#include "menus/MenuWidget.h"

class WidgetMissilesShowcase : public MenuWidget {
public:
    static constexpr int ItemSlots = 5;
    int Slot = 0, First = 0, Last = 4;

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void Update() override;
    void btnEquipt_Clicked(int item);
    void btnBuyAmmo_Clicked(int item);
    static bool Locked(int missileId);
    // The unlock-sooner data for a locked missile.
    static std::string UnlockData(int missileId);

    bool Mirrored() const { return mirrored_; }

private:
    int IdOf(int item) const { return First + item; }
    // Right to left the cards follow from the right, and in each card the
    // captions stand at the right of their figures.
    void Mirror();
    bool mirrored_ = false;
};
