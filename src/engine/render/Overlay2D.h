#pragma once
// The 2D pass drawn over every camera: textured, coloured triangles in screen
// pixels (origin bottom-left, y up), alpha-blended in submission order, with an
// optional scissor rectangle per batch. The UI toolkit fills it each frame
// through a provider; the GL renderer draws it last, the headless renderer only
// builds and counts it.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/render/Texture.h"

namespace engine {

struct OverlayVertex {
    Vec2 position;  // pixels
    Vec2 uv;        // (0,0) is the picture's bottom-left corner
    Color color;
};

// A scissor rectangle in pixels; width < 0 means "no clipping".
struct OverlayClip {
    int x = 0, y = 0, width = -1, height = -1;
    bool Enabled() const { return width >= 0; }
    bool operator==(const OverlayClip&) const = default;
};

struct OverlayBatch {
    TexturePtr texture;  // null draws untextured (white)
    OverlayClip clip;
    std::uint32_t first = 0;  // first vertex
    std::uint32_t count = 0;  // vertices (three per triangle)
};

class Overlay2D {
public:
    using Provider = std::function<void(Overlay2D&)>;

    void Clear();
    // One triangle; consecutive triangles with the same texture and clip share a batch.
    void AddTriangle(const TexturePtr& texture, const OverlayClip& clip, const OverlayVertex& a,
                     const OverlayVertex& b, const OverlayVertex& c);
    // A quad given by its corners in order around it (two triangles).
    void AddQuad(const TexturePtr& texture, const OverlayClip& clip, const OverlayVertex (&corners)[4]);

    const std::vector<OverlayVertex>& Vertices() const { return vertices_; }
    const std::vector<OverlayBatch>& Batches() const { return batches_; }
    std::size_t TriangleCount() const { return vertices_.size() / 3; }

    // Providers fill the overlay in the order they were added (lowest order first).
    int AddProvider(Provider provider, int order = 0);
    void RemoveProvider(int id);
    // Clears and asks every provider for this frame's geometry (the renderers call it).
    void Build();

private:
    struct Entry {
        int id;
        int order;
        Provider fn;
    };
    std::vector<OverlayVertex> vertices_;
    std::vector<OverlayBatch> batches_;
    std::vector<Entry> providers_;
    int nextId_ = 1;
};

}  // namespace engine
