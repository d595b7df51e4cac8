/*
 * Paints a cockpit picture pixel by pixel and shows it on an alpha-blended quad. DrawCockpit lays
 * shapes one over another into an initially transparent buffer, so the order of the fills decides
 * what covers what, and unpainted pixels let the world through. CockpitPicture draws a name on
 * first request and keeps the texture in a static map. LateUpdate does nothing until Build has
 * made the material; after that it swaps the picture when the owner's texture name changes and
 * dims it with the ambient light.
 */
#include "aircraft/CockpitOverlay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "aircraft/Player.h"
#include "engine/render/MeshBuilder.h"
#include "engine/scene/GameObject.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Shader.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/RenderBridge.h"

namespace {
// A view over the texture's RGBA bytes, row by row from the top. It holds a reference, so the
// vector must outlive it and keep its size of w * h * 4.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t>& px;
    // Paints (r, g, b) with opacity a over what is there.
    void Put(int x, int y, int r, int g, int b, int a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
        // Dividing by the combined opacity keeps the stored colour free of the alpha, so a faint
        // layer on an empty pixel is not darkened: there d is 0, out equals s, and the colour
        // comes out as v, give or take the truncation.
        const float s = a / 255.f, d = p[3] / 255.f, out = s + d * (1 - s);
        auto mix = [&](std::uint8_t& c, int v) { c = std::uint8_t(out > 0 ? (v * s + c * d * (1 - s)) / out : 0); };
        mix(p[0], r);
        mix(p[1], g);
        mix(p[2], b);
        p[3] = std::uint8_t(std::lround(out * 255));
    }
    // The shape is tested at pixel centres, hence the added 0.5. A pixel is either in or out, so
    // edges are hard.
    void Fill(const std::function<bool(float, float)>& inside, int r, int g, int b, int a) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (inside(x + 0.5f, y + 0.5f)) Put(x, y, r, g, b, a);
    }
};

float Dist2(float x, float y, float cx, float cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); }

// Distance from a point to the segment a-b.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    // The clamp holds the nearest point between the ends, which rounds the caps of a stroke. The
    // two ends must differ, or the division is by zero.
    const float vx = bx - ax, vy = by - ay;
    const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.f, 1.f);
    return std::sqrt(Dist2(x, y, ax + t * vx, ay + t * vy));
}

