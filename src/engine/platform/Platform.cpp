/*
 * Assembles the services of one run from its options: a branch picks either the headless window
 * and clock or the SDL window and system clock, between steps that both kinds of run share.
 */
#include "engine/platform/Platform.h"

#include "engine/base/Log.h"
#include "engine/platform/HeadlessWindow.h"
#include "engine/platform/SdlWindow.h"

namespace engine {

std::unique_ptr<Platform> CreatePlatform(const PlatformOptions& options) {
    auto p = std::make_unique<Platform>();
    p->headless = options.headless;
    p->input = std::make_unique<Input>();
    if (!options.inputFile.empty()) p->input->LoadTimeline(options.inputFile);
    if (options.headless) {
        p->window = std::make_unique<HeadlessWindow>(options.width, options.height);
        p->clock = std::make_unique<HeadlessClock>();
    } else {
        SdlWindow::Options w;
        w.title = options.title;
        w.width = options.width;
        w.height = options.height;
        w.x = options.x;
        w.y = options.y;
        w.hidden = options.hiddenWindow;
        auto window = SdlWindow::Create(*p->input, w);
        // Giving up here frees the partly filled Platform through its unique_ptr; storage and
        // device are not built yet at this point.
        if (!window) return nullptr;
        p->window = std::move(window);
        p->clock = std::make_unique<SystemClock>();
    }
    p->storage = std::make_unique<FileStorage>(options.dataDir.empty() ? DefaultDataDir() : options.dataDir);
    p->device = std::make_unique<SystemDevice>(*p->storage, options.headless);
    return p;
}

}  // namespace engine
