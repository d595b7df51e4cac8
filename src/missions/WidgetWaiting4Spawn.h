#pragma once
// The respawn wait of online missions (section Wait4Spawn): the spectator's
// free camera while a timer runs down; before it ends the player may pay to
// fly at once (the price follows the wait left), after it respawning is free.
// The respawn itself is the online mission's (Respawn hook), and the opened
// overlay follows it.
#include <functional>
#include <string>

#include "menus/MenuWidget.h"

class WidgetWaiting4Spawn : public MenuWidget {
public:
    static WidgetWaiting4Spawn* Me;
    // Spawns the local player again; filled by the online mission.
    static std::function<void()> Respawn;
    // The wait before a free respawn (it doubles with every respawn); the
    // database's RespawnDelay when the online mission sets none.
    static float PlayerSpawnDelay;

    float Timer = 0;
    int IntTimer = 0;
    int RespawnCost = 0;

    void OnCreate() override;
    void OnDestroy() override;
    void SetData(const std::string& serializedData) override;
    void Update() override;
    // The price of flying at once with `delay` s to wait: the database's cost for its delay, scaled.
    static int Price(float delay);
    void RespawnFree();
    // Spends the gold first (the not-enough-gold notice when short); false when nothing happened.
    bool RespawnPaid();

private:
    void Spawn();
    void ShowFree(bool free);
};
