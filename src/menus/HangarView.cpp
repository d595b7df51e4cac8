/*
 * Defines the hangar's shared callback slots, all empty until assigned.
 */
#include "menus/HangarView.h"

std::function<void()> HangarView::UpdateFighterModels;
std::function<void(engine::Vec2)> HangarView::Orbit;
std::function<void(float)> HangarView::Zoom;
std::function<void(int)> HangarView::Celebrate;
