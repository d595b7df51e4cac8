/*
 * Show restarts a countdown in unscaled time, and Update hides the object once that runs out.
 * Until then Update lights the first bars according to a clock of its own.
 */
#include "menus/GUINoConnection.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

void GUINoConnection::Show() {
    if (!gameObject()) return;
    gameObject()->SetActive(true);
    Timer = MaxEnabledTime;
}

void GUINoConnection::Hide() {
    if (gameObject()) gameObject()->SetActive(false);
}

int GUINoConnection::LitBars(double t, float interval, int bars) {
    if (bars <= 0 || interval <= 0) return 0;
    // The count climbs from 0 to bars and starts over: with 3 bars and an interval of 1, t = 3.5
    // gives 3 and t = 4 gives 0.
    return int(std::fmod(std::floor(t / interval), double(bars + 1)));
}

void GUINoConnection::Update() {
    const float dt = engine::Time::UnscaledDelta();
    time_ += dt;
    Timer -= dt;
    if (Timer < 0) {
        Hide();
        return;
    }
    if (!barsFound_) {
        barsFound_ = true;
        for (int i = 0;; ++i) {
            engine::GameObject* b = gameObject()->FindDeep("Bar" + std::to_string(i));
            if (!b) break;
            bars_.push_back(b);
        }
    }
    const int k = LitBars(time_, Interval, int(bars_.size()));
    for (int i = 0; i < int(bars_.size()); ++i) bars_[i]->SetActive(i < k);
}
