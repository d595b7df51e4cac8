#pragma once
// A camera of the render world. Left-handed, y up: the camera looks along its
// own +z. Screen points are in pixels with the origin at the bottom left and y
// up; their z is the distance in front of the camera (<= 0: behind, never drawn).
#include <cstdint>
#include <functional>

#include "engine/base/MathTypes.h"
#include "engine/render/Texture.h"

namespace engine {

struct ViewportRect {
    float x = 0.f, y = 0.f, width = 1.f, height = 1.f;  // fractions of the screen
};

enum class ClearMode { Skybox, SolidColor, DepthOnly, Nothing };

class Camera {
public:
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    ClearMode clear = ClearMode::Skybox;
    Color background{0.19f, 0.3f, 0.47f, 1.f};
    std::uint32_t cullingMask = 0xffffffffu;  // bit n: draws layer n
    float depth = 0.f;                        // lower depth draws first
    ViewportRect viewport;
    TexturePtr target;  // null: the screen
    bool enabled = true;
    // Image effect run after the camera drew into `source`: blit it to
    // `destination` (null means the screen or the camera's target).
    std::function<void(const TexturePtr& source, const TexturePtr& destination)> onRenderImage;

    // The screen the viewport is a fraction of (the render world keeps it current).
    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return screenW_; }
    int ScreenHeight() const { return screenH_; }
    // The camera's pixel rectangle on its screen or target.
    float PixelX() const;
    float PixelY() const;
    float PixelWidth() const;
    float PixelHeight() const;
    float Aspect() const;

    Vec3 Forward() const { return rotation * Vec3(0.f, 0.f, 1.f); }
    Vec3 Up() const { return rotation * Vec3(0.f, 1.f, 0.f); }
    Vec3 Right() const { return rotation * Vec3(1.f, 0.f, 0.f); }
    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    Mat4 ViewMatrix() const;        // world -> camera space (z forward)
    Mat4 ProjectionMatrix() const;  // camera space -> clip space (GL depth range)
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    Vec3 WorldToViewportPoint(const Vec3& world) const;  // x, y in 0..1 inside the view
    Vec3 WorldToScreenPoint(const Vec3& world) const;    // pixels
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;  // z = distance in front
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

private:
    int screenW_ = 1280;
    int screenH_ = 720;
};

}  // namespace engine
