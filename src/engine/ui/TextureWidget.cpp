/*
 * Draws one texture stretched over the widget, showing the part chosen by a uv rectangle, and
 * draws nothing while no texture is set.
 */
#include "engine/ui/TextureWidget.h"

#include "engine/base/Assets.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {

void TextureWidget::SetTexture(TexturePtr texture) {
    texture_ = std::move(texture);
    MarkChanged();
}

void TextureWidget::LoadTexture(const std::string& assetPath) {
    TexturePtr t = Textures::Load(AssetPath(assetPath));
    if (t) t->mipmaps = false;
    SetTexture(t);
}

void TextureWidget::SetUVRect(UIRect uv) {
    if (uv == uv_) return;
    uv_ = uv;
    MarkChanged();
}

void TextureWidget::SetUVOffset(Vec2 o) {
    // Moves the window without changing its extent, so scrolling keeps the zoom.
    SetUVRect({o.x, o.y, o.x + uv_.Width(), o.y + uv_.Height()});
}

void TextureWidget::Fill(UIDrawContext& dc) {
    if (!texture_) return;
    dc.Quad(texture_, LocalRect(), uv_, FinalColor());
}

}  // namespace engine
