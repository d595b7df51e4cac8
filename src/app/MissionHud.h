#pragma once
// The fighting HUD over a mission's flight: the mission manager tells when its
// strike begins, and the HUD opens then (once per mission scene).
void WireMissionHud();
