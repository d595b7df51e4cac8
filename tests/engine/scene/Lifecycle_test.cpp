/*
 * Drives the World phases by hand and checks which hooks run, in what order, and what lookups and
 * handles see meanwhile. Recorder objects append to the shared gEvents list, which SetUp empties
 * before each test, while other small behaviours count calls or cause trouble on purpose.
 * Creating, activating and destroying take effect at once for handles and lookups, but the destroy
 * hook and the release of memory wait for World::EndPhase. Tests therefore look at the state
 * before and after that call, and may read a destroyed object only until then.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/World.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {
std::vector<std::string> gEvents;

// Records every hook as "<object>:<hook>".
class Recorder : public Behaviour {
public:
    // Two fields tell when the copying happened: if OnCreate ran before the template's values were
    // copied, seenFlameScale would be the default 1 and not the 3 set on the template. It stays -1
    // as long as OnCreate has not run.
    float flameScale = 1.f;
    float seenFlameScale = -1.f;
    void OnCreate() override {
        seenFlameScale = flameScale;
        Log("create");
    }
    void OnEnable() override { Log("enable"); }
    void OnFirstRun() override { Log("first"); }
    void FixedStep() override { Log("fixed"); }
    void Update() override { Log("update"); }
    void LateUpdate() override { Log("late"); }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
    void Log(const char* hook) { gEvents.push_back(name() + ":" + hook); }
};

class UpdateOnly : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// Virtual dispatch goes through the base class, so a private override is still called. The check
// for overridden hooks has to recognise it as well, or this step would never be run.
class PrivateStep : public Behaviour {
public:
    int steps = 0;

private:
    void FixedStep() override { ++steps; }
};

class Killer : public Behaviour {
public:
    GameObject* victim = nullptr;
    void FixedStep() override { GameObject::Destroy(victim); }
};

class Thrower : public Behaviour {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

class Missile : public Behaviour {};

class LifecycleTest : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        gEvents.clear();
    }
    World& world = World::Get();
    // One frame of hooks without the app loop: a fixed step then the frame phases.
    void Frame() {
        // Each phase is closed on its own, so an object destroyed in one phase is released before
        // the next one starts.
        world.RunFixedStep();
        world.EndPhase();
        world.RunUpdate();
        world.EndPhase();
        world.RunLateUpdate();
        world.EndPhase();
    }
};
}  // namespace

TEST_F(LifecycleTest, ActiveCopyIsCreatedInsideInstantiateFirstRunDeferred) {
    GameObject* t = GameObject::CreateTemplate("M");
    t->AddComponent<Recorder>()->flameScale = 3.f;
    EXPECT_TRUE(gEvents.empty());  // templates never run hooks

    GameObject* copy = GameObject::Instantiate(t, Vec3(1, 2, 3), QuatUtil::Identity());
    auto* rec = copy->GetComponent<Recorder>();
    // Both hooks ran inside Instantiate, before the caller got the pointer. OnFirstRun is absent,
    // which leaves the caller time to change fields before it.
    EXPECT_EQ((std::vector<std::string>{"M:create", "M:enable"}), gEvents);
    EXPECT_EQ(rec->seenFlameScale, 3.f);  // the creation hook saw the copied field
    rec->flameScale = 0.f;                // caller zeroes it after Instantiate returned
    EXPECT_EQ(rec->seenFlameScale, 3.f);

    gEvents.clear();
    Frame();
    // The pending first run is delivered ahead of the first fixed step, not ahead of the first
    // update. The second frame below shows that it is not repeated.
    EXPECT_EQ((std::vector<std::string>{"M:first", "M:fixed", "M:update", "M:late"}), gEvents);
    gEvents.clear();
    Frame();
    EXPECT_EQ((std::vector<std::string>{"M:fixed", "M:update", "M:late"}), gEvents);
}

TEST_F(LifecycleTest, InactiveCopyIsCreatedOnFirstActivationOnly) {
    GameObject* t = GameObject::CreateTemplate("Manager");
    t->AddComponent<Recorder>();
    // The copy takes over the template's inactive state, so Instantiate runs no hook on it and the
    // whole frame below leaves the list empty.
    t->SetActive(false);
    GameObject* copy = GameObject::Instantiate(t);
    Frame();
    EXPECT_TRUE(gEvents.empty());
    EXPECT_FALSE(copy->ActiveInHierarchy());

    copy->SetActive(true);  // EnableMainGameObjects
    EXPECT_EQ((std::vector<std::string>{"Manager:create", "Manager:enable"}), gEvents);
    Frame();
    // Entries 0 and 1 are the create and enable checked above, since the list was not cleared; the
    // first event of the frame is therefore at index 2.
    EXPECT_EQ(gEvents[2], "Manager:first");

    gEvents.clear();
    copy->SetActive(false);
    copy->SetActive(true);  // creation and first run happen once
    EXPECT_EQ((std::vector<std::string>{"Manager:disable", "Manager:enable"}), gEvents);
}

TEST_F(LifecycleTest, ChildFollowsParentActivation) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("C");
    child->AddComponent<Recorder>();
    // The order matters: the component is added while the child is still an active root, so it
    // gets create and enable first and the move then adds the disable.
    child->transform()->SetParent(parent->transform());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    // It was created while a root, so OnCreate ran; moving under an inactive parent disables it.
    EXPECT_EQ((std::vector<std::string>{"C:create", "C:enable", "C:disable"}), gEvents);
    // The child's own flag stayed true all along, so activating the parent is enough to enable it
    // again.
    parent->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
    EXPECT_EQ(gEvents.back(), "C:enable");
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotRun) {
    GameObject* t = GameObject::CreateTemplate("D");
    // The disabled flag is copied with the component. Creation depends on the object being active,
    // while enable, first run and the frame hooks also need the component to be enabled.
    t->AddComponent<Recorder>()->SetEnabled(false);
    GameObject* go = GameObject::Instantiate(t);
    auto* rec = go->GetComponent<Recorder>();
    ASSERT_NE(rec, nullptr);  // found although disabled
    Frame();
    EXPECT_EQ((std::vector<std::string>{"D:create"}), gEvents);
    rec->SetEnabled(true);
    Frame();
    EXPECT_EQ((std::vector<std::string>{"D:create", "D:enable", "D:first", "D:fixed", "D:update", "D:late"}), gEvents);
}

TEST_F(LifecycleTest, DestroyIsImmediateForHandlesAndDeferredForMemory) {
    GameObject* go = GameObject::Create("Bullet");
    GameObject* child = GameObject::Create("Trail");
    child->transform()->SetParent(go->transform());
    go->SetTag("Missile");
    go->AddComponent<Recorder>();
    Handle<GameObject> h(go);
    Handle<Recorder> hc(go->GetComponent<Recorder>());
    Handle<GameObject> hchild(child);
    // Taken after the child exists, so the count covers both objects that the destroy below takes
    // down.
    std::size_t before = world.ObjectCount();

    GameObject::Destroy(go);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    // Destroying a parent takes its children with it, so the child's handle goes dead in the same
    // call.
    EXPECT_FALSE(hchild);
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Missile").empty());
    EXPECT_EQ(go->Name(), "Bullet");  // memory still valid inside the phase
    // The destroyed pair is still counted, as nothing leaves the world before EndPhase; then the
    // count drops by 2, parent and child.
    EXPECT_EQ(world.ObjectCount(), before);
    EXPECT_EQ((std::vector<std::string>{"Bullet:create", "Bullet:enable"}), gEvents);

    world.EndPhase();
    EXPECT_EQ(world.ObjectCount(), before - 2);
    EXPECT_EQ(gEvents.back(), "Bullet:destroy");
    // A new object reusing the slot does not revive the old handle.
    GameObject* again = GameObject::Create("New");
    EXPECT_FALSE(h);
    // The new object's own handle is valid, so the old one is dead because it refers to the former
    // occupant, not because the slot is unusable.
    EXPECT_TRUE(Handle<GameObject>(again));
}

TEST_F(LifecycleTest, ObjectDestroyedDuringAStepGetsNoFurtherHooks) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    // The killer must step before its victim for this to prove anything: B was already in line for
    // this fixed step when A destroyed it, and still must not get its hook.
    auto* killer = a->AddComponent<Killer>();
    b->AddComponent<Recorder>();
    killer->victim = b;
    gEvents.clear();
    world.RunFixedStep();
    EXPECT_TRUE(std::find(gEvents.begin(), gEvents.end(), "B:fixed") == gEvents.end());
    world.EndPhase();
    EXPECT_EQ(gEvents.back(), "B:destroy");
}

TEST_F(LifecycleTest, OnlyOverriddenHooksAreListed) {
    GameObject* go = GameObject::Create("X");
    go->AddComponent<UpdateOnly>();
    go->AddComponent<Missile>();
    auto* p = go->AddComponent<PrivateStep>();
    // List 0 serves the fixed step and list 1 the update. Missile overrides no hook and so adds to
    // none of the three lists, which spares an empty virtual call per frame.
    EXPECT_EQ(world.ListSize(0), 1u);  // PrivateStep's private override counts
    EXPECT_EQ(world.ListSize(1), 1u);  // UpdateOnly
    EXPECT_EQ(world.ListSize(2), 0u);
    world.RunFixedStep();
    EXPECT_EQ(p->steps, 1);
    EXPECT_EQ(detail::HookMaskOf<Missile>(), 0);
    EXPECT_EQ(detail::HookMaskOf<UpdateOnly>(), kHookUpdate);
}

TEST_F(LifecycleTest, FindsByTypeTagNameAndTypeName) {
    // Registering ties the type to a string, which the lookups by type name and TypeName() below
    // depend on.
    ComponentRegistry::Register<Missile>("Missile");
    GameObject* t = GameObject::CreateTemplate("MissileT");
    t->AddComponent<Missile>();
    GameObject* live = GameObject::Instantiate(t);
    live->SetTag("Missile");
    GameObject* sleeping = GameObject::Instantiate(t);
    // Both copies carry the name and the component, so this one differs by being inactive: it is
    // left out of the plain searches and counted when the flag is true.
    sleeping->SetActive(false);

    EXPECT_EQ(GameObject::FindObjectsOfType<Missile>().size(), 1u);
    EXPECT_EQ(GameObject::FindObjectsOfType<Missile>(true).size(), 2u);  // never the template
    EXPECT_EQ(GameObject::FindObjectsOfTypeName("Missile", true).size(), 2u);
    EXPECT_EQ(GameObject::FindObjectOfType<Missile>(), live->GetComponent<Missile>());
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Missile"), std::vector<GameObject*>{live});
    EXPECT_EQ(GameObject::FindWithTag("Missile"), live);
    // Template and sleeping copy have the same name, yet the search returns the live one.
    EXPECT_EQ(GameObject::Find("MissileT"), live);
    EXPECT_EQ(live->GetComponent("Missile"), live->GetComponent<Missile>());
    EXPECT_EQ(live->GetComponent<Missile>()->TypeName(), "Missile");
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    // The thrower is created first, so its exception comes up before U's turn. U still being
    // updated once shows that the error is caught per hook and not around the whole loop.
    GameObject::Create("T")->AddComponent<Thrower>();
    auto* u = GameObject::Create("U")->AddComponent<UpdateOnly>();
    world.RunUpdate();
    EXPECT_EQ(u->updates, 1);
    // The report has to name the hook, the object and the exception text.
    EXPECT_TRUE(Reported({"Update", "'T'", "boom"}));
}

TEST_F(LifecycleTest, KeptObjectsSurviveSceneUnload) {
    GameObject* kept = GameObject::Create("Server");
    GameObject* keptChild = GameObject::Create("Child");
    keptChild->transform()->SetParent(kept->transform());
    // Keeping only the child would leave it without its parent, so the mark goes to the root and
    // covers the tree: hk, the handle of the parent, stays valid.
    GameObject::DontDestroyOnLoad(keptChild);  // applies to its root
    GameObject* level = GameObject::Create("Terrain");
    Handle<GameObject> hk(kept), hl(level);
    world.UnloadScene();
    EXPECT_TRUE(hk);
    EXPECT_FALSE(hl);
    EXPECT_TRUE(keptChild->KeptOnLoad());
}

TEST_F(LifecycleTest, ComponentsAddedAtRunTimeAndDestroyedAlone) {
    GameObject* go = GameObject::Create("Radio");
    auto* rec = go->AddComponent<Recorder>();
    EXPECT_EQ((std::vector<std::string>{"Radio:create", "Radio:enable"}), gEvents);
    GameObject::Destroy(rec);
    // The component is gone from lookups at once, though its destroy hook waits for EndPhase. The
    // owner lives on with an empty component list.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    world.EndPhase();
    EXPECT_EQ(gEvents.back(), "Radio:destroy");
    EXPECT_TRUE(go->IsAlive());
    EXPECT_TRUE(go->Components().empty());
}

TEST_F(LifecycleTest, DetachedChildLingersAfterItsParentIsDestroyed) {
    GameObject* missile = GameObject::Create("Missile");
    GameObject* smoke = GameObject::Create("Smoke");
    smoke->transform()->SetParent(missile->transform());
    smoke->transform()->SetLocalPosition(Vec3(0, 0, -1));
    missile->transform()->SetPosition(Vec3(5, 0, 0));
    // Local (0, 0, -1) under a parent at (5, 0, 0) is world (5, 0, -1). Detaching must rewrite the
    // local position to that value, or the smoke would jump to (0, 0, -1).
    smoke->transform()->SetParent(nullptr);  // keeps its world pose
    GameObject::Destroy(missile);
    world.EndPhase();
    EXPECT_TRUE(smoke->IsAlive());
    EXPECT_EQ(smoke->transform()->Position(), Vec3(5, 0, -1));
}

TEST_F(LifecycleTest, ComponentsInChildrenHonourInactiveFlag) {
    GameObject* root = GameObject::Create("HUD");
    GameObject* label = GameObject::Create("Label");
    label->transform()->SetParent(root->transform());
    label->AddComponent<UpdateOnly>();
    label->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<UpdateOnly>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<UpdateOnly>(true), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<UpdateOnly>(true).size(), 1u);
    // The upward search starts at the object itself and here finds the component without a flag,
    // although the label is inactive.
    EXPECT_EQ(label->GetComponentInParent<UpdateOnly>(), label->GetComponent<UpdateOnly>());
}

namespace {
class Bullet : public Behaviour {
public:
    int hits = 0;
    void OnTriggerEnter(Component*) override {
        ++hits;
        // Destroy only marks the object dead here, so the hook can return into memory that is
        // still valid.
        GameObject::Destroy(gameObject());
    }
};
class Skin : public Behaviour {
public:
    int hitBy = 0;
    void OnTriggerEnter(Component*) override { ++hitBy; }
};
}  // namespace

TEST_F(LifecycleTest, DestroyedBulletCannotHitASecondVolumeInTheSameStep) {
    auto* bullet = GameObject::Create("Bullet")->AddComponent<Bullet>();
    auto* first = GameObject::Create("AI1")->AddComponent<Skin>();
    auto* second = GameObject::Create("AI2")->AddComponent<Skin>();
    // The trigger pass reports both overlaps of the step, in either order.
    first->gameObject()->SendTriggerEnter(bullet);
    // From here on the bullet is dead, so both calls for the second volume must do nothing: one
    // has a dead sender, the other a dead receiver. Without that check, hitBy and hits would read
    // 1 and 2.
    bullet->gameObject()->SendTriggerEnter(first);  // the bullet destroys itself here
    second->gameObject()->SendTriggerEnter(bullet);
    bullet->gameObject()->SendTriggerEnter(second);
    EXPECT_EQ(first->hitBy, 1);
    EXPECT_EQ(second->hitBy, 0);
    EXPECT_EQ(bullet->hits, 1);
    // Comes last because the checks above read the bullet's counter, and this call releases it.
    world.EndPhase();
}
