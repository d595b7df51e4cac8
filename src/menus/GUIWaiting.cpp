/*
 * The widget turns in jumps, and the timer restarts from zero, so a long frame gives a single
 * jump.
 */
#include "menus/GUIWaiting.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Widget.h"

void GUIWaiting::Update() {
    if (!Rotating) return;
    timer_ += engine::Time::UnscaledDelta();
    if (timer_ < IntervalTime) return;
    timer_ = 0;
    if (auto* w = gameObject()->GetComponent<engine::Widget>()) w->SetZRotation(w->ZRotation() - RotAmount);
}
