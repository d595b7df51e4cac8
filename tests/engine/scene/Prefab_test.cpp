/*
 * Builds templates from JSON files or in code and checks what their copies contain: field values,
 * nested templates and references. SetUp registers TestEngine with its fields by name and sets the
 * directory before anything is loaded, since the files can only set fields that are registered.
 * Bad data does not stop a load; it is collected in the fixture's problems, which Reported
 * searches, and a Placeholder marks what could not be built.
 */
#include "engine/scene/Prefab.h"

#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {
class TestEngine : public Behaviour {
public:
    float speed = 1;
    // Records the speed seen by OnCreate, so it tells whether fields were set before the hook. It
    // stays -1 until that hook runs.
    int createdWithSpeed = -1;
    std::string label = "none";
    Color tint;
    bool armed = false;
    Quat aim{1, 0, 0, 0};
    // The three reference forms, a raw object pointer, a handle and a transform pointer, are all
    // registered as fields, so a file can fill them and a copy has to carry them over.
    GameObject* flame = nullptr;
    Handle<GameObject> body;
    Transform* target = nullptr;
    void OnCreate() override { createdWithSpeed = static_cast<int>(speed); }
};

class PrefabTest : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ComponentRegistry::Register<TestEngine>("TestEngine")
            .Field("speed", &TestEngine::speed)
            .Field("label", &TestEngine::label)
            .Field("tint", &TestEngine::tint)
            .Field("armed", &TestEngine::armed)
            .Field("aim", &TestEngine::aim)
            .Field("flame", &TestEngine::flame)
            .Field("body", &TestEngine::body)
            .Field("target", &TestEngine::target);
        Prefabs::SetDirectory(SKYLANCE_SOURCE_DIR "/tests/engine/scene/data/prefabs");
    }
};
}  // namespace

TEST_F(PrefabTest, TemplateFileBuildsTreeWithFieldsAndNestedTemplates) {
    GameObject* parent = GameObject::Create("Rack");
    parent->transform()->SetPosition(Vec3(0, 10, 0));
    // The position is meant in world space even with a parent: under a rack at height 10 the local
    // y has to become -8 for the missile to end up at y 2.
    GameObject* m = Instantiate("Missile", Vec3(1, 2, 3), QuatUtil::Euler(0, 90, 0), parent->transform());
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(m->Name(), "Missile");
    EXPECT_EQ(m->Tag(), "Missile");
    EXPECT_EQ(m->Layer(), 3);
    EXPECT_EQ(m->transform()->Parent(), parent->transform());
    EXPECT_NEAR(glm::length(m->transform()->Position() - Vec3(1, 2, 3)), 0.f, 1e-4f);
    auto* e = m->GetComponent<TestEngine>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->speed, 40.f);
    EXPECT_EQ(e->createdWithSpeed, 40);  // fields were set before the creation hook
    EXPECT_EQ(e->label, "AIM");
    EXPECT_EQ(e->tint, Color(1, 0.5f, 0, 1));
    EXPECT_TRUE(e->armed);
    EXPECT_NEAR(QuatUtil::Angle(e->aim, QuatUtil::Euler(0, 90, 0)), 0.f, 1e-3f);

    GameObject* flame = m->FindChild("Body/Flame");
    ASSERT_NE(flame, nullptr);
    EXPECT_FALSE(flame->ActiveSelf());
    auto* fe = flame->GetComponent<TestEngine>();
    EXPECT_EQ(fe->speed, 7.f);
    // Its speed is already 7, so the data has arrived and only the hook is outstanding. Activation
    // below runs it and picks up that value.
    EXPECT_EQ(fe->createdWithSpeed, -1);  // inactive: not created yet
    // Body at local z 1, flame at -2 below it, missile scaled 2 on z and turned to +x.
    EXPECT_NEAR(glm::length(flame->transform()->Position() - Vec3(1 - 2, 2, 3)), 0.f, 1e-4f);
    flame->SetActive(true);
    EXPECT_EQ(fe->createdWithSpeed, 7);

    // References by path lead into this copy, not into the template.
    EXPECT_EQ(e->flame, flame);
    EXPECT_EQ(e->body.Get(), m->FindChild("Body"));
    GameObject* second = Instantiate("Missile", Vec3(0), QuatUtil::Identity());
    // Each copy must point at its own flame. A plain copy of the pointer would leave both missiles
    // switching the same one.
    EXPECT_EQ(second->GetComponent<TestEngine>()->flame, second->FindChild("Body/Flame"));
    EXPECT_NE(second->GetComponent<TestEngine>()->flame, flame);

    // The template is loaded once and is never found as a live object.
    EXPECT_EQ(Prefabs::Get("Missile"), Prefabs::Get("Missile"));
    // Two copies with one component on the missile and one on its flame make 4. The flag is needed
    // for the second copy's inactive flame, and the template's own components do not count.
    EXPECT_EQ(GameObject::FindObjectsOfType<TestEngine>(true).size(), 4u);
}

