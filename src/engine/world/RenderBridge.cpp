/*
 * Owns the render world, lists the registered components and brings the world up to date before
 * each draw. Every component stores its list index and the generation it joined under. The index
 * lets Remove work without a search, and the generation lets Reset detach them all at once.
 */
#include "engine/world/RenderBridge.h"

#include "engine/scene/Time.h"
#include "engine/world/RenderComponent.h"

namespace engine {

RenderBridge& RenderBridge::Get() {
    static RenderBridge bridge;
    return bridge;
}

RenderBridge::RenderBridge() : world_(std::make_unique<RenderWorld>()) {}

void RenderBridge::Add(RenderComponent* c) {
    c->generation_ = generation_;
    c->bridgeIndex_ = live_.size();
    live_.push_back(c);
}

void RenderBridge::Remove(RenderComponent* c) {
    // The last entry fills the gap: removing index 1 of 4 moves entry 3 into slot 1 and corrects
    // its stored index. A second removal, or one after Reset, fails these checks and does nothing.
    if (c->generation_ != generation_ || c->bridgeIndex_ >= live_.size() || live_[c->bridgeIndex_] != c) return;
    std::size_t i = c->bridgeIndex_;
    live_[i] = live_.back();
    live_[i]->bridgeIndex_ = i;
    live_.pop_back();
    c->generation_ = 0;
}

void RenderBridge::SyncAll() {
    for (RenderComponent* c : live_)
        if (c->IsActiveAndEnabled()) c->Sync(*world_);
}

void RenderBridge::Frame(float dt, float unscaledDt) {
    SyncAll();
    world_->Update(dt, unscaledDt);
}

void RenderBridge::Reset() {
    for (RenderComponent* c : live_) c->generation_ = 0;
    live_.clear();
    world_->ClearObjects();
    ++generation_;
}

void SyncedRenderer::RenderFrame() {
    RenderBridge::Get().Frame(Time::Delta(), Time::UnscaledDelta());
    if (inner_) inner_->RenderFrame();
}

std::vector<std::uint8_t> SyncedRenderer::ReadPixels(int& width, int& height) {
    if (inner_) return inner_->ReadPixels(width, height);
    width = height = 0;
    return {};
}

bool SyncedRenderer::SaveScreenshot(const std::string& path) {
    return inner_ ? inner_->SaveScreenshot(path) : IRenderer::SaveScreenshot(path);
}

}  // namespace engine
