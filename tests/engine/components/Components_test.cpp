/*
 * Drives the animator and audio components frame by frame inside the app fixture. The animator
 * test parses a two-state controller from text, fires its trigger and follows the state tag, the
 * object's position and the events. The audio test plugs a local null back end into the kernel and
 * has to unplug it before that object goes out of scope.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/app/AppFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/NullAudio.h"
#include "engine/components/AnimatorComponent.h"
#include "engine/components/AudioComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {
// Rest has no clip and waits for the trigger. Climb lifts y from 0 to 10 within a second, raises
// Halfway at 0.5 and has no transition out.
const char* kController = R"({
  "parameters": [{"name": "Start", "type": "trigger"}],
  "clips": {"Climb": {"length": 1, "position": {"y": [{"t": 0, "v": 0}, {"t": 1, "v": 10}]},
                      "events": [{"time": 0.5, "function": "Halfway"}]}},
  "default": "Rest",
  "states": [
    {"name": "Rest", "tag": "Idle", "transitions": [{"to": "Climb", "conditions": [{"param": "Start"}]}]},
    {"name": "Climb", "tag": "Moving", "clip": "Climb"}
  ]
})";

class ComponentsTest : public testsupport::AppFixture {};

TEST_F(ComponentsTest, AnimatorStepsAtThePhysicsRateAndPosesTheObject) {
    auto* go = engine::GameObject::Create("Rig");
    auto* anim = go->AddComponent<engine::AnimatorComponent>();
    anim->Runtime().SetController(engine::AnimatorController::Parse(kController, "test"));
    std::vector<std::string> events;
    // The handler holds a reference to the local vector, so the vector must outlive the last frame
    // that can raise an event.
    anim->onEvent = [&](const engine::AnimEvent& e) { events.push_back(e.function); };
    Frames(3);
    EXPECT_EQ(anim->CurrentStateTag(), "Idle");
    anim->SetTrigger("Start");
    Frames(2);  // the trigger latched until the next fixed step consumed it
    EXPECT_EQ(anim->CurrentStateTag(), "Moving");
    Frames(60);  // one second more: the clip has ended at its last key
    EXPECT_NEAR(go->transform()->LocalPosition().y, 10.f, 0.5f);
    // Exactly one entry: the event is neither missed nor raised again after the clip's end.
    EXPECT_EQ(events, std::vector<std::string>{"Halfway"});
}

TEST_F(ComponentsTest, AudioSourcePlaysOnStartEndsAndStopsWhenDisabled) {
    engine::NullAudio audio;
    // The kernel gets the address of a local, which is why the last line of the test clears it.
    engine::Kernel().audio = &audio;
    auto* go = engine::GameObject::Create("Radio");
    auto* src = go->AddComponent<engine::AudioSourceComponent>();
    // One second of silence at double pitch lasts half a second.
    src->SetClip(engine::AudioClip::FromSamples("beep", std::vector<std::int16_t>(22050, 0), 1, 22050));
    src->SetPitch(2.f);
    src->Play();
    // Sixty frames are one second, so 15 frames are 0.25 seconds, inside the half second of sound;
    // 20 more make about 0.58, past its end.
    Frames(15);
    EXPECT_TRUE(src->IsPlaying());
    Frames(20);
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    // No frame runs before the check: deactivating the object must stop the sound at once.
    go->SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
    // A missing clip file is silent, not a crash.
    auto* other = engine::GameObject::Create("Other");
    other->AddComponent<engine::AudioSourceComponent>()->clip = "sounds/none.wav";
    engine::Kernel().audio = nullptr;
}
}  // namespace
