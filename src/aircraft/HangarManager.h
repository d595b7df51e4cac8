#pragma once
// The hangar behind the menus: one fighter model per fighter on the stand
// (only the home screen's current one shown, with the profile's missiles on
// its pylons), the orbit camera, the two pilots, the light cones (hidden while
// the camera is inside one) and the purchase celebration. It fills the menus'
// HangarView hooks while it exists.
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class HangarCamera;
class HangarFighter;
class HangarMissile;
class HangarPilot;

class HangarManager : public engine::Behaviour {
public:
    static HangarManager* Me;

    HangarCamera* HangCamera = nullptr;
    engine::GameObject* objHangarAnimation = nullptr;
    std::vector<engine::GameObject*> LightCones;
    std::vector<HangarFighter*> Fighters;  // by fighter UID; null where a fighter has no model
    HangarMissile* SampleMissile = nullptr;
    std::vector<HangarPilot*> PilotAnims;
    engine::Transform* TransSpecialPrize = nullptr;
    // The stand the fighters sit on; it turns once during the celebration.
    engine::Transform* Turntable = nullptr;
    float CelebrationSeconds = 4.f;

    // The fighter shown: the home screen's current one (the profile's before the menus exist).
    int ShownFighter() const { return shown_; }
    void UpdateFighterModels();
    void ShowFighter(int uid);
    void StartPilotAnim(HangarPilot* pilot, float delay);
    void Celebrate(int fighterId);
    bool Celebrating() const { return celebrationLeft_ > 0; }

    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;
    // Light cones: shown only while the camera is at least 10 units away.
    void UpdateLightCones();

private:
    int shown_ = -1;
    float celebrationLeft_ = 0;
};
