/*
 * Builds a fixed scene in a render world and then poses its moving parts from a time value.
 * BuildRenderDemo creates the objects, remembers their raw pointers in a table keyed by the
 * world's address, and calls AnimateRenderDemo once so that the first frame is already posed. Each
 * later AnimateRenderDemo call looks the world up, checks that the pointers it will use are still
 * held there, and computes poses from t alone. Terrain mesh and buildings take their heights from
 * the same function, which keeps them aligned.
 */
#include "engine/render/RenderDemo.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {
// Vertices per side, so there are 96 cells of 10 units: the patch runs from x = -480 to 480 and
// from z = -150 to 810.
constexpr int kGrid = 97;
constexpr float kCell = 10.f;
constexpr float kOriginX = -480.f, kOriginZ = -150.f;

// The worlds own the objects; this table only keeps copies of their pointers, which can outlive
// them. Check them with Holds before use.
std::map<const RenderWorld*, RenderDemo>& Demos() {
    static std::map<const RenderWorld*, RenderDemo> demos;
    return demos;
}

// The rotation that turns +z onto dir.
Quat FacingAlong(const Vec3& dir) {
    // A zero dir cannot be normalized, so callers must pass a real direction.
    Vec3 d = glm::normalize(dir), z(0.f, 0.f, 1.f);
    float c = glm::dot(z, d);
    // Almost opposite to +z the cross product vanishes and s nears 0, which would spoil the
    // divisions below. A half turn about y (w comes first) is used instead.
    if (c < -0.9999f) return Quat(0.f, 0.f, 1.f, 0.f);
    Vec3 axis = glm::cross(z, d);
    // s is twice the cosine of half the angle, which gives the quaternion without trigonometry.
    // For dir = +x: c = 0, s = 1.414, w = 0.707 and y = 1 / 1.414 = 0.707, a quarter turn about y.
    float s = std::sqrt((1.f + c) * 2.f);
    return glm::normalize(Quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

// Scale acts first, then rotation, then translation, so s is measured along the object's own axes.
Mat4 Pose(const Vec3& p, const Quat& q, const Vec3& s = Vec3(1.f)) {
    return glm::scale(glm::translate(Mat4(1.f), p) * glm::mat4_cast(q), s);
}

// The bounds are tested in rising order and each is exclusive: a height of exactly 22 is already
// rock.
Color TerrainColour(float h) {
    if (h < 1.5f) return Color(0.76f, 0.7f, 0.5f);    // sand at the shore
    if (h < 22.f) return Color(0.3f, 0.5f, 0.22f);    // grass
    if (h < 45.f) return Color(0.45f, 0.4f, 0.33f);   // rock
    return Color(0.92f, 0.93f, 0.95f);                // snow
}

// Compares addresses without following p, so a pointer to a destroyed object may be passed.
template <class T>
bool Holds(const std::vector<std::unique_ptr<T>>& v, const T* p) {
    return std::any_of(v.begin(), v.end(), [p](const std::unique_ptr<T>& o) { return o.get() == p; });
}
}  // namespace

// Two sine waves plus two bell-shaped hills, all raised by 4. At the mountain's centre (160, 420)
// the waves add about 11 and the hill 70, giving roughly 85. The result can be negative.
float DemoTerrainHeight(float x, float z) {
    float h = 14.f * std::sin(x * 0.012f) * std::cos(z * 0.017f) + 8.f * std::sin(x * 0.031f + 1.f) * std::sin(z * 0.027f);
    float dx = x - 160.f, dz = z - 420.f;
    h += 70.f * std::exp(-(dx * dx + dz * dz) / 14000.f);  // the mountain
    float ex = x + 250.f, ez = z - 350.f;
    h += 40.f * std::exp(-(ex * ex + ez * ez) / 9000.f);
    return h + 4.f;
}

MeshPtr MakeDemoJet() {
    auto jet = std::make_shared<Mesh>();
    jet->name = "DemoJet";
    const Color body(0.62f, 0.65f, 0.7f), dark(0.25f, 0.28f, 0.32f), glass(0.1f, 0.18f, 0.3f);
    const Quat alongZ = glm::angleAxis(glm::half_pi<float>(), Vec3(1, 0, 0));  // +y onto +z
    jet->Append(*MeshBuilder::Cylinder(0.85f, 0.7f, 9.f, 16), Pose(Vec3(0, 0, 0), alongZ), &body);
    // 6.25 is half the 9-long body plus half the 3.5-long nose, so the two meet at z = 4.5.
    jet->Append(*MeshBuilder::Cone(0.85f, 3.5f, 16), Pose(Vec3(0, 0, 6.25f), alongZ), &body);
    jet->Append(*MeshBuilder::Box(Vec3(11.f, 0.22f, 3.2f)), Pose(Vec3(0, -0.1f, -0.6f), Quat(1, 0, 0, 0)), &body);
    jet->Append(*MeshBuilder::Box(Vec3(0.2f, 2.6f, 2.f)), Pose(Vec3(0, 1.5f, -3.6f), Quat(1, 0, 0, 0)), &dark);
    jet->Append(*MeshBuilder::Box(Vec3(4.6f, 0.18f, 1.4f)), Pose(Vec3(0, 0.1f, -3.9f), Quat(1, 0, 0, 0)), &body);
    jet->Append(*MeshBuilder::Sphere(0.55f, 12, 8), Pose(Vec3(0, 0.65f, 2.4f), Quat(1, 0, 0, 0), Vec3(1, 0.8f, 2.4f)), &glass);
    jet->Append(*MeshBuilder::Cylinder(0.6f, 0.6f, 0.6f, 12), Pose(Vec3(0, 0, -4.8f), alongZ), &dark);
    return jet;
}

RenderDemo BuildRenderDemo(RenderWorld& world) {
    RenderDemo d;
    world.sky.top = Color(0.16f, 0.34f, 0.68f);
    world.sky.horizon = Color(0.7f, 0.8f, 0.9f);
    world.sky.bottom = Color(0.3f, 0.36f, 0.42f);
    world.ambient = Color(0.38f, 0.42f, 0.5f);
    world.light.rotation = FacingAlong(Vec3(-0.45f, -0.65f, 0.6f));
    world.light.intensity = 1.1f;
    world.fog.enabled = true;
    world.fog.mode = FogMode::ExponentialSquared;
    world.fog.density = 0.0011f;
    // Copied after the sky is set, so that distant objects fade into the horizon's colour;
    // changing the sky later does not carry over.
    world.fog.color = world.sky.horizon;

    d.camera = world.CreateCamera();
    d.camera->fieldOfView = 60.f;
    d.camera->farClip = 3000.f;
    d.camera->nearClip = 0.5f;

    // Terrain patch with hills, coloured by height.
    std::vector<float> heights(kGrid * kGrid);
    // Rows run along z and columns along x, row by row: the sample at r = 2, c = 3 lies at index 2
    // * 97 + 3 = 197 and is taken at x = -450, z = -130.
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c) heights[r * kGrid + c] = DemoTerrainHeight(kOriginX + c * kCell, kOriginZ + r * kCell);
    MeshPtr terrain = MeshBuilder::Terrain(heights, kGrid, kGrid, kCell);
    terrain->colors.resize(terrain->positions.size());
    for (std::size_t i = 0; i < terrain->positions.size(); ++i) terrain->colors[i] = TerrainColour(terrain->positions[i].y);
    terrain->Touch();
    auto ground = Materials::Lit(Color(1, 1, 1), "Terrain");
    ground->SetFloat("_SpecStrength", 0.02f);
    // The offset must equal the origin used when sampling the heights; otherwise objects placed
    // with DemoTerrainHeight would no longer sit on the ground.
    world.CreateMeshInstance(terrain, ground, glm::translate(Mat4(1.f), Vec3(kOriginX, 0.f, kOriginZ)));

    auto sea = Materials::Lit(Color(0.12f, 0.3f, 0.45f), "Sea");
    sea->SetFloat("_Shininess", 80.f);
    sea->SetFloat("_SpecStrength", 0.8f);
    world.CreateMeshInstance(MeshBuilder::Plane(6000.f, 6000.f, 8), sea, glm::translate(Mat4(1.f), Vec3(0.f, 2.f, 500.f)));

    // A small base: hangars, a tower and a radar dome.
    auto concrete = Materials::Lit(Color(0.7f, 0.68f, 0.64f), "Concrete");
    auto roof = Materials::Lit(Color(0.55f, 0.2f, 0.16f), "Roof");
    MeshPtr box = MeshBuilder::Box();
    const Vec3 hangars[4] = {{-90, 0, 110}, {-60, 0, 120}, {-30, 0, 130}, {-5, 0, 100}};
    for (const Vec3& h : hangars) {
        float y = DemoTerrainHeight(h.x, h.z);
        // The box is 8 high and centred 4 above the sampled ground, so its walls end at y + 8,
        // where the roof's axis lies.
        world.CreateMeshInstance(box, concrete, Pose(Vec3(h.x, y + 4.f, h.z), Quat(1, 0, 0, 0), Vec3(18, 8, 14)));
        // The cylinder is scaled before it is turned from y onto the x axis: its length becomes 18
        // * 0.98 = 17.64 against walls of 18, and the 0.5 halves its depth along z.
        world.CreateMeshInstance(MeshBuilder::Cylinder(7.f, 7.f, 18.f, 16), roof,
                                 Pose(Vec3(h.x, y + 8.f, h.z), glm::angleAxis(glm::half_pi<float>(), Vec3(0, 0, 1)),
                                      Vec3(1.f, 0.98f, 0.5f)));  // a little short of the walls: no flicker
    }
    world.CreateMeshInstance(MeshBuilder::Sphere(6.f), Materials::Lit(Color(0.9f, 0.9f, 0.92f), "Dome"),
                             Pose(Vec3(45, DemoTerrainHeight(45, 85) + 3.f, 85), Quat(1, 0, 0, 0)));

    // Two jets; the first carries an afterburner, the second a smoke trail.
    MeshPtr jet = MakeDemoJet();
    auto paint = Materials::Lit(Color(1, 1, 1), "JetPaint");
    paint->SetFloat("_Shininess", 40.f);
    paint->SetFloat("_SpecStrength", 0.5f);
    // Both jets share one mesh and one material, so a change to paint shows on both; use
    // InstanceMaterial to alter one. Their poses come from AnimateRenderDemo.
    d.jetA = world.CreateMeshInstance(jet, paint);
    d.jetB = world.CreateMeshInstance(jet, paint);

    d.afterburner = world.CreateParticleSystem();
    d.afterburner->space = SimulationSpace::World;
    d.afterburner->emissionRate = 120.f;
    d.afterburner->startLifetime = FloatRange(0.25f, 0.4f);
    d.afterburner->startSpeed = FloatRange(14.f, 18.f);
    d.afterburner->startSize = FloatRange(1.2f, 1.6f);
    d.afterburner->endSizeScale = 0.3f;
    d.afterburner->coneAngle = 6.f;
    d.afterburner->startColor = Color(1.f, 0.55f, 0.2f, 1.f);

    d.fire = world.CreateParticleSystem();
    d.fire->position = Vec3(-45.f, DemoTerrainHeight(-45.f, 190.f), 190.f);
    d.fire->rotation = glm::angleAxis(-glm::half_pi<float>(), Vec3(1, 0, 0));  // emit upwards
    d.fire->emissionRate = 60.f;
    d.fire->startLifetime = FloatRange(1.2f, 2.f);
    d.fire->startSpeed = FloatRange(5.f, 9.f);
    d.fire->startSize = FloatRange(3.f, 5.f);
    d.fire->endSizeScale = 2.5f;
    d.fire->shapeRadius = 2.f;
    d.fire->coneAngle = 15.f;
    d.fire->startColor = Color(1.f, 0.45f, 0.12f, 0.9f);
    d.fire->bursts.push_back({0.f, 30});

    // The fire lights the ground and the hangars near it.
    PointLight* glow = world.CreatePointLight();
    glow->position = d.fire->position + Vec3(0.f, 6.f, 0.f);
    glow->color = Color(1.f, 0.55f, 0.2f);
    glow->intensity = 1.5f;
    glow->range = 70.f;

    d.trail = world.CreateTrail();
    d.trail->time = 2.5f;
    d.trail->startWidth = 1.4f;
    d.trail->endWidth = 4.f;
    d.trail->startColor = Color(0.9f, 0.9f, 0.95f, 0.7f);
    d.trail->endColor = Color(0.8f, 0.8f, 0.85f, 0.f);
    d.trail->minVertexDistance = 1.f;

    d.flare = world.CreateLensFlare();
    d.flare->directional = true;
    // A copy of the light's direction, so the light's rotation must be set before this and a later
    // change must be repeated here.
    d.flare->direction = world.light.Direction();
    d.flare->brightness = 0.8f;

    // Must precede the call below, which does nothing for a world not in the table. Building again
    // in the same world replaces the entry; the earlier objects stay in the world but are no
    // longer moved.
    Demos()[&world] = d;
    AnimateRenderDemo(world, 0.f);
    return d;
}