TEST_F(PrefabTest, MissingAndMalformedFilesGiveVisiblePlaceholders) {
    int decorated = 0;
    // The callback refers to a local of this test, so it is taken out again at the end, before
    // that local goes away.
    Prefabs::PlaceholderDecorator() = [&](GameObject&) { ++decorated; };
    struct Case {
        const char* name;
        const char* problem;
    } cases[] = {{"Nowhere", "not found"}, {"Broken", "malformed JSON"}, {"Loop", "includes itself"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so a message left by the previous name cannot satisfy this one.
        problems.clear();
        GameObject* obj = Instantiate(c.name, Vec3(0), QuatUtil::Identity());
        ASSERT_NE(obj, nullptr);
        EXPECT_TRUE(Reported({std::string(c.name) + ".json", c.problem}));
        EXPECT_TRUE(obj->GetComponentInChildren<Placeholder>(true) != nullptr);
    }
    // At least one call per bad file; the exact number is left open.
    EXPECT_GE(decorated, 3);
    Prefabs::PlaceholderDecorator() = nullptr;
}

TEST_F(PrefabTest, UnknownComponentAndBadFieldsAreReportedAndSkipped) {
    GameObject* obj = Instantiate("Odd", Vec3(0), QuatUtil::Identity());
    EXPECT_EQ(obj->Name(), "Odd");
    EXPECT_TRUE(Reported({"Odd.json", "unknown component 'NoSuchThing'"}));
    EXPECT_TRUE(Reported({"Odd.json", "\"position\""}));
    EXPECT_TRUE(Reported({"Odd.json", "field 'speed'", "expected a number"}));
    EXPECT_TRUE(Reported({"Odd.json", "unknown field 'nope'"}));
    EXPECT_TRUE(Reported({"Odd.json", "field 'flame'", "No/Such"}));
    // The placeholder sits on the object itself, next to the TestEngine that could be built, and
    // its reason names the missing type.
    ASSERT_NE(obj->GetComponent<Placeholder>(), nullptr);
    EXPECT_NE(obj->GetComponent<Placeholder>()->reason.find("NoSuchThing"), std::string::npos);
    // A value of the wrong type leaves the field alone, so it still has the initial 1 of the
    // class.
    EXPECT_EQ(obj->GetComponent<TestEngine>()->speed, 1.f);  // default kept
}

TEST_F(PrefabTest, CodeBuiltTemplatesAndCopiesOfLiveObjects) {
    GameObject* t = GameObject::CreateTemplate("Bullet");
    t->AddComponent<TestEngine>()->speed = 300;
    // From here the name leads to this template, so Instantiate by name works the same as for one
    // loaded from a file.
    Prefabs::Register("Bullet", t);
    GameObject* b = Instantiate("Bullet", Vec3(0), QuatUtil::Identity());
    EXPECT_EQ(b->GetComponent<TestEngine>()->createdWithSpeed, 300);
    // Copying a live object copies its current field values, not its engine state.
    b->GetComponent<TestEngine>()->speed = 5;
    GameObject* c = GameObject::Instantiate(b);
    // The copy runs its own OnCreate, which sees the current 5. The source was created with 300,
    // so a copied creation state would show here.
    EXPECT_EQ(c->GetComponent<TestEngine>()->createdWithSpeed, 5);
    EXPECT_NE(c->GetComponent<TestEngine>(), b->GetComponent<TestEngine>());
    // A reference to an object outside the copied tree is kept.
    GameObject* enemy = GameObject::Create("Enemy");
    b->GetComponent<TestEngine>()->target = enemy->transform();
    // Redirecting references applies inside the copied tree only; the enemy is outside it, so both
    // copies aim at the same target.
    EXPECT_EQ(GameObject::Instantiate(b)->GetComponent<TestEngine>()->target, enemy->transform());
    // Instantiate of nothing logs and still returns an object.
    EXPECT_NE(GameObject::Instantiate(nullptr), nullptr);
    EXPECT_TRUE(Reported({"missing object"}));
}
