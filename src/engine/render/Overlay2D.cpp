/*
 * Collects the frame's 2D triangles in one vertex list, with batches marking consecutive ranges of
 * it. Build empties both and then runs the providers, which add their geometry through AddTriangle
 * and AddQuad.
 */
#include "engine/render/Overlay2D.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/base/Log.h"

namespace engine {

void Overlay2D::Clear() {
    vertices_.clear();
    batches_.clear();
}

void Overlay2D::AddTriangle(const TexturePtr& texture, const OverlayClip& clip, const OverlayVertex& a,
                            const OverlayVertex& b, const OverlayVertex& c) {
    // Looks at the last batch only: textures A, B, A make three batches, because joining the two A
    // runs would change the blending order.
    if (batches_.empty() || batches_.back().texture != texture || !(batches_.back().clip == clip))
        batches_.push_back({texture, clip, static_cast<std::uint32_t>(vertices_.size()), 0});
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
    batches_.back().count += 3;
}

void Overlay2D::AddQuad(const TexturePtr& texture, const OverlayClip& clip, const OverlayVertex (&q)[4]) {
    AddTriangle(texture, clip, q[0], q[1], q[2]);
    AddTriangle(texture, clip, q[0], q[2], q[3]);
}

int Overlay2D::AddProvider(Provider provider, int order) {
    int id = nextId_++;
    providers_.push_back({id, order, std::move(provider)});
    // The stable sort keeps providers of equal order in the sequence they were added.
    std::stable_sort(providers_.begin(), providers_.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    return id;
}

void Overlay2D::RemoveProvider(int id) {
    std::erase_if(providers_, [id](const Entry& e) { return e.id == id; });
}

void Overlay2D::Build() {
    Clear();
    // A copy: a provider may remove itself (its root destroyed while drawing).
    std::vector<Entry> providers = providers_;
    for (const Entry& e : providers) {
        // A provider that throws keeps the triangles it had added, and the next ones still run.
        try {
            e.fn(*this);
        } catch (const std::exception& ex) {
            Log::Error(std::string("Overlay: a provider failed: ") + ex.what());
        }
    }
}

}  // namespace engine
