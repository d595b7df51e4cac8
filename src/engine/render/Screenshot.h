#pragma once
// PNG writing for screenshots and the smoke test's picture checks.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// rgba is width * height * 4 bytes, top row first. Logs and returns false on failure.
bool SavePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

// JPEG bytes of an RGBA picture (top row first; alpha dropped), empty on failure.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality = 90);

// How much a picture varies: the number of distinct colours (quantised to 5 bits
// per channel) and the standard deviation of its brightness (0..255).
struct PictureSpread {
    int distinctColors = 0;
    double brightnessStdDev = 0.0;
};
PictureSpread MeasureSpread(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine
