/*
 * Copies the view's values to the engine camera in LateUpdate and chooses between clearing only
 * depth and drawing the skybox.
 */
#include "aircraft/FlightCamera.h"

#include "engine/render/Camera.h"
#include "engine/world/CameraComponent.h"

void FlightCamera::LateUpdate() {
    if (!Output) return;
    Output->fieldOfView = fieldOfView;
    Output->cullingMask = static_cast<int>(cullingMask);
    if (engine::Camera* cam = Output->GetCamera()) cam->clear = DrawOver ? engine::ClearMode::DepthOnly : engine::ClearMode::Skybox;
}
