#pragma once
// A whole picture (not an atlas sprite) with a uv rectangle: uv offset and
// tiling for scrolling backdrops and maps.
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Widget.h"

namespace engine {

class TextureWidget : public Widget {
public:
    TextureWidget() = default;
    TextureWidget(const TextureWidget&) = default;

    const TexturePtr& GetTexture() const { return texture_; }
    void SetTexture(TexturePtr texture);
    // An asset path ("ui/backdrops/map.png"); a missing file gives the placeholder picture (logged).
    void LoadTexture(const std::string& assetPath);
    // x, y: the offset; width, height: the part of the picture shown (1, 1 = all of it).
    UIRect UVRect() const { return uv_; }
    void SetUVRect(UIRect uv);
    void SetUVOffset(Vec2 offset);

    void Fill(UIDrawContext& dc) override;

private:
    TexturePtr texture_;
    UIRect uv_{0, 0, 1, 1};  // xMin/yMin = offset, Width/Height = extent
};

}  // namespace engine
