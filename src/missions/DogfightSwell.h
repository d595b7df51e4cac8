#pragma once
// The crossfade between the level's loop and the dogfight loop, one strike
// frame at a time: a dogfight (progress above 0.8) holds the dogfight loop for
// 10 s; each frame both volumes move toward their goal by the fraction
// clamp01(frame time), so a paused game (no frame time) holds them.
struct DogfightSwell {
    static constexpr float MaxVolume = 0.75f;  // the level's loop at full
    static constexpr float HoldSeconds = 10;
    static constexpr float DogfightProgress = 0.8f;
    float DFCMusicTimer = 0;
    float Background = MaxVolume, Dogfight = 0;

    // The presentation switch keeps the dogfight loop silent and leaves the
    // level's volume alone (silent too, from its start).
    void Step(float frameTime, float dfcPercent, bool presentation);
};
