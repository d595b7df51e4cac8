#include "app/MissionHud.h"

#include "app/SandboxHud.h"
#include "hud/GUIFightingHUD.h"
#include "missions/MissionManager.h"

void WireMissionHud() {
    MissionManager::StrikeStarted = [] {
        // A strike restarted in the same scene keeps the HUD it has.
        if (!GUIFightingHUD::Me) OpenSandboxHud();
    };
}
