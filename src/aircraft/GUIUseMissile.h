#pragma once
// One on-screen weapon or throttle button: 1 gun, 2 missile, 3 salvo,
// 4 support, 5 flares, 6 accelerate, 7 brake.
#include "engine/scene/Component.h"

class GUIUseMissile : public engine::Behaviour {
public:
    int SlotNo = 1;
    void OnPress(bool pressed) { Press(SlotNo, pressed); }
    static void Press(int slotNo, bool pressed);
};
