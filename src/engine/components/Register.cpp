/*
 * Registers the animator, audio source and audio listener components with the component registry
 * in one call.
 */
#include "engine/components/Register.h"

#include "engine/components/AnimatorComponent.h"
#include "engine/components/AudioComponents.h"

namespace engine {
void RegisterAnimAudioComponents() {
    AnimatorComponent::Register();
    AudioSourceComponent::Register();
    AudioListenerComponent::Register();
}
}  // namespace engine
