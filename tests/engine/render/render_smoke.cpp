// Opens a window with an OpenGL 3.3 core context, renders the demo scene for a
// number of frames, writes the last frame as a PNG and fails when the picture
// is blank (too few colours, or nearly one brightness everywhere), has no
// blue sky at the top or no ground below it, or errors were logged.
//   render_smoke [--frames N] [--out file.png] [--width W] [--height H] [--effect 1]
// --effect 1 runs the picture through an image effect (a quarter-size target
// and back, tinted warm) so render targets and Blit are exercised too.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/InputState.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderDemo.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"

namespace {
constexpr int kMinColours = 64;
constexpr double kMinSpread = 6.0;

// Mean colour of the rows [y0, y1) of a top-first RGBA picture.
engine::Vec3 BandMean(const std::vector<std::uint8_t>& px, int w, int y0, int y1) {
    engine::Vec3 sum(0.f);
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            sum += engine::Vec3(p[0], p[1], p[2]);
        }
    return sum / float(std::max(1, (y1 - y0) * w));
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "render_smoke: %s\n", why.c_str());
    return 1;
}
}  // namespace

// --check FILE: judges a picture another program wrote (the game binary's
// --screenshot) by the same measures, without opening a window.
int CheckPicture(const char* path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path, &w, &h, &n, 4);
    if (!data) return Fail(std::string("cannot read ") + path);
    std::vector<std::uint8_t> px(data, data + std::size_t(w) * h * 4);
    stbi_image_free(data);
    engine::PictureSpread spread = engine::MeasureSpread(w, h, px);
    std::printf("render_smoke: %s %dx%d, %d colours, brightness spread %.1f\n", path, w, h, spread.distinctColors,
                spread.brightnessStdDev);
    if (spread.distinctColors < kMinColours || spread.brightnessStdDev < kMinSpread) return Fail("the picture is blank");
    if (BandMean(px, w, 0, h / 10).z < BandMean(px, w, 0, h / 10).x + 20.f)
        return Fail("no blue sky at the top of the picture");
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "--check")) return CheckPicture(argv[2]);
    int frames = 90, width = 1280, height = 720;
    bool effect = false;
    std::string out = "render_smoke.png";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--width")) width = std::max(16, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--height")) height = std::max(16, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--effect")) effect = std::atoi(argv[i + 1]) != 0;
    }
    // The game's own window: the same GL 3.3 core context the renderer gets in play.
    engine::Input input;
    engine::SdlWindow::Options options;
    options.title = "render smoke";
    options.width = width;
    options.height = height;
    options.hidden = true;
    auto window = engine::SdlWindow::Create(input, options);
    if (!window) return Fail("no window with an OpenGL 3.3 core context (see the log line above)");
    int status = 0;
    {
        engine::RenderWorld world;
        world.SetScreenSize(window->Width(), window->Height());
        engine::GLRenderer renderer(world);
        std::size_t errorsBefore = engine::Log::ErrorCount();  // a broken shader is logged in Init
        if (!renderer.Init()) {
            status = Fail("the GL renderer did not start");
        } else {
            engine::RenderDemo demo = engine::BuildRenderDemo(world);
            auto tint = std::make_shared<engine::Material>(engine::Shader::Blit, "WarmTint");
            tint->SetMainColor(engine::Color(1.f, 0.85f, 0.7f, 1.f));
            if (effect)
                demo.camera->onRenderImage = [&](const engine::TexturePtr& src, const engine::TexturePtr& dst) {
                    engine::TexturePtr small = world.GetTemporaryScaled(4);
                    world.Blit(src, small, nullptr, 0);
                    world.Blit(small, dst, tint.get(), 0);
                    world.ReleaseTemporary(small);
                };
            const float dt = 1.f / 60.f;
            for (int f = 0; f < frames; ++f) {
                window->PollEvents();
                engine::AnimateRenderDemo(world, f * dt);
                world.Update(dt, dt);
                renderer.RenderFrame();
                if (f + 1 < frames) window->Present();
            }
            int w = 0, h = 0;
            auto px = renderer.ReadPixels(w, h);
            engine::PictureSpread spread = engine::MeasureSpread(w, h, px);
            const engine::FrameStats& st = world.Stats();
            std::printf("render_smoke: %dx%d%s, %d colours, brightness spread %.1f, %d meshes, %d particles, %d trails\n",
                        w, h, effect ? " through an image effect" : "", spread.distinctColors,
                        spread.brightnessStdDev, st.meshes, st.particles, st.trails);
            if (effect && st.blits != 2) status = Fail("the image effect did not blit twice");
            if (!engine::SavePng(out, w, h, px)) status = Fail("cannot write " + out);
            else if (spread.distinctColors < kMinColours || spread.brightnessStdDev < kMinSpread)
                status = Fail("the picture is blank");
            else if (BandMean(px, w, 0, h / 10).z < BandMean(px, w, 0, h / 10).x + 20.f)
                status = Fail("no blue sky at the top of the picture");
            else if (glm::length(BandMean(px, w, h * 7 / 10, h) - BandMean(px, w, 0, h / 10)) < 40.f)
                status = Fail("the lower part of the picture looks like the sky: no ground drawn");
            else if (engine::Log::ErrorCount() > errorsBefore)
                status = Fail("errors were logged while rendering");
            renderer.Shutdown();
        }
    }
    return status;
}
