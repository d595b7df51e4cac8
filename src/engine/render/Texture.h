#pragma once
// An RGBA8 picture on the CPU (loaded with stb) or a render target living only
// on the GPU. The GL renderer uploads a texture on first use and after Touch().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Nearest, Bilinear };

class Texture {
public:
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4, top row first; empty for targets
    TextureWrap wrap = TextureWrap::Repeat;
    TextureFilter filter = TextureFilter::Bilinear;
    bool mipmaps = true;
    bool placeholder = false;   // a stand-in for a file that could not be read
    bool renderTarget = false;  // drawn into by a camera or Blit
    bool depth = false;         // render target with a depth buffer

    std::uint64_t Version() const { return version_; }
    void Touch();
    // RGBA of one pixel (x from the left, y from the top); zeros outside.
    std::uint32_t PixelAt(int x, int y) const;

private:
    std::uint64_t version_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

namespace Textures {
// A solid colour (0-255 per channel).
TexturePtr Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255, int size = 4);
// Magenta and black checks: what a missing file looks like on screen.
TexturePtr Placeholder(const std::string& name);
// PNG/JPEG from a file or memory. maxSize > 0 halves the picture until both
// sides fit (2048 clamps a 4096 JPEG to 2048). A failure logs one line naming
// the file and gives the placeholder.
TexturePtr Load(const std::string& path, int maxSize = 0);
TexturePtr LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name, int maxSize = 0);
// A render target of the given size (GPU only).
TexturePtr RenderTarget(int width, int height, bool withDepth = true, const std::string& name = "RenderTexture");
// Halves the picture (box filter) until both sides are <= maxSize.
void ClampSize(Texture& tex, int maxSize);
}  // namespace Textures

}  // namespace engine
