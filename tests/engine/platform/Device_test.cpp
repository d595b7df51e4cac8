/*
 * Checks the device facts and actions, the headless window and clock, and the platform set that
 * CreatePlatform puts together. SystemDevice gets its storage from outside, so a test can look at
 * or spoil the saved id through a temporary folder or a memory store. The headless tests end by
 * asking SDL which subsystems are running, which proves that none was started on the way. Log echo
 * is switched off around input that is meant to be refused and must be switched on again
 * afterwards.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileStorage.h"
#include "engine/platform/HeadlessWindow.h"
#include "engine/platform/InputState.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemDevice.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/TempDir.h"

using engine::SystemDevice;

TEST(Device, IdIsStableAcrossRunsAndRemadeWhenMalformed) {
    testutil::TempDir dir;
    std::string first;
    {
        // The inner scopes end the first storage and device before the second pair opens the same
        // folder, so the id can only come from disk.
        engine::FileStorage storage(dir.Path());
        SystemDevice device(storage, true);
        first = device.DeviceUniqueIdentifier();
        EXPECT_EQ(first.size(), 32u);
    }
    {
        engine::FileStorage storage(dir.Path());
        EXPECT_EQ(SystemDevice(storage, true).DeviceUniqueIdentifier(), first);
    }
    // An empty store stands for another installation and must get an id of its own.
    engine::MemoryStorage other;
    EXPECT_NE(SystemDevice(other, true).DeviceUniqueIdentifier(), first);

    engine::Log::SetEchoToStderr(false);
    engine::MemoryStorage broken;
    // Text that is not a well-formed id must be neither returned nor kept: a new id replaces it in
    // the store, ended by a newline.
    broken.WriteText(SystemDevice::kIdFileName, "../../etc/passwd");
    std::string remade = SystemDevice(broken, true).DeviceUniqueIdentifier();
    engine::Log::SetEchoToStderr(true);
    EXPECT_EQ(remade.size(), 32u);
    std::string stored;
    ASSERT_TRUE(broken.ReadText(SystemDevice::kIdFileName, stored));
    EXPECT_EQ(stored, remade + "\n");
}

TEST(Device, FactsAreFilled) {
    engine::MemoryStorage storage;
    SystemDevice device(storage, true);
    EXPECT_GT(device.SystemMemoryMB(), 0);
    EXPECT_GT(device.GraphicsMemoryMB(), 0);
    EXPECT_FALSE(device.OperatingSystem().empty());
    EXPECT_FALSE(device.DeviceModel().empty());
    std::string ip = device.LocalIPv4();
    EXPECT_EQ(std::count(ip.begin(), ip.end(), '.'), 3) << ip;
    // A loopback address is accepted only as the exact fallback 127.0.0.1.
    EXPECT_TRUE(ip == "127.0.0.1" || ip.rfind("127.", 0) != 0) << ip;
    // 16303724 kB / 1024 is 15921.6, cut down to 15921.
    EXPECT_EQ(engine::sysinfo::ParseMemTotalMB("MemTotal:       16303724 kB\nMemFree: 1 kB\n"), 15921);
    EXPECT_EQ(engine::sysinfo::ParseMemTotalMB("garbage"), 0);
}

TEST(Device, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme may be in either case, but a host must follow it. Spaces and line breaks are
    // refused anywhere, and a leading dash fails because the text must begin with the scheme.
    const Case cases[] = {
        {"https://example.com/page?a=1&b=2", true},
        {"HTTP://example.com", true},
        {"http://", false},
        {"https:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"-https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"https://example.com/$(reboot);`id`", true},  // harmless: never given to a shell
        {"", false},
    };
    engine::MemoryStorage storage;
    SystemDevice device(storage, true);  // headless: checked and logged, never launched
    engine::Log::SetEchoToStderr(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The bare check and OpenURL must agree on every row.
        EXPECT_EQ(engine::sysinfo::IsWebUrl(c.url), c.ok);
        EXPECT_EQ(device.OpenURL(c.url), c.ok);
        if (c.ok) {
            EXPECT_EQ(device.LastOpenedURL(), c.url);
        }
    }
    engine::Log::SetEchoToStderr(true);
}

TEST(Device, QuitAndKeepAwakeAreRemembered) {
    engine::MemoryStorage storage;
    SystemDevice device(storage, true);
    EXPECT_FALSE(device.QuitRequested());
    device.RequestQuit();
    EXPECT_TRUE(device.QuitRequested());
    device.SetKeepAwake(true);
    EXPECT_TRUE(device.KeepAwake());
}

TEST(Headless, WindowIsAVirtualScreen) {
    engine::HeadlessWindow window;
    EXPECT_EQ(window.Width(), 1280);
    EXPECT_EQ(window.Height(), 720);
    EXPECT_TRUE(window.IsLandscape());
    // With no notch or system bars the safe area is the whole screen, and it follows SetSize.
    EXPECT_EQ(window.SafeArea(), (engine::ScreenRect{0, 0, 1280, 720}));
    EXPECT_NEAR(window.Aspect(), 1.7778f, 1e-3);
    window.SetSize(1920, 1080);
    EXPECT_EQ(window.SafeArea().width, 1920);
    EXPECT_EQ(window.RenderHeight(), 1080);  // follows the screen until set
    window.SetRenderResolution(1280, 720);
    // Once set, the render size is separate from the window, which stays 1920 wide.
    EXPECT_EQ(window.RenderWidth(), 1280);
    EXPECT_EQ(window.Width(), 1920);
    window.SetSize(0, -5);
    // A size of zero or less is raised to 1, which keeps divisions such as the aspect ratio
    // defined.
    EXPECT_EQ(window.Width(), 1);
    EXPECT_TRUE(window.PollEvents());
    window.Close();
    // PollEvents returning false is how a main loop learns that the window was closed.
    EXPECT_FALSE(window.PollEvents());
}

TEST(Headless, NoServiceStartsSdl) {
    engine::HeadlessWindow window;
    engine::Input input;
    engine::MemoryStorage storage;
    SystemDevice device(storage, true);
    engine::HeadlessClock clock;
    device.SetKeepAwake(true);
    window.PollEvents();
    input.BeginFrame(0);
    window.Present();
    double before = clock.Seconds();
    clock.SleepFor(30);  // returns at once
    // The clock does not jump ahead by the 30 seconds either.
    EXPECT_LT(clock.Seconds() - before, 5.0);
    // SDL_WasInit returns a mask of the running subsystems, so 0 means none.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST(Clock, SystemClockIsMonotonicAndSleeps) {
    engine::SystemClock clock;
    double a = clock.Seconds();
    clock.SleepFor(0.02);
    double b = clock.Seconds();
    // One millisecond of slack under the 20 asked for allows for timer rounding.
    EXPECT_GE(b - a, 0.019);
    EXPECT_GE(a, 0.0);
}

TEST(Headless, PlatformSetIsBuiltWithoutSdlAndLoadsTheTimeline) {
    testutil::TempDir dir;
    std::FILE* f = std::fopen(dir.File("in.jsonl").c_str(), "w");
    std::fputs("{\"t\":0,\"button\":\"Pause\",\"down\":true}\n", f);
    // Closing flushes the line to disk, which must happen before CreatePlatform reads the file.
    std::fclose(f);
    engine::PlatformOptions options;
    options.dataDir = dir.Path() + "/data";
    options.inputFile = dir.File("in.jsonl");
    options.width = 800;
    options.height = 600;
    auto p = engine::CreatePlatform(options);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->window->IsHeadless());
    EXPECT_EQ(p->window->Width(), 800);
    EXPECT_EQ(p->storage->DataPath(), dir.Path() + "/data");
    // The id file is there although no one asked for the id: building the set already creates it.
    EXPECT_TRUE(p->storage->FileExists(SystemDevice::kIdFileName));
    // The entry at t = 0 is due in the first frame, and GetButtonDown reports it only after
    // BeginFrame.
    p->input->BeginFrame(0);
    EXPECT_TRUE(p->input->GetButtonDown("Pause"));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}
