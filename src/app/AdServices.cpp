/*
 * Picks how ads behave for this run, then hooks the ad manager's on-screen signal to the game
 * clock and the master volume.
 */
#include "app/AdServices.h"

#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Time.h"
#include "services/VideoADManager.h"

void WireAdServices(const std::string& outcome, bool headless) {
    AdScript script = headless ? AdScript::Complete : AdScript::Player;
    if (!outcome.empty()) AdScriptFromName(outcome, script);
    VideoADManager::UseLocalNetworks = !outcome.empty();
    VideoADManager::Behaviour.script = script;
    VideoADManager::ShowingChanged = [](bool showing) {
        // Static, so the scale and volume saved when an ad opens are still there in the later call
        // that restores them.
        static float scale = 1.f, volume = 1.f;
        engine::IAudio* audio = engine::Kernel().audio;
        if (showing) {
            scale = engine::Time::Scale();
            engine::Time::SetScale(0.f);
            if (audio) {
                volume = audio->MasterVolume();
                audio->SetMasterVolume(0.f);
            }
        } else {
            engine::Time::SetScale(scale);
            if (audio) audio->SetMasterVolume(volume);
        }
    };
}
