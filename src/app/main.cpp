// The game binary: builds the platform services (real or headless), opens the
// first scene and runs the loop until the window closes or --seconds is over.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AdServices.h"
#include "app/FrameMeter.h"
#include "app/OnlineRun.h"
#include "app/Options.h"
#include "database/GameDic.h"
#include "app/DirectMission.h"
#include "app/Replay.h"
#include "app/RunReport.h"
#include "app/ReportMembers.h"
#include "app/Sandbox.h"
#include "database/StaticClass.h"
#include "app/TestScene.h"
#include "engine/app/App.h"
#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudio.h"
#include "forces/CombatSounds.h"
#include "engine/base/Log.h"
#include "engine/components/Register.h"
#include "engine/physics/TriggerPass.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/world/RenderBridge.h"
#include "engine/math/Random.h"
#include "app/GameScenes.h"
#include "flow/GameHooks.h"
#include "flow/StaticTerrain.h"
#include "flow/GameManager.h"
#include "core/Cipher.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

// Works in a fixed order: options, platform, kernel services, seeds, first scene, loop, output
// files, teardown. Returns 2 when an option cannot be honoured, and 1 when no window opens or when
// the screenshot, audio mix or report fails. Failures after the loop has started only set
// exitCode, so the remaining outputs are still written.
int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "skylance: %s\n%s", error.c_str(), Options::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(Options::Usage(), stdout);
        return 0;
    }
    // Comes before everything else that reads the options, so whatever the replay file sets there
    // holds for the whole run.
    if (!options.inputFile.empty() && !ApplyReplayFile(options, error)) {
        std::fprintf(stderr, "skylance: --input %s\n", error.c_str());
        return 2;
    }
    // A windowed run always has the mission menus; a headless one keeps what the options say.
    if (!options.headless) options.missionMenus = true;
    // Must precede both ReplayRunJson, which stores the run's options in the recording, and the
    // seeding further down, so that the file and the run agree on the seed.
    if (!options.recordFile.empty()) EnsureRecordingSeed(options);
    // Taken this early, the report's wall time includes start-up and loading as well as the loop.
    const auto wallStart = std::chrono::steady_clock::now();
    const std::string dataDir = ResolveDataDir(options);
    engine::Log::OpenFile(dataDir + "/skylance.log");
    engine::Log::Info("Skylance starting (" + std::string(options.headless ? "headless" : "window") + ")");

    engine::PlatformOptions platformOptions;
    platformOptions.headless = options.headless;
    platformOptions.dataDir = dataDir;
    platformOptions.inputFile = options.inputFile;
    // Without a requested width, PlatformOptions keeps its own default size.
    if (options.windowW > 0) {
        platformOptions.width = options.windowW;
        platformOptions.height = options.windowH;
    }
    platformOptions.x = options.windowX;
    platformOptions.y = options.windowY;
    auto platform = engine::CreatePlatform(platformOptions);
    if (!platform) {
        std::fprintf(stderr, "skylance: no window could be opened; try --headless\n");
        return 1;
    }
    // Recording starts before any scene is opened, so input is captured from the first frame.
    if (!options.recordFile.empty() && !platform->input->StartRecording(options.recordFile, ReplayRunJson(options))) {
        std::fprintf(stderr, "skylance: --record %s cannot be written\n", options.recordFile.c_str());
        return 2;
    }
    auto audio = engine::CreateAudio(options.headless, options.audioOut);
    // Null when the back end is not a NullAudio. Each later use therefore tests the pointer first
    // and then Mixing().
    auto* mixer = dynamic_cast<engine::NullAudio*>(audio.get());
    if (mixer && mixer->Mixing()) AddAudioOutReportMember(*mixer, options.audioOut);
    engine::RenderWorld& renderWorld = engine::RenderBridge::Get().World();
    renderWorld.SetScreenSize(platform->window->Width(), platform->window->Height());
    renderWorld.lodPixelError = static_cast<float>(options.lodError);
    // A permitted error of zero or less also switches the terrain to whole tiles.
    StaticTerrain::WholeTiles = options.lodError <= 0.0;
    // Brings the scene's render objects up to date right before every frame is drawn.
    // The GL part is timed on its own for the run report's "render" member.
    auto timed = std::make_unique<TimedRenderer>(engine::MakeRenderer(renderWorld, options.headless));
    // The timer moves into SyncedRenderer on the next line. This plain pointer still reaches it
    // and is valid as long as renderer lives.
    TimedRenderer* glTimer = timed.get();
    auto renderer = std::make_unique<engine::SyncedRenderer>(std::move(timed));

    // The kernel holds plain pointers only; platform, audio and renderer in this function own the
    // objects. That is why the kernel is emptied at the end, before these locals are destroyed.
    engine::Services& k = engine::Kernel();
    k.window = platform->window.get();
    k.clock = platform->clock.get();
    k.input = platform->input.get();
    k.storage = platform->storage.get();
    k.device = platform->device.get();
    k.audio = audio.get();
    k.renderer = renderer.get();
    k.headless = options.headless;

    // Needed before the first encryption or decryption: until then the cipher resolves its pass
    // phrase without a data folder and would not look at cipher.pass.
    Cipher::UsePassPhraseFrom(dataDir);
    // A development build (a local setting, never the downloaded database) may
    // keep a readable copy of the profile next to the encrypted one.
    if (const char* dev = std::getenv("SKYLANCE_DEVELOPMENT"); dev && std::string(dev) == "1")
        GameClient::DevelopmentBuild = TarvikDebug::DevelopmentBuild = true;
    WireAdServices(options.ads, options.headless);
    // Reads k.storage, so it has to follow the filling of the kernel.
    if (!options.lang.empty()) {
        GameDic::SetOverrideLang(*k.storage, options.lang);
    }

    // Seeds before any scene is started, so that random draws made while a scene is built already
    // come from the seeded sequence.
    if (options.seed) {
        engine::SeedRandomGenerators(*options.seed);
        // The game's own shuffle (enemy lists) too, so a seeded battle replays exactly.
        StaticClass::Seed(*options.seed);
    }
    engine::RegisterAnimAudioComponents();
    RegisterTestScene(renderWorld);
    RegisterGameScenes(&renderWorld);
    AddReportMembers();
    SandboxSetup sandbox;
    // Only these two names are mapped; with any other value SandboxSetup keeps its default camera.
    if (options.camera == "cockpit") sandbox.camera = CameraView::Cockpit;
    if (options.camera == "chase") sandbox.camera = CameraView::ThirdPerson;
    sandbox.enemies = options.enemies;
    sandbox.allies = options.allies;
    sandbox.ground = options.ground;
    sandbox.autopilot = options.autopilot;
    if (!options.sandbox.empty()) {
        // Parses into the struct already filled from the single options, so what the sandbox text
        // sets wins over them.
        if (!ParseSandbox(options.sandbox, sandbox, error)) {
            std::fprintf(stderr, "skylance: %s\n", error.c_str());
            return 2;
        }
        AddSandboxReportMembers();
        if (!StartSandbox(sandbox)) {
            std::fprintf(stderr, "skylance: no scene for level %d\n", sandbox.level);
            return 2;
        }
    }
    if (!options.mission.empty()) {
        MissionSpec spec;
        if (!ParseMissionSpec(options.mission, spec, error)) {
            std::fprintf(stderr, "skylance: %s\n", error.c_str());
            return 2;
        }
        AddSandboxReportMembers();
        AddMissionReportMember();
        if (spec.Online()) AddOnlineReportMember();
        if (!StartDirectMission(spec, options.autopilot, options.headless || options.autopilot, options.missionMenus,
                                error)) {
            std::fprintf(stderr, "skylance: %s\n", error.c_str());
            return 2;
        }
    }
    if (options.online) {
        int op = 2;
        ParseOnlineOperation(options.onlineOperation, op, error);  // checked by Parse
        AddOnlineReportMember();
        StartOnlineRun(op, options.autopilot);
    }
    // A sandbox or mission has started its own scene above, and the short-circuit then skips
    // LoadNow, which would open another one over it. An online run does pass through here and
    // begins with "Loading" unless a scene is named.
    const std::string first = options.scene.empty() ? "Loading" : options.scene;
    if (options.sandbox.empty() && options.mission.empty() && !engine::SceneManager::LoadNow(first)) {
        std::fprintf(stderr, "skylance: no scene named '%s'\n", first.c_str());
        return 2;
    }

    engine::AppConfig appConfig;
    // A match runs against other players' clocks: headless online runs keep to real time.
    appConfig.paceHeadless = options.online;
    engine::App app(appConfig);
    app.triggerPass = [](double) { engine::RunTriggerPass(); };
    // The callbacks below capture these locals by reference, and the report's "render" member
    // captures meter. They must outlive the loop and the writing of the report.
    bool shotTaken = false;
    int exitCode = 0;
    FrameMeter meter;
    RunReport::AddMember("render", [&meter] { return meter.Json(); });
    app.onFrameStart = [&] {
        meter.BeginFrame();
        renderWorld.SetScreenSize(k.window->Width(), k.window->Height());
    };
    app.onRendered = [&] {
        // The frame is measured before the screenshot test, so the cost of saving a picture stays
        // out of its numbers. The 1e-9 absorbs rounding: a clock at 1.9999999999 already counts as
        // 2.
        meter.EndFrame(renderWorld.Stats(), glTimer->LastMs(), engine::sysinfo::ProcessCpuMs());
        // Running time, not scaled game time: a paused game (an open message, the
        // pause menu) is still pictured when its moment comes.
        if (options.screenshotFile.empty() || shotTaken || engine::Time::UnscaledTime() + 1e-9 < options.screenshotAt)
            return;
        // Set before saving, so a failed save is reported once and not tried again on each
        // following frame.
        shotTaken = true;
        if (renderer->SaveScreenshot(options.screenshotFile)) {
            engine::Log::Info("Screenshot written: " + options.screenshotFile);
        } else {
            engine::Log::Error("Screenshot could not be written: " + options.screenshotFile);
            exitCode = 1;
        }
        // Without --seconds the picture ends the run; with it the run goes on for its full time.
        if (!options.seconds) engine::App::RequestQuit();
    };
    if (options.seconds) {
        app.RunFor(*options.seconds);
    } else {
        app.Run();
    }
    app.Shutdown();
    platform->input->StopRecording();
    // Written after the loop and the shutdown, when no further frame can add sound to the mix.
    if (mixer && mixer->Mixing() && !mixer->WriteMix()) {
        std::fprintf(stderr, "skylance: --audio-out %s cannot be written\n", options.audioOut.c_str());
        exitCode = 1;
    }
    // A run without a measured frame has no average to log.
    if (meter.Measured() > 0)
        engine::Log::Info("Render: " + std::to_string(FrameMeter::DrawCalls(renderWorld.Stats())) +
                          " draw calls in the last frame; building a frame took " + std::to_string(meter.MeanBuildMs()) +
                          " ms of CPU on average (95th percentile " + std::to_string(meter.PercentileBuildMs(0.95)) +
                          " ms) besides the renderer's");
    // Catches a run that was too short, such as 5 seconds with the screenshot set for 8. A save
    // that failed has set shotTaken and was reported already.
    if (!options.screenshotFile.empty() && !shotTaken) {
        engine::Log::Error("The run ended before game time " + std::to_string(options.screenshotAt) +
                           "; no screenshot written");
        exitCode = 1;
    }

    // The report comes before the teardown below because its members read live objects, such as
    // meter.
    if (!options.reportFile.empty()) {
        RunReport::Basics basics;
        basics.mode = GameModeName(GameManager::GameMode);
        basics.scene = engine::SceneManager::ActiveScene();
        basics.frames = static_cast<long long>(app.Frames());
        basics.steps = static_cast<long long>(app.Steps());
        basics.gameTime = engine::Time::Now();
        basics.wallTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (!RunReport::Write(options.reportFile, basics)) exitCode = 1;
    }
    // Whatever refers to the services goes first: render objects, then sounds, then the kernel's
    // pointers. The locals follow in reverse order of declaration, so the renderer goes before the
    // audio and the audio before the platform.
    engine::RenderBridge::Get().Reset();
    CombatSounds::Release();  // its voices belong to the audio back end that goes now
    engine::Kernel() = engine::Services{};
    return exitCode;
}
