#pragma once
// The fighting HUD over the flight: a marker on every unit of the mission's
// slots (name, distance, health, lock ring; allies round, enemies bracketed),
// the reticles and hit marker, the lock line, the DFC marker, the goal arrow,
// the three blinking alerts and the enemy-on-tail warning, the salvo-ready
// label, cracked glass and the blood fade, and the kill feed. Its widgets come
// from the layout data/ui/layouts/FightingHUD.json; this component finds them
// by name, copies the marker templates once per slot and updates every frame.
//
// Open() builds the whole HUD (its interface root, the layout, the radar) in
// one call; a mission or the sandbox calls it once the player exists.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "hud/HudMath.h"

class AIForce;
class GUIRadar;
namespace engine {
class GameObject;
class IInput;
class Label;
class ProgressBar;
class RenderWorld;
class Sprite;
class UIRoot;
class Widget;
}  // namespace engine

// One unit marker: widgets of a copy of the template, bound lazily to a unit.
struct GUITarget {
    engine::Widget* wdgMe = nullptr;
    engine::Sprite *icnDot = nullptr, *icnNoLocked = nullptr, *icnLocked = nullptr, *effLock = nullptr;
    engine::ProgressBar* prgsHealth = nullptr;
    engine::Label *lblDistant = nullptr, *lblName = nullptr, *lblLock = nullptr;
    float desAlpha = 1, bracketAlpha = 1;
    std::string notLockedSprName;
    engine::Handle<AIForce> unit;
    bool teamMate = false, shown = false;
    engine::Vec2 local{0, 0};
    std::array<engine::Vec2, 3> textBase{};  // the layout's places of the name, distance and lock labels
};

class GUIFightingHUD : public engine::Behaviour {
public:
    static GUIFightingHUD* Me;
    static constexpr int kFeedRows = 5;

    // What the run report shows of the HUD.
    struct Stats {
        int markers = 0;      // unit markers on screen in the last frame
        bool locked = false;  // an enemy locked in the last frame
        HudWarnings warnings;
    };
    static const Stats& LastStats() { return stats_; }
    static void ResetStats() { stats_ = Stats{}; }

    // Builds the HUD over a render world (null: drawn nowhere, still updated).
    static GUIFightingHUD* Open(engine::RenderWorld* world, engine::IInput* input);

    float DFCLerpSpeed = 7.5f;
    float BlinkDuration = 0.25f;  // the alerts' colour switch
    engine::Vec3 DFCGUIPos{0, 0, 0};
    float IndicPosX = 0.5f, IndicPosY = 0.5f;
    std::array<GUITarget, 40> iconAirTargets;
    std::array<GUITarget, 20> iconGroundTargets;
    GUIRadar* Radar = nullptr;

    // The player's round hit something: the hit marker pops.
    static void PlayerHitSth();
    // The player was hit by a round: a crack in the glass (none when all are showing).
    void HitTurret();
    // One line of the kill feed; teams relative to the player's.
    void AddKill(int killerTeam, const std::string& killerName, int killedTeam, const std::string& killedName,
                 int missileIndex);

    void OnCreate() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    struct FeedLine {
        engine::Widget* row = nullptr;
        engine::Label *killer = nullptr, *killed = nullptr;
        engine::Sprite* weapon = nullptr;
        double start = -1e9;
    };
    struct Glass {
        engine::Sprite* sprite = nullptr;
        double start = -1e9;
    };
    void BindWidgets();
    void UpdateMarkers(std::vector<engine::Handle<AIForce>>& units, GUITarget* markers, int count, bool air);
    void UpdateMarker(GUITarget& m, AIForce& unit, bool air, float dt);
    void KeepOffReticle(GUITarget& m) const;
    void UpdateDFC(float dt);
    void UpdateGoalArrow(float dt);
    void UpdateReticles(float dt);
    void UpdateAlerts();
    void UpdateFeed(float dt);
    void UpdateAfterBurners();
    HudPoint ToHud(const engine::Vec3& world) const;
    engine::Vec3 ToScreen(const engine::Vec3& world) const;

    static Stats stats_;
    engine::UIRoot* root_ = nullptr;
    engine::Sprite *icnReticle1_ = nullptr, *icnReticleTurret_ = nullptr, *icnReticleHit_ = nullptr;
    engine::Sprite *lockLine_ = nullptr, *goalIndic_ = nullptr, *bloodFade_ = nullptr;
    engine::Widget *guiDFC_ = nullptr, *guiEnemyLock_ = nullptr;
    std::vector<engine::Sprite*> dfcInners_;
    std::vector<engine::Sprite*> afterBurnerGlows_;
    engine::Label* lblSecondaryReady_ = nullptr;
    std::array<engine::Widget*, 3> alerts_{};  // missile, low altitude, outside
    AlertHold missileHold_;
    std::array<FeedLine, kFeedRows> feed_;
    std::vector<Glass> glass_;
    float dfcShow_ = 0, hitScale_ = 0;
    std::size_t deathsSeen_ = 0;
    engine::Vec2 screen_{1280, 720}, hudHalf_{640, 360};
    engine::Vec2 reticleAt_{0, 0};  // the reticle in use, as the last frame placed it
    float reticleHalf_ = 32;
    engine::Vec3 camPos_{0, 0, 0};
    engine::Quat camRot_{1, 0, 0, 0};
    float camFov_ = 60;
};