engine::TexturePtr DrawCockpit(const std::string& name) {
    auto tex = std::make_shared<engine::Texture>();
    const int W = CockpitOverlay::Width, H = CockpitOverlay::Height;
    tex->name = name;
    tex->width = W;
    tex->height = H;
    tex->wrap = engine::TextureWrap::Clamp;
    tex->mipmaps = false;
    tex->pixels.assign(std::size_t(W) * H * 4, 0);
    Canvas c{W, H, tex->pixels};
    const float cx = W * 0.5f;
    // A small per-model variation, so that models do not all look alike.
    const std::size_t hash = std::hash<std::string>{}(name);
    const float shield = 0.68f + 0.02f * float(hash % 3);
    // y grows downward, so the parabola is highest in the middle: with shield 0.68 the edge lies
    // at 244.8 at the centre and at 288 at the sides.
    auto shieldTop = [&](float x) { const float u = (x - cx) / cx; return H * (shield + 0.12f * u * u); };

    // Canopy bow across the top and the two frame posts down to the glare shield.
    c.Fill([&](float x, float y) { const float u = (x - cx) / cx; return y < H * (0.045f + 0.05f * u * u); }, 34, 36, 40, 255);
    for (int side = -1; side <= 1; side += 2) {
        const float ax = cx + side * W * 0.47f, ay = H * 0.80f, bx = cx + side * W * 0.30f, by = 0.f;
        c.Fill([&](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) < 10.f; }, 34, 36, 40, 255);
        c.Fill([&](float x, float y) { const float d = SegmentDistance(x, y, ax, ay, bx, by); return d >= 10.f && d < 12.f; },
               90, 94, 100, 255);
    }
    // Glare shield and panel.
    c.Fill([&](float x, float y) { return y >= shieldTop(x); }, 40, 43, 48, 255);
    c.Fill([&](float x, float y) { const float t = shieldTop(x); return y >= t && y < t + 5.f; }, 78, 82, 88, 255);
    // Dials: dark faces, light rims, a needle each.
    const float dialY = H * 0.855f, dialR = H * 0.058f;
    const float dials[] = {0.20f, 0.33f, 0.67f, 0.80f};
    for (std::size_t i = 0; i < 4; ++i) {
        const float dx = W * dials[i];
        c.Fill([&](float x, float y) { return Dist2(x, y, dx, dialY) < dialR * dialR; }, 16, 18, 20, 255);
        c.Fill([&](float x, float y) { const float d = std::sqrt(Dist2(x, y, dx, dialY)); return d >= dialR - 2.5f && d < dialR; },
               170, 175, 180, 255);
        // Each dial reads the hash from a different bit offset. The angle runs from 0.8 to about
        // 1.91 radians, and the minus on the sine below points the needle up.
        const float a = 0.8f + 1.3f * float((hash >> (i * 4)) % 7) / 7.f;
        const float nx = dx + std::cos(a) * dialR * 0.8f, ny = dialY - std::sin(a) * dialR * 0.8f;
        c.Fill([&](float x, float y) { return SegmentDistance(x, y, dx, dialY, nx, ny) < 1.3f; }, 240, 240, 235, 255);
    }
    // The centre display.
    c.Fill([&](float x, float y) { return x > W * 0.44f && x < W * 0.56f && y > H * 0.80f && y < H * 0.92f; }, 14, 40, 22, 255);
    for (int line = 0; line < 4; ++line) {
        const float ly = H * (0.825f + 0.025f * line);
        c.Fill([&](float x, float y) { return x > W * 0.455f && x < W * (0.50f + 0.012f * line) && std::fabs(y - ly) < 1.f; },
               90, 230, 120, 255);
    }
    // The sight's glass at the centre of the view, with its reticle.
    const float gx0 = W * 0.43f, gx1 = W * 0.57f, gy0 = H * 0.40f, gy1 = shieldTop(cx) + 1.f;
    c.Fill([&](float x, float y) { return x > gx0 && x < gx1 && y > gy0 && y < gy1; }, 120, 255, 170, 22);
    c.Fill([&](float x, float y) {
        const bool inside = x > gx0 && x < gx1 && y > gy0 && y < gy1;
        // The rim has no bottom edge, since the glass ends at the glare shield.
        return inside && (x < gx0 + 2 || x > gx1 - 2 || y < gy0 + 2);
    }, 60, 64, 70, 255);
    const float rx = cx, ry = H * 0.5f, rr = H * 0.05f;
    c.Fill([&](float x, float y) { const float d = std::sqrt(Dist2(x, y, rx, ry)); return d >= rr - 1.2f && d < rr + 1.2f; },
           90, 255, 140, 210);
    c.Fill([&](float x, float y) { return Dist2(x, y, rx, ry) < 4.f; }, 90, 255, 140, 230);
    for (int side = -1; side <= 1; side += 2)
        c.Fill([&](float x, float y) {
            const float ix = rx + side * rr * 1.5f, ox = rx + side * rr * 2.6f;
            // The product is negative just between the two ends, whichever is larger, so one test
            // serves both sides; with rr at 18 the bar runs from 27 to 46.8 pixels off centre.
            return std::fabs(y - ry) < 1.f && (x - ix) * (x - ox) < 0;
        }, 90, 255, 140, 210);
    tex->Touch();
    return tex;
}
}  // namespace

engine::TexturePtr CockpitPicture(const std::string& name) {
    static std::map<std::string, engine::TexturePtr> cache;
    // The lookup adds a null entry for a new name, and the reference lets the drawing below fill
    // it in place.
    engine::TexturePtr& t = cache[name];
    if (!t) t = DrawCockpit(name.empty() ? "Cockpit" : name);
    return t;
}

void CockpitOverlay::Build(int layer) {
    material_ = std::make_shared<engine::Material>(engine::Shader::Unlit, "CockpitPlane");
    material_->blend = engine::BlendMode::Alpha;
    material_->zWrite = false;
    material_->twoSided = true;
    material_->renderQueue = 4000;  // over everything else
    material_->SetMainColor(engine::Color(1, 1, 1, 1));
    material_->SetMainTexture(CockpitPicture(""));
    auto* r = gameObject()->AddComponent<engine::MeshRenderer>();
    r->layer = layer;
    r->SetMesh(engine::MeshBuilder::Quad(1.f));
    r->SetSharedMaterial(material_);
}

void CockpitOverlay::LateUpdate() {
    if (!material_) return;
    if (Owner && Owner->CockpitTexture != shown_) {
        shown_ = Owner->CockpitTexture;
        material_->SetMainTexture(CockpitPicture(shown_));
    }
    // The frame is lit by the sky: dim at night, grey in the rain.
    const engine::Color a = engine::RenderBridge::Get().World().ambient;
    // A mean ambient of 0.25 gives 0.6; from about 0.42 up the picture has full brightness, and
    // from 0.125 down it stays at 0.3 instead of going black.
    const float k = std::clamp((a.r + a.g + a.b) / 3.f * 2.4f, 0.3f, 1.f);
    material_->SetMainColor(engine::Color(k, k, k, 1));
}
