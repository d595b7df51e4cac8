/*
 * Opens the fighting HUD and reports on it. The counters are cleared before the HUD opens, so they
 * cover this flight alone.
 */
#include "app/SandboxHud.h"

#include <nlohmann/json.hpp>

#include "app/RunReport.h"
#include "engine/app/Services.h"
#include "hud/GUIFightingHUD.h"
#include "menus/GUIManager.h"

void OpenSandboxHud() {
    GUIFightingHUD::ResetStats();
    GUIFightingHUD::Open(GUIManager::RenderTarget, engine::Kernel().input);
    RunReport::AddMember("hud", [] {
        // Read when the report asks for the member, not at registration, so the numbers are
        // current.
        const GUIFightingHUD::Stats& s = GUIFightingHUD::LastStats();
        nlohmann::ordered_json warnings = nlohmann::ordered_json::object();
        warnings["missile"] = s.warnings.missileCount;
        warnings["altitude"] = s.warnings.altitudeCount;
        warnings["boundary"] = s.warnings.boundaryCount;
        nlohmann::ordered_json j = {{"markers", s.markers}, {"locked", s.locked}, {"warnings", warnings}};
        return j.dump();
    });
}
