/*
 * Keeps a mesh, its detail levels and a shared material in the component and mirrors them into a
 * render-world instance. The members hold their values with or without an instance, so what a
 * setter stores before creation goes into the instance when it is built. From then on the setters
 * write to both places, and Sync copies the pose, layer and flags.
 */
#include "engine/world/MeshRenderer.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/world/MeshLibrary.h"

namespace engine {

void MeshRenderer::Resolve() {
    // A mesh or material already set by code wins over the name; an empty material name falls back
    // to a grey lit one.
    if (!mesh_ && !mesh.empty()) mesh_ = MeshLibrary::GetMesh(mesh);
    if (!shared_) shared_ = material.empty() ? Materials::Lit(Color(0.7f, 0.7f, 0.7f)) : MeshLibrary::GetMaterial(material);
}

void MeshRenderer::SetMesh(MeshPtr m) {
    mesh_ = std::move(m);
    lods_.clear();  // they stood for the old mesh
    if (MeshInstance* i = Instance()) {
        i->mesh = mesh_;
        i->lods.clear();
    }
}

void MeshRenderer::SetLods(std::vector<MeshLod> lods) {
    lods_ = std::move(lods);
    if (MeshInstance* i = Instance()) i->lods = lods_;
}

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
    shared_ = std::move(m);
    if (MeshInstance* i = Instance()) i->SetSharedMaterial(shared_);
}

Material* MeshRenderer::InstanceMaterial() {
    MeshInstance* i = Instance();
    return i ? &i->InstanceMaterial() : nullptr;
}

void MeshRenderer::CreateRenderObject(RenderWorld& world) {
    Resolve();
    instance_ = world.CreateMeshInstance(mesh_, shared_, transform()->LocalToWorldMatrix(), layer);
    instance_->lods = lods_;
}

void MeshRenderer::ReleaseRenderObject(RenderWorld& world) {
    world.Destroy(instance_);
    instance_ = nullptr;
}

void MeshRenderer::SetVisible(bool visible) {
    // Enabling the object is not enough: with draws false the instance stays hidden.
    if (instance_) instance_->visible = visible && draws;
}

void MeshRenderer::Sync(RenderWorld&) {
    if (!instance_) return;
    instance_->model = transform()->LocalToWorldMatrix();
    instance_->layer = layer;
    instance_->terrain = countsAsTerrain;
    if (!draws) instance_->visible = false;
}

}  // namespace engine
