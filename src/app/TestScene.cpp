#include "app/TestScene.h"

#include "engine/render/RenderDemo.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"

namespace {
engine::RenderWorld* gWorld = nullptr;

// Animates the demo content; the render world steps its particles and trails.
class TestSceneDirector : public engine::Behaviour {
public:
    void OnCreate() override {
        gWorld->ClearObjects();
        engine::BuildRenderDemo(*gWorld);
    }
    void Update() override {
        // The renderer steps the world's particles and trails itself.
        engine::AnimateRenderDemo(*gWorld, static_cast<float>(engine::Time::Now()));
    }
    void OnDestroy() override { gWorld->ClearObjects(); }
};
}  // namespace

void RegisterTestScene(engine::RenderWorld& world) {
    gWorld = &world;
    engine::SceneManager::Register("TestScene", [] {
        engine::GameObject* root = engine::GameObject::Create("TestScene");
        root->AddComponent<TestSceneDirector>();
    });
}
