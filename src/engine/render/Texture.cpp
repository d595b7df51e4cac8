/*
 * Builds textures from decoded images, generated patterns or a bare render target description.
 * Load and LoadFromMemory both end in FromDecoded, which copies stb's pixels, shrinks them if
 * asked and turns a failed decode into the placeholder, so callers get a texture either way. Code
 * that changes pixels must finish with Touch, as the new version number is what shows the change.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>

#include "engine/base/Log.h"

// The decoder's symbols stay inside this file so no other library clashes with them.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

void Texture::Touch() {
    // One counter serves all textures, so two textures never share a version after Touch. It
    // starts at 1, leaving 0 for a texture never touched.
    static std::atomic<std::uint64_t> counter{1};
    version_ = counter++;
}

std::uint32_t Texture::PixelAt(int x, int y) const {
    // The size test also covers render targets, whose pixels are empty although width and height
    // are set.
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() < std::size_t(width) * height * 4) return 0;
    const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
    // Red lands in the top byte and alpha in the lowest, so opaque red reads 0xFF0000FF.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

namespace Textures {

TexturePtr Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, int size) {
    auto t = std::make_shared<Texture>();
    t->name = "Solid";
    t->width = t->height = std::max(size, 1);
    t->pixels.resize(std::size_t(t->width) * t->height * 4);
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = r;
        t->pixels[i + 1] = g;
        t->pixels[i + 2] = b;
        t->pixels[i + 3] = a;
    }
    t->mipmaps = false;
    t->Touch();
    return t;
}

TexturePtr Placeholder(const std::string& name) {
    auto t = std::make_shared<Texture>();
    t->name = name;
    t->width = t->height = 8;
    t->pixels.resize(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &t->pixels[(std::size_t(y) * 8 + x) * 4];
            // Halving the coordinates makes each check 2 x 2 pixels: (1, 1) gives 0 + 0 and is
            // magenta, (2, 1) gives 1 + 0 and is black.
            bool on = ((x / 2) + (y / 2)) % 2 == 0;
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
            p[3] = 255;
        }
    t->filter = TextureFilter::Nearest;
    t->mipmaps = false;
    t->placeholder = true;
    t->Touch();
    return t;
}

void ClampSize(Texture& tex, int maxSize) {
    if (maxSize <= 0 || tex.pixels.empty()) return;
    // Both sides halve together, which roughly keeps the proportions: 5000 x 3000 with a limit of
    // 2048 passes 2500 x 1500 and ends at 1250 x 750. A side of 1 stops the loop, since halving it
    // would give 0.
    while ((tex.width > maxSize || tex.height > maxSize) && tex.width > 1 && tex.height > 1) {
        // An odd side rounds down, so its last column or row is left out: a width of 5 becomes 2,
        // made from columns 0 to 3.
        int w = tex.width / 2, h = tex.height / 2;
        std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int sx, int sy) { return int(tex.pixels[(std::size_t(sy) * tex.width + sx) * 4 + c]); };
                    int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    // Adding 2 before the division rounds to nearest instead of down: a sum of 11
                    // gives 3, not 2.
                    out[(std::size_t(y) * w + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
        // The sizes change only after the pass, because the lookup above still needs the old width
        // as its row length.
        tex.pixels.swap(out);
        tex.width = w;
        tex.height = h;
    }
    tex.Touch();
}

namespace {
// Wraps what stb decoded (or reports why it could not) as a texture.
TexturePtr FromDecoded(stbi_uc* px, int w, int h, const std::string& name, int maxSize) {
    if (!px) {
        const char* why = stbi_failure_reason();
        Log::Error("Texture '" + name + "' not loaded (" + (why ? why : "no data") +
                   "); using the magenta placeholder");
        return Placeholder(name);
    }
    auto t = std::make_shared<Texture>();
    t->name = name;
    t->width = w;
    t->height = h;
    // Both loaders ask stb for 4 channels, so the buffer holds w * h * 4 bytes whatever the file
    // had. The copy lets stb's own buffer be freed right after.
    t->pixels.assign(px, px + std::size_t(w) * h * 4);
    stbi_image_free(px);
    ClampSize(*t, maxSize);
    // ClampSize returns before its own Touch when maxSize is 0, so the version has to be set here.
    t->Touch();
    return t;
}
}  // namespace

TexturePtr LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name, int maxSize) {
    int w = 0, h = 0, n = 0;
    stbi_uc* px = nullptr;
    // stb takes the length as an int. Refused input leaves px null, which leads to the
    // placeholder.
    if (data && size > 0 && size < 0x7fffffff)
        px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    return FromDecoded(px, w, h, name, maxSize);
}

TexturePtr Load(const std::string& path, int maxSize) {
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);  // before w and h are read
    return FromDecoded(px, w, h, path, maxSize);
}

TexturePtr RenderTarget(int width, int height, bool withDepth, const std::string& name) {
    auto t = std::make_shared<Texture>();
    t->name = name;
    t->width = std::max(width, 1);
    t->height = std::max(height, 1);
    t->renderTarget = true;
    t->depth = withDepth;
    t->wrap = TextureWrap::Clamp;
    t->mipmaps = false;
    t->Touch();
    return t;
}

}  // namespace Textures
}  // namespace engine
