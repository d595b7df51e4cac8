// Seeded random churn: objects that destroy, deactivate, reparent and copy each
// other from inside their own hooks and routines. Checks that the activation
// state stays consistent and that nothing is dispatched after its destroy.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "AppFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {
// Both pointers aim at locals of the seed loop in the test, so they are good only while one seed's
// iteration runs. The hooks reach the generator and pool through them because the engine calls
// hooks without arguments.
std::mt19937* gRng = nullptr;
std::vector<Handle<GameObject>>* gPool = nullptr;
int gHooksAfterDestroy = 0;

// Gives null for an empty pool and for a handle whose object is gone, so callers must expect null
// at any time.
GameObject* Pick() {
    if (gPool->empty()) return nullptr;
    return (*gPool)[(*gRng)() % gPool->size()].Get();
}

class Chaos : public Behaviour {
public:
    void OnCreate() override { Act(); }
    void OnEnable() override { Check(); }
    void FixedStep() override {
        Check();
        if ((*gRng)() % 4 == 0) Act();
    }
    void Update() override {
        Check();
        if ((*gRng)() % 4 == 0) Act();
        if ((*gRng)() % 8 == 0) StartRoutine(Wander());
    }
    void OnDestroy() override {
        // A third of the destroys act again during teardown, so other objects can be destroyed,
        // moved or copied while this one is going.
        if ((*gRng)() % 3 == 0) Act();
    }

private:
    void Check() {
        if (!IsAlive()) ++gHooksAfterDestroy;
    }
    // Checks after both waits, because the host may have been destroyed while the routine was
    // suspended; a resume after that would be counted.
    Routine Wander() {
        co_await NextFrame();
        Check();
        Act();
        co_await WaitSeconds(0.05);
        Check();
        Act();
    }
    void Act() {
        // Bounds growth, since copies carry Chaos and can copy again. Stale handles count towards
        // the 300 until the test prunes the pool after the frame.
        if (gPool->size() > 300 || World::Get().ObjectCount() > 2000) return;
        GameObject* other = Pick();
        switch ((*gRng)() % 16) {
            case 0: GameObject::Destroy(other); break;
            case 1:
            case 2: if (other) other->SetActive(!other->ActiveSelf()); break;
            case 3:
            case 4:
                // Only parenting to itself is ruled out. The other object may be an ancestor of
                // this one, so the call can ask for a cycle.
                if (other && other != gameObject()) other->transform()->SetParent(transform(), (*gRng)() % 2);
                break;
            case 5:
            case 6: if (other) gPool->push_back(GameObject::Instantiate(other, Vec3(1), QuatUtil::Identity())); break;
            case 7: SetEnabled(!Enabled()); break;
            case 8: GameObject::Destroy(other, 0.1); break;
            case 9: if (other) other->transform()->SetParent(nullptr); break;
            // The callback holds a bare this, so it relies on pending calls being dropped together
            // with their host.
            case 10: Invoke([this] { Act(); }, 0.05); break;
            case 11: if (other) GameObject::Destroy(other->GetComponent<Chaos>()); break;
            case 12:
                if (other && other->Components().size() < 3) other->AddComponent<Chaos>();
                break;
            case 13:
                if (other)
                    if (auto* c = other->GetComponent<Chaos>()) c->StopAllRoutines();
                break;
            case 14: if (other) GameObject::DontDestroyOnLoad(other); break;
            default:
                // Only the value 15 lands here, so a scene load comes about once in 16 * 8 = 128
                // acts.
                if ((*gRng)() % 8 == 0) SceneManager::LoadNow("Arena");  // from inside a hook
                break;
        }
    }
};

class ChurnTest : public testsupport::AppFixture {};
}  // namespace

TEST_F(ChurnTest, RandomHierarchyChurnKeepsStateConsistent) {
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::vector<Handle<GameObject>> pool;
        // Registered anew for each seed because the builder captures that seed's pool by
        // reference.
        SceneManager::Register("Arena", [&pool] {
            for (int i = 0; i < 5; ++i) {
                GameObject* go = GameObject::Create("Arena" + std::to_string(i));
                pool.push_back(go);
                go->AddComponent<Chaos>();
            }
        });
        gRng = &rng;
        gPool = &pool;
        gHooksAfterDestroy = 0;
        for (int i = 0; i < 40; ++i) {
            GameObject* go = GameObject::Create("N" + std::to_string(i));
            pool.push_back(go);
            go->AddComponent<Chaos>();
        }
        for (int frame = 0; frame < 200; ++frame) {
            Frames(1);
            // Once the dead handles are out, Get below can be used without a null test. The order
            // of the rest is kept, so picks stay repeatable for a seed.
            pool.erase(std::remove_if(pool.begin(), pool.end(), [](auto& h) { return !h; }), pool.end());
            for (auto& h : pool) {
                GameObject* go = h.Get();
                Transform* p = go->transform()->Parent();
                // Compares one link at a time: an object that is active itself under an inactive
                // parent must count as inactive, and a root depends on its own flag alone.
                bool expected = go->ActiveSelf() && (!p || p->gameObject()->ActiveInHierarchy());
                ASSERT_EQ(go->ActiveInHierarchy(), expected) << go->Name();
                for (auto* c : go->GetComponents<Chaos>())
                    ASSERT_EQ(c->IsActiveAndEnabled(), c->Enabled() && go->ActiveInHierarchy()) << go->Name();
            }
            // Tops the pool up by ten so that destruction cannot run it dry and leave later frames
            // with nothing to churn.
            if (pool.size() < 30)
                for (int i = 0; i < 10; ++i) {
                    GameObject* go = GameObject::Create("R");
                    pool.push_back(go);
                    go->AddComponent<Chaos>();
                }
        }
        EXPECT_EQ(gHooksAfterDestroy, 0);
        World::Get().Reset();  // while the generator still lives: OnDestroy hooks use it
    }
}
