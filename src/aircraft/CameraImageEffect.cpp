/*
 * Hooks a chain of image effects into a camera's render callback. Refresh installs the callback
 * when at least one effect on the camera's object is wanted and removes it otherwise. The callback
 * gathers the wanted effects again at draw time, so an installed one needs no renewal when the set
 * changes.
 */
#include "aircraft/CameraImageEffect.h"

#include <vector>

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/RenderBridge.h"

namespace {
std::vector<CameraImageEffect*> WantedOn(const engine::GameObject* go) {
    std::vector<CameraImageEffect*> out;
    if (!go) return out;
    for (CameraImageEffect* e : go->GetComponents<CameraImageEffect>())
        if (e->Wanted()) out.push_back(e);
    return out;
}
}  // namespace

void CameraImageEffect::Refresh() {
    if (!cam) cam = GetComponent<engine::CameraComponent>();
    engine::Camera* c = cam ? cam->GetCamera() : nullptr;
    if (!c) return;
    if (WantedOn(cam->gameObject()).empty()) {
        c->onRenderImage = nullptr;
        return;
    }
    if (c->onRenderImage) return;
    const engine::Handle<engine::GameObject> owner(cam->gameObject());
    c->onRenderImage = [owner](const engine::TexturePtr& src, const engine::TexturePtr& dst) {
        engine::RenderWorld& world = engine::RenderBridge::Get().World();
        const std::vector<CameraImageEffect*> chain = WantedOn(owner.Get());
        if (chain.empty()) {
            world.Blit(src, dst);
            return;
        }
        engine::TexturePtr in = src;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const bool last = i + 1 == chain.size();
            engine::TexturePtr out = last ? dst : world.GetTemporary(src->width, src->height);
            chain[i]->RenderImage(world, in, out);
            // The camera's own picture did not come from the pool, so just the intermediate
            // targets go back, each after the effect that read it has run.
            if (in != src) world.ReleaseTemporary(in);
            in = out;
        }
    };
}