void AnimateRenderDemo(RenderWorld& world, float t) {
    auto it = Demos().find(&world);
    if (it == Demos().end()) return;
    RenderDemo& d = it->second;
    // The world may have been cleared (or be a new one at the same address).
    if (!Holds(world.Cameras(), d.camera) || !Holds(world.MeshInstances(), d.jetA) ||
        !Holds(world.MeshInstances(), d.jetB) || !Holds(world.ParticleSystems(), d.afterburner) ||
        !Holds(world.Trails(), d.trail)) {
        // Erasing ends the life of d as well, so nothing may use it after this.
        Demos().erase(it);
        return;
    }
    // Jet A flies a wide banked circle ahead of the camera.
    float a = t * 0.35f;
    Vec3 centre(0.f, 55.f, 150.f);
    Vec3 pos = centre + Vec3(std::cos(a) * 45.f, 6.f * std::sin(a * 2.f), std::sin(a) * 25.f);
    // The derivative of pos by a, term by term. Only its direction is used, so the factor 0.35 is
    // left out. It is never zero, as sine and cosine do not vanish together, which FacingAlong
    // needs.
    Vec3 vel(-std::sin(a) * 45.f, 12.f * std::cos(a * 2.f), std::cos(a) * 25.f);
    Quat heading = FacingAlong(vel);
    Quat bank = glm::angleAxis(glm::radians(-35.f), Vec3(0, 0, 1));
    // The right-hand rotation acts first, so the bank rolls the jet about its own nose before it
    // is turned to its heading.
    Quat qa = heading * bank;
    d.jetA->model = Pose(pos, qa);
    // The offset is turned with the jet, which keeps the flame just behind the tail in every
    // attitude.
    d.afterburner->position = pos + qa * Vec3(0, 0, -5.3f);
    d.afterburner->rotation = qa * Quat(0.f, 0.f, 1.f, 0.f);  // backwards

    // Jet B crosses from left to right, higher and farther away.
    float x = -140.f + std::fmod(t * 40.f, 280.f);
    Vec3 posB(x, 95.f + 8.f * std::sin(t * 0.7f), 260.f);
    Quat qb = glm::angleAxis(glm::half_pi<float>(), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(12.f), Vec3(0, 0, 1));
    d.jetB->model = Pose(posB, qb);
    if (std::fmod(t * 40.f, 280.f) < 1.f) d.trail->Clear();  // it wrapped round
    d.trail->SetPosition(posB + qb * Vec3(0, 0, -5.5f));

    // The camera drifts slowly, looking at the circle.
    Vec3 eye(10.f * std::sin(t * 0.2f), 42.f, 40.f);
    d.camera->position = eye;
    // The target is (0, 40, 190) and the eye stays near x = 0, z = 40, so the view remains close
    // to +z, far from FacingAlong's opposite case.
    d.camera->rotation = FacingAlong(centre + Vec3(0.f, -15.f, 40.f) - eye);
}

}  // namespace engine
