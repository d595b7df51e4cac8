#pragma once
// Builds the platform services of one run, real or headless, in the right
// order (the window feeds the input; the device keeps its id in the storage).
// Audio is separate: engine::CreateAudio(headless) in engine/audio/Audio.h.
#include <memory>
#include <string>

#include "engine/platform/Clock.h"
#include "engine/platform/FileStorage.h"
#include "engine/platform/InputState.h"
#include "engine/platform/SystemDevice.h"
#include "engine/platform/Window.h"

namespace engine {

struct PlatformOptions {
    bool headless = true;
    std::string dataDir;      // "" = DefaultDataDir() (the binary's --data-dir)
    std::string inputFile;    // "" = none (the binary's --input)
    int width = 1280, height = 720;  // window size, or the virtual screen headless
    int x = -1, y = -1;              // window position (-1: centred)
    std::string title = "Skylance";
    bool hiddenWindow = false;
};

struct Platform {
    bool headless = true;
    // Declared in dependency order, so destruction runs window first.
    std::unique_ptr<Input> input;
    std::unique_ptr<IWindow> window;
    std::unique_ptr<IClock> clock;
    std::unique_ptr<FileStorage> storage;
    std::unique_ptr<SystemDevice> device;
};

// Null (with a logged reason) only when a window was asked for and cannot be
// made; a bad input file is logged and the run goes on without it.
std::unique_ptr<Platform> CreatePlatform(const PlatformOptions& options);

}  // namespace engine
