// Opens a window with an OpenGL 3.3 core context, loads the "UIDemo" layout
// (Persian presentation-form and Latin labels, sliced and filled sprites, a
// button, bars), draws it over a cleared camera for a few frames, writes the
// last frame as a PNG and fails when nothing was drawn: too few colours, no
// light text pixels inside the Persian title's rectangle, or errors logged.
//   ui_smoke [--frames N] [--out file.png] [--width W] [--height H]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/InputState.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRoot.h"

namespace {
int Fail(const std::string& why) {
    std::fprintf(stderr, "ui_smoke: %s\n", why.c_str());
    return 1;
}

// Pixels of a top-first RGBA picture inside a screen rectangle (origin bottom-left)
// that are light (text) and dark (outline or backdrop).
void CountInside(const std::vector<std::uint8_t>& px, int w, int h, engine::UIRect r, int& light, int& dark) {
    light = dark = 0;
    for (int y = std::max(0, int(r.yMin)); y < std::min(h, int(r.yMax)); ++y)
        for (int x = std::max(0, int(r.xMin)); x < std::min(w, int(r.xMax)); ++x) {
            const std::uint8_t* p = &px[(std::size_t(h - 1 - y) * w + x) * 4];
            int sum = p[0] + p[1] + p[2];
            if (sum > 600) ++light;
            else if (sum < 120) ++dark;
        }
}
}  // namespace

int main(int argc, char** argv) {
    int frames = 10, width = 1280, height = 720;
    std::string out = "ui_smoke.png";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--width")) width = std::max(16, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--height")) height = std::max(16, std::atoi(argv[i + 1]));
    }
    // The game's own window: the same GL 3.3 core context the renderer gets in play.
    engine::Input input;
    engine::SdlWindow::Options options;
    options.title = "ui smoke";
    options.width = width;
    options.height = height;
    options.hidden = true;
    auto window = engine::SdlWindow::Create(input, options);
    if (!window) return Fail("no window with an OpenGL 3.3 core context (see the log line above)");
    int status = 0;
    {
        engine::RenderWorld world;
        world.SetScreenSize(window->Width(), window->Height());
        engine::Camera* cam = world.CreateCamera();
        cam->clear = engine::ClearMode::SolidColor;
        cam->background = engine::Color(0.16f, 0.3f, 0.45f, 1.f);
        engine::GLRenderer renderer(world);
        std::size_t errorsBefore = engine::Log::ErrorCount();
        if (!renderer.Init()) {
            status = Fail("the GL renderer did not start");
        } else {
            engine::UIRoot* root = engine::UIRoot::Create("UI", &world, nullptr);
            engine::GameObject* screen = engine::UILayouts::Load("UIDemo", root->transform());
            if (!screen) {
                status = Fail("the UIDemo layout did not load");
            } else {
                for (int f = 0; f < frames; ++f) {
                    window->PollEvents();
                    renderer.RenderFrame();
                    if (f + 1 < frames) window->Present();
                }
                int w = 0, h = 0;
                auto px = renderer.ReadPixels(w, h);
                engine::PictureSpread spread = engine::MeasureSpread(w, h, px);
                // Where the Persian title was laid out, in screen pixels.
                auto* title = engine::FindWidget<engine::Label>(screen, "lblTitleFa");
                engine::UIRect r = title ? title->LocalRect() : engine::UIRect{};
                engine::Vec2 a = title ? root->UIToScreen(engine::Vec2(title->RootMatrix() * engine::Vec4(r.xMin, r.yMin, 0, 1)))
                                       : engine::Vec2(0);
                engine::Vec2 b = title ? root->UIToScreen(engine::Vec2(title->RootMatrix() * engine::Vec4(r.xMax, r.yMax, 0, 1)))
                                       : engine::Vec2(0);
                int light = 0, dark = 0;
                CountInside(px, w, h, {a.x, a.y, b.x, b.y}, light, dark);
                const engine::FrameStats& st = world.Stats();
                std::printf("ui_smoke: %dx%d, %d colours, %d overlay batches, %zu triangles, Persian title %dx%d px with %d light and %d dark pixels\n",
                            w, h, spread.distinctColors, st.overlayBatches, st.overlayTriangles, int(b.x - a.x),
                            int(b.y - a.y), light, dark);
                if (!engine::SavePng(out, w, h, px)) status = Fail("cannot write " + out);
                else if (spread.distinctColors < 64) status = Fail("the picture is blank");
                else if (!title || light < 200 || dark < 50) status = Fail("the Persian title was not drawn");
                else if (engine::Log::ErrorCount() > errorsBefore) status = Fail("errors were logged while drawing");
            }
            engine::World::Get().Reset();
            renderer.Shutdown();
        }
    }
    return status;
}
