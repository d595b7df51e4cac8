/*
 * Writes RGBA buffers as PNG files or JPEG bytes and measures how varied a picture is. The
 * functions that take a buffer first check its size against the sides, because stb and the pixel
 * loop read width * height * 4 bytes without a bounds check. SaveScreenshot joins a renderer's
 * ReadPixels to SavePng.
 */
#include "engine/render/Screenshot.h"

#include <cmath>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

bool SavePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    // The cast makes the whole product std::size_t, so large sides do not overflow int.
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * height * 4) {
        Log::Error("Screenshot '" + path + "' not written: no picture");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("Screenshot '" + path + "' not written: cannot write the file");
        return false;
    }
    return true;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality) {
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * height * 4) return out;
    // stb delivers the JPEG in pieces through a plain function pointer, so the lambda captures
    // nothing and gets the vector through ctx.
    auto append = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    // A failed encode may already have appended some bytes; clearing them keeps the promise of an
    // empty result.
    if (!stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), quality)) out.clear();
    return out;
}

PictureSpread MeasureSpread(int width, int height, const std::vector<std::uint8_t>& rgba) {
    PictureSpread s;
    std::size_t n = std::size_t(std::max(width, 0)) * std::max(height, 0);
    if (n == 0 || rgba.size() < n * 4) return s;
    std::unordered_set<std::uint32_t> colours;
    double sum = 0.0, sumSq = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        // Packs the top 5 bits of each channel into a 15-bit key: (255, 128, 0) gives 31, 16, 0
        // and so 32256.
        colours.insert((std::uint32_t(p[0] >> 3) << 10) | (std::uint32_t(p[1] >> 3) << 5) | (p[2] >> 3));
        double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        sum += y;
        sumSq += y * y;
    }
    double mean = sum / n;
    s.distinctColors = static_cast<int>(colours.size());
    // Rounding can push the variance of a flat picture just below zero, and the root would then be
    // NaN. Half black and half white gives 127.5.
    s.brightnessStdDev = std::sqrt(std::max(0.0, sumSq / n - mean * mean));
    return s;
}

bool IRenderer::SaveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px = ReadPixels(w, h);
    // A headless renderer returns 0 x 0 and no bytes, which SavePng logs and refuses.
    return SavePng(path, w, h, px);
}

}  // namespace engine
