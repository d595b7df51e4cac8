/*
 * Loads scenes through SceneManager, where the name selects a JSON file, a registered builder or
 * both, and checks what happens to the scene before. LoadAsync queues a load that advances with
 * each Tick, while LoadNow finishes within the call. The old scene's objects go when the new one
 * is ready, except those marked with DontDestroyOnLoad. A load from inside a hook follows the same
 * delay of memory release as any other destroy.
 */
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {
class TestEngine : public Behaviour {
public:
    float speed = 1;
};

class SceneManagerTest : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ComponentRegistry::Register<TestEngine>("TestEngine").Field("speed", &TestEngine::speed);
        // Needed as well as the scene directory, because scene files can place prefabs.
        Prefabs::SetDirectory(SKYLANCE_SOURCE_DIR "/tests/engine/scene/data/prefabs");
        SceneManager::SetDirectory(SKYLANCE_SOURCE_DIR "/tests/engine/scene/data/scenes");
    }
};
}  // namespace

TEST_F(SceneManagerTest, AsyncLoadReplacesSceneBelowKeptObjects) {
    int built = 0;
    SceneManager::Register("Hangar", [&] {
        ++built;
        GameObject::Create("HangarManager");
    });
    GameObject* server = GameObject::Create("ServerManager");
    GameObject::DontDestroyOnLoad(server);
    Handle<GameObject> old(GameObject::Create("OldLevel"));

    auto op = SceneManager::LoadAsync("Hangar");
    float last = -1;
    int frames = 0;
    // The frame limit keeps a load that never finishes from hanging the test run.
    while (!op->IsDone() && frames < 10) {
        EXPECT_TRUE(old) << "the old scene stays until the new one is ready";
        // Progress may stand still but not fall back; starting from -1 lets the first reading of 0
        // pass.
        EXPECT_GE(op->Progress(), last);
        last = op->Progress();
        SceneManager::Tick();
        ++frames;
    }
    ASSERT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_GT(frames, 1);  // spread over frames
    EXPECT_EQ(op->Progress(), 1.f);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(SceneManager::ActiveScene(), "Hangar");
    EXPECT_FALSE(old);
    EXPECT_TRUE(server->IsAlive());
    EXPECT_NE(GameObject::Find("HangarManager"), nullptr);
    // The builder made only HangarManager, so Floor and Display prove that the scene file was read
    // too.
    EXPECT_NE(GameObject::Find("Floor"), nullptr);
    GameObject* display = GameObject::Find("Display");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetComponent<TestEngine>()->speed, 40.f);
    EXPECT_NE(display->FindChild("Body/Flame"), nullptr);
}

TEST_F(SceneManagerTest, UnknownSceneFailsAndKeepsTheCurrentOne) {
    Handle<GameObject> current(GameObject::Create("Current"));
    auto op = SceneManager::LoadAsync("Level 77");
    for (int i = 0; i < 5; ++i) SceneManager::Tick();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    // The name is checked before anything is unloaded, so a mistyped scene does not leave the game
    // empty.
    EXPECT_TRUE(current);
    EXPECT_TRUE(Reported({"unknown scene 'Level 77'"}));
    EXPECT_FALSE(SceneManager::LoadNow("Level 77"));
}

TEST_F(SceneManagerTest, MalformedSceneFileLeavesAPlaceholderAndBuilderStillRuns) {
    bool built = false;
    SceneManager::Register("Level 9", [&] { built = true; });
    // A broken file does not count as a failed load: the call returns true, the builder runs, and
    // one placeholder stands in for the file's content.
    EXPECT_TRUE(SceneManager::LoadNow("Level 9"));
    EXPECT_TRUE(built);
    EXPECT_TRUE(Reported({"Level 9.json", "malformed JSON"}));
    EXPECT_EQ(GameObject::FindObjectsOfType<Placeholder>().size(), 1u);
}

TEST_F(SceneManagerTest, LoadsRunOneAfterAnother) {
    SceneManager::Register("A", [] { GameObject::Create("InA"); });
    SceneManager::Register("B", [] { GameObject::Create("InB"); });
    auto a = SceneManager::LoadAsync("A");
    auto b = SceneManager::LoadAsync("B");
    for (int i = 0; i < 10 && !b->IsDone(); ++i) SceneManager::Tick();
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone());
    // InA is gone because the second load replaced the finished first scene. Had the two loads
    // been mixed, both objects could be present.
    EXPECT_EQ(GameObject::Find("InA"), nullptr);
    EXPECT_NE(GameObject::Find("InB"), nullptr);
    EXPECT_EQ(SceneManager::ActiveScene(), "B");
}

namespace {
class LoadsFromUpdate : public Behaviour {
public:
    // Points to a local of the test, so the result can be read after this object is gone.
    bool* after = nullptr;
    void Update() override {
        // Destroys the very object whose Update is running, so the line after it works only
        // because memory is kept until the phase ends.
        SceneManager::LoadNow("Next");
        *after = gameObject()->Name() == "Old";  // its own memory is still valid here
    }
};
}  // namespace

TEST_F(SceneManagerTest, LoadingFromInsideAHookFreesTheOldSceneAtPhaseEnd) {
    SceneManager::Register("Next", [] { GameObject::Create("NewThing"); });
    bool after = false;
    GameObject* old = GameObject::Create("Old");
    old->AddComponent<LoadsFromUpdate>()->after = &after;
    Handle<GameObject> h(old);
    World::Get().RunUpdate();
    EXPECT_TRUE(after);
    EXPECT_FALSE(h);
    EXPECT_NE(GameObject::Find("NewThing"), nullptr);
    // Still includes the old object, though its handle is already dead. Ending the phase removes
    // just that one and leaves the new scene in place.
    std::size_t count = World::Get().ObjectCount();
    World::Get().EndPhase();
    EXPECT_EQ(World::Get().ObjectCount(), count - 1);
}
