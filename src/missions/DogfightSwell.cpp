/*
 * Decides from a countdown whether a fight is on and eases two music volumes toward opposite
 * goals.
 */
#include "missions/DogfightSwell.h"

#include <algorithm>

void DogfightSwell::Step(float frameTime, float dfcPercent, bool presentation) {
    if (dfcPercent > DogfightProgress) DFCMusicTimer = HoldSeconds;
    DFCMusicTimer -= frameTime;
    if (presentation) {
        Dogfight = 0;
        return;
    }
    const float k = std::clamp(frameTime, 0.f, 1.f);
    const bool fight = DFCMusicTimer > 0;
    // From 0.75, a 0.1 s fight frame gives 0.675.
    Background += ((fight ? 0.f : MaxVolume) - Background) * k;
    Dogfight += ((fight ? MaxVolume : 0.f) - Dogfight) * k;
}
