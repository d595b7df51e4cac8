/*
 * Redraws the energy display twice a second in unscaled time, and on a click opens the refill
 * popup with its cost as data.
 */
#include "menus/GUITop.h"

#include <cmath>

#include "database/CommonDB.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"

using namespace MenuParts;

void GUITop::OnCreate() {
    Bind<GUITop>(this, gameObject(), "btnEnergy", [](GUITop& t) { t.btnEnergy_Clicked(); });
}

void GUITop::Update() {
    timer_ -= engine::Time::UnscaledDelta();
    if (timer_ > 0) return;
    timer_ = 0.5f;
    RefreshEnergy();
}

void GUITop::RefreshEnergy() {
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    engine::GameObject* go = gameObject();
    const int capacity = CommonDB::EnergyCapacity(c->xp);
    const int energy = CommonDB::EnergyCurrentAmount();
    const float fill = capacity > 0 ? float(energy) / float(capacity) : 0.f;
    // The -1 in lastFill_ marks that nothing was shown yet, so the first refresh plays no effect;
    // later a change of over 0.01 either way does.
    if (lastFill_ >= 0 && std::fabs(fill - lastFill_) > 0.01f) SetActive(go, "fxEnergy", true);
    lastFill_ = fill;
    SetBar(go, "barEnergy", fill);
    const bool full = energy >= capacity;
    SetActive(go, "lblFull", full);
    SetActive(go, "lblEnergyTime", !full);
    if (!full) {
        const long long dur = CommonDB::EnergyRechargeDur;
        // Time already covered by whole points is taken off: with dur 300, energy 2 and 700 since
        // energy_time, 300 - (700 - 600) leaves 200.
        const long long left = dur - ((GameManager::CurrentTimeRough() - c->energy_time) - energy * dur);
        SetText(go, "lblEnergyTime", GUIManager::TimeToStringEn(left, "00:00"));
    }
}

void GUITop::btnEnergy_Clicked() {
    const GameClient* c = GameManager::Client.get();
    // Energy is read afresh, since the bar may be half a second old.
    if (!c || CommonDB::EnergyCurrentAmount() >= CommonDB::EnergyCapacity(c->xp)) return;
    GUIManager::ShowPopupMessage(POPUP::FillEnergy, std::to_string(CommonDB::FillEnergyCost));
}
