/*
 * Converts points between world, viewport and screen space and builds the matrices for drawing.
 * The pixel rectangle comes from the viewport fractions applied to the target, or to the screen
 * when there is none, and the aspect ratio follows from it.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Camera::SetScreenSize(int width, int height) {
    screenW_ = std::max(width, 1);
    screenH_ = std::max(height, 1);
}

float Camera::PixelX() const { return viewport.x * (target ? target->width : screenW_); }
float Camera::PixelY() const { return viewport.y * (target ? target->height : screenH_); }
// At least one pixel, so the aspect ratio and ScreenToWorldPoint never divide by zero.
float Camera::PixelWidth() const { return std::max(viewport.width * (target ? target->width : screenW_), 1.f); }
float Camera::PixelHeight() const { return std::max(viewport.height * (target ? target->height : screenH_), 1.f); }
float Camera::Aspect() const { return PixelWidth() / PixelHeight(); }

Mat4 Camera::ViewMatrix() const {
    // Normalised first, because a quaternion that is not of unit length would distort the matrix.
    Mat4 world = glm::translate(Mat4(1.f), position) * glm::mat4_cast(glm::normalize(rotation));
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    float fov = glm::radians(std::clamp(fieldOfView, 0.01f, 179.f));
    float n = std::max(nearClip, 1e-4f);
    float f = std::max(farClip, n + 1e-3f);
    return glm::perspectiveLH_NO(fov, Aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 view = ViewMatrix() * Vec4(world, 1.f);
    Vec4 clip = ProjectionMatrix() * view;
    float w = clip.w;
    // On the camera's own plane w is 0; it is moved slightly off zero, keeping its sign, so the
    // division stays finite.
    if (std::fabs(w) < 1e-7f) w = w < 0.f ? -1e-7f : 1e-7f;
    // Behind the camera w is negative and x and y come out mirrored, so callers must check z
    // before trusting them.
    return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return Vec3(PixelX() + v.x * PixelWidth(), PixelY() + v.y * PixelHeight(), v.z);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& vp) const {
    // Camera-space point at depth z through the viewport position.
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.f)) * 0.5f);
    // With a 90 degree field of view tanHalf is 1, so the top edge (y = 1) at depth 10 lies 10
    // units up.
    float y = (vp.y * 2.f - 1.f) * tanHalf * vp.z;
    float x = (vp.x * 2.f - 1.f) * tanHalf * Aspect() * vp.z;
    return position + glm::normalize(rotation) * Vec3(x, y, vp.z);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
    // With the viewport on the right half of a 1280 wide screen, x = 960 gives (960 - 640) / 640 =
    // 0.5.
    return ViewportToWorldPoint(Vec3((s.x - PixelX()) / PixelWidth(), (s.y - PixelY()) / PixelHeight(), s.z));
}

}  // namespace engine
