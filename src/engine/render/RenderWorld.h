#pragma once
// Everything there is to draw, kept between frames: mesh instances, cameras,
// the sun and the environment, particle systems, trails, billboards, flares,
// global shader properties and temporary render targets. The same world is
// drawn by the GL renderer or counted by the headless one; scene components
// create their objects here and update them as they move.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderObjects.h"
#include "engine/render/Trail.h"

namespace engine {

// What the last frame drew (or would have drawn, headless).
struct FrameStats {
    int cameras = 0;
    int meshes = 0;        // opaque and transparent mesh draws, summed over cameras
    int transparent = 0;
    int culled = 0;        // mesh instances a camera's mask or frustum skipped
    int particleSystems = 0;
    int particles = 0;
    int trails = 0;
    int billboards = 0;
    int flares = 0;
    int blits = 0;
    std::size_t triangles = 0;
    std::size_t terrainTriangles = 0;  // of the triangles, those of terrain instances
    int overlayBatches = 0;  // the 2D pass over the cameras (the UI)
    std::size_t overlayTriangles = 0;
};

class RenderWorld {
public:
    RenderWorld();
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    MeshInstance* CreateMeshInstance(MeshPtr mesh, MaterialPtr material, const Mat4& model = Mat4(1.f), int layer = 0);
    Camera* CreateCamera();
    ParticleSystem* CreateParticleSystem();
    Trail* CreateTrail();
    Billboard* CreateBillboard();
    LensFlare* CreateLensFlare();
    PointLight* CreatePointLight();
    // Destroying an object the world does not hold (or null) does nothing.
    void Destroy(MeshInstance* o);
    void Destroy(Camera* o);
    void Destroy(ParticleSystem* o);
    void Destroy(Trail* o);
    void Destroy(Billboard* o);
    void Destroy(LensFlare* o);
    void Destroy(PointLight* o);
    // Removes everything (a scene change); settings and globals stay.
    void ClearObjects();

    const std::vector<std::unique_ptr<MeshInstance>>& MeshInstances() const { return meshes_; }
    const std::vector<std::unique_ptr<Camera>>& Cameras() const { return cameras_; }
    const std::vector<std::unique_ptr<ParticleSystem>>& ParticleSystems() const { return particles_; }
    const std::vector<std::unique_ptr<Trail>>& Trails() const { return trails_; }
    const std::vector<std::unique_ptr<Billboard>>& Billboards() const { return billboards_; }
    const std::vector<std::unique_ptr<LensFlare>>& LensFlares() const { return flares_; }
    const std::vector<std::unique_ptr<PointLight>>& PointLights() const { return pointLights_; }
    // Up to `max` point lights reaching a sphere, strongest first.
    std::vector<const PointLight*> LightsReaching(const Vec3& centre, float radius, std::size_t max = 4) const;
    // Enabled cameras, lowest depth first (creation order among equals).
    std::vector<Camera*> CamerasByDepth() const;

    DirectionalLight light;
    Color ambient{0.35f, 0.38f, 0.45f, 1.f};
    Fog fog;
    Skybox sky;
    // Global shader properties ("_MaskTex"): every material sees them unless it sets its own.
    PropertyBlock globals;

    // The screen-space error, in pixels, a coarser detail level may show;
    // 0 draws every mesh at full detail.
    float lodPixelError = 1.f;

    int QualityLevel() const { return quality_; }
    void SetQualityLevel(int level);  // clamped to 0..2
    QualityLimits Quality() const { return QualityFor(quality_); }
    // Loads a picture clamped to the quality level's texture size.
    TexturePtr LoadTexture(const std::string& path) const;

    // The screen cameras draw to (the window, or the virtual screen headless).
    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return screenW_; }
    int ScreenHeight() const { return screenH_; }

    // Steps particle systems and trails (each picks scaled or unscaled time).
    void Update(float dt, float unscaledDt);

    // Image effects: a pooled target (screen ÷ divisor for the "fast filter"
    // blur), released back after use; Blit draws src into dst (null: the
    // current camera's output) with a material's pass.
    TexturePtr GetTemporary(int width, int height);
    TexturePtr GetTemporaryScaled(int divisor);
    void ReleaseTemporary(const TexturePtr& tex);
    void Blit(const TexturePtr& source, const TexturePtr& destination, const Material* material = nullptr, int pass = 0);
    using BlitHandler = std::function<void(const TexturePtr&, const TexturePtr&, const Material*, int)>;
    void SetBlitHandler(BlitHandler handler) { blitHandler_ = std::move(handler); }

    // The 2D pass drawn after every camera (filled by the UI each frame).
    Overlay2D overlay;

    FrameStats& Stats() { return stats_; }
    const FrameStats& Stats() const { return stats_; }

private:
    std::vector<std::unique_ptr<MeshInstance>> meshes_;
    std::vector<std::unique_ptr<Camera>> cameras_;
    std::vector<std::unique_ptr<ParticleSystem>> particles_;
    std::vector<std::unique_ptr<Trail>> trails_;
    std::vector<std::unique_ptr<Billboard>> billboards_;
    std::vector<std::unique_ptr<LensFlare>> flares_;
    std::vector<std::unique_ptr<PointLight>> pointLights_;
    struct Temporary {
        TexturePtr texture;
        bool inUse = false;
    };
    std::vector<Temporary> temporaries_;
    BlitHandler blitHandler_;
    FrameStats stats_;
    int quality_ = 2;
    int screenW_ = 1280;
    int screenH_ = 720;
};

}  // namespace engine
