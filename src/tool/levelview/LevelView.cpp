// Shows a level in one weather with a row of the fighter models in front of
// the camera, renders a few frames and writes the last one as a PNG.
//   skylance-levelview LEVEL[:WEATHER] --screenshot FILE [--frames N]
//                      [--view row|close|units|overview|low] [--first ROW] [--width W --height H]
// LEVEL is 1..7; WEATHER is Sunny, Rain or Night (default Sunny).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "aircraft/FighterModels.h"
#include "engine/app/Services.h"
#include "engine/base/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/GLRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/RenderBridge.h"
#include "flow/LevelManager.h"
#include "flow/LevelScenes.h"

using engine::GameObject;
using engine::Vec3;

namespace {
// Renders one level from a chosen viewpoint and saves a picture of it. main turns the command line
// into a level, a weather and a view, opens a window, and hands its raw pointers to the engine's
// kernel before the renderer and the scene are created. After the level loads, the view name picks
// the camera pose and the models placed relative to it. A loop with a fixed time step then runs
// the world, and the last frame goes to the PNG. Wrong arguments exit with 2, a failed start, load
// or save with 1.
int Usage() {
    std::fprintf(stderr, "usage: skylance-levelview LEVEL[:WEATHER] --screenshot FILE [--frames N] [--view row|close|units|overview|low] [--first ROW]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string arg = argv[1], shot, view = "row";
    int frames = 30, width = 1280, height = 720, first = 0;
    // Options come in pairs, and the i + 1 < argc test guarantees that argv[i + 1] exists. atoi
    // gives 0 for text that is not a number, so the clamps turn "--frames x" into 1 frame and
    // "--width x" into 64 pixels.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--screenshot")) shot = argv[i + 1];
        else if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--view")) view = argv[i + 1];
        else if (!std::strcmp(argv[i], "--first")) first = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--width")) width = std::max(64, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--height")) height = std::max(64, std::atoi(argv[i + 1]));
        else return Usage();
    }
    // With no colon find returns npos, and substr(0, npos) then takes the whole argument. "3:Rain"
    // splits into level 3 and "Rain"; "3" keeps Sunny.
    const auto colon = arg.find(':');
    const int level = std::atoi(arg.substr(0, colon).c_str());
    WeatherCondition weather = WeatherCondition::Sunny;
    if (colon != std::string::npos) {
        auto w = ParseWeatherCondition(arg.substr(colon + 1));
        if (!w) return Usage();
        weather = *w;
    }
    // Also catches text that is not a number, since atoi made it 0.
    if (level < 1 || level > kLevelCount) return Usage();

    engine::PlatformOptions po;
    po.headless = false;
    po.width = width;
    po.height = height;
    po.title = "Skylance level view";
    auto platform = engine::CreatePlatform(po);
    if (!platform) {
        std::fprintf(stderr, "skylance-levelview: no window\n");
        return 1;
    }
    // The kernel gets raw pointers while platform keeps the ownership, so platform has to stay
    // alive until the world and the renderer are shut down at the end of main.
    engine::Kernel().window = platform->window.get();
    engine::Kernel().storage = platform->storage.get();
    engine::Kernel().headless = false;
    engine::Time::SetClock(platform->clock.get());

    engine::RenderWorld& world = engine::RenderBridge::Get().World();
    world.SetScreenSize(platform->window->Width(), platform->window->Height());
    engine::GLRenderer renderer(world);
    if (!renderer.Init()) {
        std::fprintf(stderr, "skylance-levelview: the GL renderer did not start\n");
        return 1;
    }
    // Registration comes before LoadNow, which is given nothing but a name such as "Level 3".
    RegisterLevelScenes();
    RegisterFighterTemplates();
    const std::string scene = "Level " + std::to_string(level);
    if (!engine::SceneManager::LoadNow(scene) || !LevelManager::Me) {
        std::fprintf(stderr, "skylance-levelview: %s did not load\n", scene.c_str());
        return 1;
    }
    LevelManager& lm = *LevelManager::Me;
    lm.LevelCinematicBegins(weather);
    lm.LevelStrikeBegins();

    // The camera looks at the map centre from the south; the fighters sit in a
    // row across its view.
    GameObject* cam = GameObject::Create("Main Camera");
    auto* cc = cam->AddComponent<engine::CameraComponent>();
    // The overview eye is about 3600 units from the map centre, so 9000 leaves room for the ground
    // behind it.
    cc->farClip = 9000.f;
    cc->nearClip = 0.5f;
    cc->fieldOfView = 55.f;
    Vec3 eye, target;
    if (view == "overview") {
        eye = Vec3(0.f, 1400.f, -3300.f);
        target = Vec3(0.f, 0.f, -200.f);
    } else if (view == "low") {
        // Both heights are taken from the ground below the point, so the eye stays 60 above the
        // terrain whatever the level's relief.
        eye = Vec3(-300.f, lm.GridHeight(-300.f, -1500.f) + 60.f, -1500.f);
        target = Vec3(0.f, lm.GridHeight(0.f, 0.f) + 80.f, 0.f);
    } else {
        // Ground below zero counts as zero: a height of -40 puts the eye at 260, a height of 35 at
        // 295. The target drops 22 for each 100 forward, a downward tilt of about 12 degrees.
        eye = Vec3(0.f, std::max(lm.GridHeight(0.f, -1200.f), 0.f) + 260.f, -1200.f);
        target = eye + Vec3(0.f, -22.f, 100.f);
    }
    cam->transform()->SetPosition(eye);
    cam->transform()->LookAt(target);
    if (view == "row") {
        // Three rows of six below the line of sight, turned to show their planforms.
        const int count = FighterModelCount();
        for (int i = 0; i < count; ++i) {
            const int rowNo = i / 6, col = i % 6;
            // Camera space: x across, y up, z ahead. Odd rows shift 8 to the side so that they do
            // not hide directly behind the row in front. Model 8 is row 1, column 2: x = -0.5 * 24
            // + 8 = -4, y = -14, z = 72.
            Vec3 local((col - 2.5f) * 24.f + (rowNo % 2) * 8.f, -9.f - rowNo * 5.f, 46.f + rowNo * 26.f);
            Vec3 at = cam->transform()->TransformPoint(local);
            engine::Instantiate(PlayerFighterTemplate(i), at, engine::QuatUtil::Euler(15.f, -115.f, -20.f));
        }
    } else if (view == "close") {
        // Six models from --first, large, three-quarter from above.
        for (int i = 0; i < 6; ++i) {
            const int row = first + i;
            // A large --first runs past the end of the model table; the loop stops there and shows
            // fewer models, or none.
            if (row >= FighterModelCount()) break;
            Vec3 local((i % 3 - 1) * 17.f, -4.f - (i / 3) * 9.f, 26.f + (i / 3) * 14.f);
            // The camera's rotation is multiplied in, so the models keep the same angle to the
            // viewer even though the camera is tilted.
            engine::Instantiate(PlayerFighterTemplate(row), cam->transform()->TransformPoint(local),
                                cam->transform()->Rotation() * engine::QuatUtil::Euler(35.f, -130.f, 0.f));
        }
    } else if (view == "units") {
        const auto& names = GroundUnitTemplateNames();
        float x = -90.f;
        for (const std::string& n : names) {
            const float w = n == "Ground_ShipBig" ? 90.f : n == "Ground_ShipMedium" ? 45.f : 22.f;
            // x is the left edge of the next slot. Half the width is added before placing and half
            // after, so neighbours of different sizes do not overlap: from -90 a 22 wide unit
            // stands at -79 and the next slot begins at -68.
            x += w * 0.5f;
            Vec3 at = cam->transform()->TransformPoint(Vec3(x, -25.f, 90.f));
            engine::Instantiate(engine::Prefabs::Get(n), at, engine::QuatUtil::Euler(0.f, 140.f, 0.f));
            x += w * 0.5f;
        }
        engine::Instantiate(engine::Prefabs::Get("Missile"), cam->transform()->TransformPoint(Vec3(-6.f, -2.f, 14.f)),
                            engine::QuatUtil::Euler(0.f, 100.f, 0.f));
        // Skins 0, 5 and 10, at x = -20, 0 and 20.
        for (int i = 0; i < 3; ++i)
            engine::Instantiate(AIFighterSkinTemplate(i * 5), cam->transform()->TransformPoint(Vec3(-20.f + i * 20.f, 8.f, 60.f)),
                                engine::QuatUtil::Euler(10.f, 120.f, 20.f));
    }

    // A fixed step keeps game time independent of the machine's speed: the default 30 frames are
    // half a second of play.
    const float dt = 1.f / 60.f;
    for (int f = 0; f < frames; ++f) {
        platform->window->PollEvents();
        engine::Time::BeginFrame(dt);
        // Game logic runs first, late updates see its results, and the bridge then brings the
        // render world up to date before it is drawn.
        engine::World::Get().RunUpdate();
        engine::World::Get().RunLateUpdate();
        engine::World::Get().EndPhase();
        engine::RenderBridge::Get().Frame(dt, dt);
        renderer.RenderFrame();
        // The last frame is not swapped, because GL leaves the back buffer undefined after a swap
        // and SaveScreenshot still has to read the picture.
        if (f + 1 < frames) platform->window->Present();
    }
    const engine::FrameStats& st = world.Stats();
    std::printf("skylance-levelview: %s %s, %d meshes, %zu triangles, %d particles, %d flares\n", scene.c_str(),
                WeatherConditionName(weather), st.meshes, st.triangles, st.particles, st.flares);
    int status = 0;
    if (!shot.empty() && !renderer.SaveScreenshot(shot)) status = 1;
    // The scene is cleared while the renderer still exists, and the renderer shuts down while the
    // window, owned by platform, is still open.
    engine::World::Get().Reset();
    engine::RenderBridge::Get().Reset();
    renderer.Shutdown();
    return status;
}
