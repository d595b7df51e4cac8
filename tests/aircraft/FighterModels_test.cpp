// Every fighter row's templates carry the rig the flight, cameras, weapons and
// effects drive, and copies get their own parts.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "aircraft/FighterModels.h"
#include "aircraft/Fighter.h"
#include "aircraft/UnitModels.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/RenderBridge.h"
#include "engine/world/TrailRenderer.h"
#include "support/SceneFixture.h"

using engine::GameObject;
using engine::Vec3;

namespace {
// Empties the render bridge on both sides of a test, so the mesh instances a test counts come only
// from its own objects. The templates are registered anew for each test.
class Models : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::RenderBridge::Get().Reset();
        // The registration's return value serves as the number of fighter rows: the loops run from
        // 0 to count - 1, and count + 5 serves as a row that does not exist.
        count = RegisterFighterTemplates();
    }
    void TearDown() override {
        // The scene fixture finishes while the bridge still holds the objects' render instances;
        // the bridge is emptied last.
        SceneFixture::TearDown();
        engine::RenderBridge::Get().Reset();
    }
    int count = 0;
};

// The rig's parts: required names from the model's root.
const char* const kRequired[] = {"FighterModel",
                                 "FighterModel/Body",
                                 "FighterModel/Elevators",
                                 "FighterModel/FlapsL",
                                 "FighterModel/FlapsR",
                                 "FighterModel/Nozzles",
                                 "FighterModel/AfterBurners",
                                 "FighterModel/Trails",
                                 "FighterModel/Lights",
                                 "FighterModel/Smokes",
                                 "FighterModel/Fires",
                                 "FighterModel/Shocks",
                                 "FighterModel/TurretPos",
                                 "FighterModel/PrimMissilePos",
                                 "FighterModel/SecMissilePos",
                                 "CamDefaultpos",
                                 "CamSecPos",
                                 "CamDFCPoses/0",
                                 "CamDFCPoses/1"};
}  // namespace

// Walks the rig of each row twice: by path through the hierarchy, then through the fields that
// Resolve fills. A renamed part fails the first check, a part found but not stored in its field
// fails the second.
TEST_F(Models, EveryFighterRowHasAPlayerModelWithItsFullRig) {
    // An assertion rather than an expectation, because with a count of 0 the loop below would
    // check nothing and the test would pass.
    ASSERT_GE(count, 13) << "the database has fighter rows 0..12";
    for (int row = 0; row < count; ++row) {
        const std::string name = PlayerFighterTemplateName(row);
        GameObject* go = engine::Instantiate(PlayerFighterTemplate(row), Vec3(row * 50.f, 300, 0), engine::Quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr) << name;
        for (const char* path : kRequired) EXPECT_NE(go->transform()->Find(path), nullptr) << name << " lacks " << path;
        auto* rig = go->GetComponent<Fighter>();
        ASSERT_NE(rig, nullptr) << name;
        std::string missing;
        // Resolve returns false when a part is absent and writes its name to the string, which
        // then ends the failure message.
        EXPECT_TRUE(rig->Resolve(&missing)) << name << " lacks " << missing;
        EXPECT_EQ(rig->FighterRow, row);
        EXPECT_EQ(rig->PrimMissilePos.size(), 2u) << name;
        EXPECT_EQ(rig->SecMissilePos.size(), 4u) << name;
        EXPECT_GE(rig->Elevators.size(), 2u) << name;
        EXPECT_GE(rig->FlapsL.size(), 1u) << name;
        EXPECT_EQ(rig->FlapsL.size(), rig->FlapsR.size()) << name;
        EXPECT_EQ(rig->Trails.size(), 2u) << name;
        EXPECT_FALSE(rig->AfterBurners.empty()) << name;
        // One material for each burner, so that both lists can be walked with the same index.
        EXPECT_EQ(rig->AfterBurnMaterials.size(), rig->AfterBurners.size()) << name;
        EXPECT_FALSE(rig->EngineMaterials.empty()) << name;
        for (auto& m : rig->EngineMaterials) EXPECT_TRUE(m->Has("_MMultiplier")) << name;
        for (auto& m : rig->AfterBurnMaterials) EXPECT_TRUE(m->Has("_TintColor")) << name;
        EXPECT_EQ(rig->Smokes.size(), 1u);
        EXPECT_EQ(rig->Fires.size(), 1u);
        // The one emitter under Smokes plus the one under Fires. With Smokes detached the list
        // drops to 1, as the missing part test checks.
        EXPECT_EQ(rig->AllSmokes.size(), 2u);
        EXPECT_FALSE(rig->Shocks.empty());
        ASSERT_NE(rig->MatHQ, nullptr);
        ASSERT_NE(rig->MatLQ, nullptr);
        // Were both the same material, the quality test could not tell a swap from no change.
        EXPECT_NE(rig->MatHQ, rig->MatLQ);
        // The lower bound is the body, the elevators and the flaps of both sides. With 2 elevators
        // and 1 flap on each side that is 1 + 2 + 2 = 5 renderers. Doubling FlapsL is enough
        // because the two sides were found equal above.
        EXPECT_GE(rig->MeshRenderers.size(), 1u + rig->Elevators.size() + 2 * rig->FlapsL.size());
        EXPECT_FALSE(rig->Lights->ActiveSelf()) << "navigation lights are for the night";
        // Compares the two null tests, so a row has both wing pivots or neither; one alone fails.
        EXPECT_EQ(rig->WingL == nullptr, rig->WingR == nullptr) << name;
        // The damage emitters start silent.
        for (auto* e : rig->AllSmokes) EXPECT_FLOAT_EQ(e->System()->rateMultiplier, 0.f) << name;
        // Pylons and anchors are distinct objects of this copy.
        std::set<engine::Transform*> pylons(rig->SecMissilePos.begin(), rig->SecMissilePos.end());
        // A set drops repeated pointers, so a size of 4 proves that no pylon was stored twice.
        EXPECT_EQ(pylons.size(), 4u);
        EXPECT_TRUE(rig->SecMissilePos[0]->IsChildOf(rig->FighterModel)) << "missiles roll with the model";
        EXPECT_FALSE(rig->CamDefaultpos->IsChildOf(rig->FighterModel)) << "cameras do not roll with it";
        EXPECT_LT(rig->CamDefaultpos->LocalPosition().z, 0.f) << "the chase anchor is behind";
    }
}

// Checks the rest pose of the moving parts. The flight code turns or scales them about their own
// axes, so a part mounted with another rotation would move the wrong way though its path and count
// are right.
TEST_F(Models, HingesAndFlamesPointWhereTheFlightDrivesThem) {
    for (int row = 0; row < count; ++row) {
        GameObject* go = engine::Instantiate(PlayerFighterTemplate(row), Vec3(0.f), engine::Quat(1, 0, 0, 0));
        auto* rig = go->GetComponent<Fighter>();
        // A copy of the list, so adding the flaps to it leaves the rig's own elevators untouched.
        std::vector<engine::Transform*> surfaces = rig->Elevators;
        surfaces.insert(surfaces.end(), rig->FlapsL.begin(), rig->FlapsL.end());
        surfaces.insert(surfaces.end(), rig->FlapsR.begin(), rig->FlapsR.end());
        for (engine::Transform* s : surfaces) {
            // Flaps_Step turns the local z angle: local z must run along the span.
            Vec3 hinge = s->LocalRotation() * Vec3(0, 0, 1);
            // The rotated axis has length 1, so an x of 1 or -1 leaves nothing for y and z. The
            // absolute value accepts a hinge that points to either side.
            EXPECT_NEAR(std::abs(hinge.x), 1.f, 1e-4f) << s->gameObject()->Name();
        }
        for (engine::Transform* ab : rig->AfterBurners) {
            // The flame grows with the y scale, so local +y points out of the tail.
            Vec3 along = ab->LocalRotation() * Vec3(0, 1, 0);
            // Forward is +z, so -1 means straight back. This too is a unit vector, so no sideways
            // part is left.
            EXPECT_NEAR(along.z, -1.f, 1e-4f);
            EXPECT_GT(ab->LocalScale().y, 1.f);
        }
        // Rows without swing wings leave the pivots null. Testing WingL alone covers WingR, since
        // the rig test requires them to come as a pair.
        if (rig->WingL) {
            // Swing-wing pivots in their middle sweep: left at yaw 90, right at 0.
            EXPECT_NEAR(rig->WingL->LocalEulerAngles().y, 90.f, 1e-3f);
            // Brings the angle into -180 to 180 first, because a tiny negative yaw may be reported
            // just below 360. For 359.9995 the sum is 539.9995, the remainder 179.9995 and the
            // result -0.0005, which is within the tolerance.
            EXPECT_NEAR(std::fmod(rig->WingR->LocalEulerAngles().y + 180.f, 360.f) - 180.f, 0.f, 1e-3f);
        }
    }
}

// Bounds each row's tuning on its own, then collects the values in sets to see how far the rows
// differ from one another.
TEST_F(Models, TuningFliesAtSaneRatesAndDiffersBetweenModels) {
    std::set<float> pitch, turn;
    std::set<std::string> shapes;
    int swing = 0;
    for (int row = 0; row < count; ++row) {
        GameObject* go = engine::Instantiate(PlayerFighterTemplate(row), Vec3(0.f), engine::Quat(1, 0, 0, 0));
        auto* rig = go->GetComponent<Fighter>();
        // Pitch: PitchSpeed degrees per 0.02 s step at full stick -> 50 x per second.
        EXPECT_GE(rig->PitchSpeed * 50.f, 50.f) << row;
        // Together the two bounds allow a PitchSpeed from 1 to 2; 1.5 gives 75 degrees per second.
        EXPECT_LE(rig->PitchSpeed * 50.f, 100.f) << row;
        // Turn at 60 degrees of bank: 60 x RotSpeed x 50 degrees per second.
        EXPECT_GE(60.f * rig->RotSpeed * 50.f, 20.f) << row;
        // 60 x 50 is 3000, so RotSpeed has to lie between about 0.0067 and 0.0167; 0.01 gives 30
        // degrees per second.
        EXPECT_LE(60.f * rig->RotSpeed * 50.f, 50.f) << row;
        EXPECT_GT(rig->BrakeAcc, 0.f);
        EXPECT_GT(rig->Acceleration, 0.f);
        pitch.insert(rig->PitchSpeed);
        turn.insert(rig->RotSpeed);
        shapes.insert(rig->ModelName);
        // The comparison adds 1 for a row with wing pivots and 0 for the others.
        swing += rig->WingL != nullptr;
    }
    // Sets keep one entry per distinct value, so some rows may share a rate as long as 8 different
    // ones remain. Model names get no such slack: two rows with the same name make the set smaller
    // than count.
    EXPECT_GE(pitch.size(), 8u);
    EXPECT_GE(turn.size(), 8u);
    EXPECT_EQ(shapes.size(), std::size_t(count)) << "each row its own model";
    EXPECT_GE(swing, 1);
}

TEST_F(Models, QualitySwapsTheBodyMaterials) {
    GameObject* go = engine::Instantiate(PlayerFighterTemplate(3), Vec3(0.f), engine::Quat(1, 0, 0, 0));
    auto* rig = go->GetComponent<Fighter>();
    rig->ApplyQuality(0);
    // Looks at the render object's material, not the component's, so a swap that never reached the
    // renderer would fail. Going from 0 to 2 on the same copy also shows that the change can be
    // undone.
    for (auto* r : rig->MeshRenderers) EXPECT_EQ(r->Instance()->SharedMaterial(), rig->MatLQ);
    rig->ApplyQuality(2);
    for (auto* r : rig->MeshRenderers) EXPECT_EQ(r->Instance()->SharedMaterial(), rig->MatHQ);
}

// Two copies of one template must not share parts: a pointer left on the template or on the other
// copy would make one aircraft move the other's surfaces.
TEST_F(Models, CopiesOwnTheirPartsAndRenderObjects) {
    GameObject* a = engine::Instantiate(PlayerFighterTemplate(0), Vec3(0.f), engine::Quat(1, 0, 0, 0));
    GameObject* b = engine::Instantiate(PlayerFighterTemplate(0), Vec3(100.f, 0, 0), engine::Quat(1, 0, 0, 0));
    auto* ra = a->GetComponent<Fighter>();
    auto* rb = b->GetComponent<Fighter>();
    EXPECT_NE(ra->FighterModel, rb->FighterModel);
    EXPECT_TRUE(ra->Elevators[0]->IsChildOf(a->transform()));
    EXPECT_TRUE(rb->Elevators[0]->IsChildOf(b->transform()));
    EXPECT_NE(ra->Trails[0]->GetTrail(), rb->Trails[0]->GetTrail());
    // Counted while both copies are alive, as the base for the comparison after one is destroyed.
    const std::size_t meshes = engine::RenderBridge::Get().World().MeshInstances().size();
    engine::Destroy(b);
    // The count is read again only after the phase has ended, when the destroyed copy is really
    // gone. The check asks for fewer instances, not an exact number, since a copy holds several
    // meshes.
    engine::World::Get().EndPhase();
    EXPECT_LT(engine::RenderBridge::Get().World().MeshInstances().size(), meshes);
}

// Covers the models the player does not fly. They have no Fighter rig to resolve, so the parts are
// looked up by path and the materials and trails through the components.
TEST_F(Models, AISkinsGroundUnitsAndWeapons) {
    for (int row = 0; row < count; ++row) {
        GameObject* go = engine::Instantiate(AIFighterSkinTemplate(row), Vec3(0.f), engine::Quat(1, 0, 0, 0));
        const std::string name = AIFighterSkinTemplateName(row);
        for (const char* path : {"MainBodyLods/LOD0", "MainBodyLods/LOD1", "Trails", "AfterBurners", "HitVolume"})
            EXPECT_NE(go->transform()->Find(path), nullptr) << name << " lacks " << path;
        auto* body = go->transform()->Find("MainBodyLods/LOD0")->gameObject()->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->SharedMaterial()->Has("_Burn"));
        EXPECT_EQ(go->GetComponentsInChildren<engine::TrailRenderer>().size(), 2u);
    }
    // As with the rows, a short list would leave the loop below with little or nothing to check.
    ASSERT_GE(GroundUnitTemplateNames().size(), 5u);
    for (const std::string& n : GroundUnitTemplateNames()) {
        GameObject* go = engine::Instantiate(n, Vec3(0.f), engine::Quat(1, 0, 0, 0));
        for (const char* path : {"Body", "Turret", "Turret/LaunchPos", "objNight"})
            EXPECT_NE(go->transform()->Find(path), nullptr) << n << " lacks " << path;
        EXPECT_TRUE(go->transform()->Find("Body")->gameObject()->GetComponent<engine::MeshRenderer>()->SharedMaterial()->Has("_Burn"));
        EXPECT_EQ(go->GetComponent<engine::Placeholder>(), nullptr);
    }
    for (const char* n : {"Missile", "Bullet"}) {
        GameObject* go = engine::Instantiate(n, Vec3(0.f), engine::Quat(1, 0, 0, 0));
        EXPECT_EQ(go->GetComponent<engine::Placeholder>(), nullptr) << n;
        EXPECT_NE(go->transform()->Find("Body"), nullptr) << n;
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// A copy that lost a part names it; the flight's fields of that part are
// left empty rather than pointing at another copy's.
TEST_F(Models, AMissingPartIsNamedAndLeavesItsFieldEmpty) {
    // One part to detach, the text the report must contain, and a test of what the rig's fields
    // should hold afterwards.
    struct Case {
        const char* path;
        const char* named;
        std::function<bool(const Fighter&)> empty;
    };
    // Three cases also check what must survive: without Smokes the fire emitter stays in
    // AllSmokes, without Nozzles one engine multiplier stays, and without the second DFC pose the
    // first one stays.
    const Case cases[] = {
        {"FighterModel/TurretPos", "TurretPos", [](const Fighter& f) { return f.TurretPos == nullptr; }},
        {"FighterModel/SecMissilePos", "SecMissilePos", [](const Fighter& f) { return f.SecMissilePos.empty(); }},
        {"FighterModel/Smokes", "Smokes", [](const Fighter& f) { return f.Smokes.empty() && f.AllSmokes.size() == 1; }},
        {"FighterModel/Shocks", "Shocks", [](const Fighter& f) { return f.Shocks.empty(); }},
        {"FighterModel/Nozzles", "Nozzles",
         [](const Fighter& f) { return f.EngineMaterials.empty() && f.EngineMultipliers.size() == 1; }},
        {"CamDFCPoses/1", "CamDFCPoses/1", [](const Fighter& f) { return f.CamDFCPoses.size() == 1; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the parts detached by earlier cases are not missing
        // as well.
        GameObject* go = engine::Instantiate(PlayerFighterTemplate(1), Vec3(0.f), engine::Quat(1, 0, 0, 0));
        auto* f = go->GetComponent<Fighter>();
        ASSERT_NE(f, nullptr);
        engine::Transform* part = go->transform()->Find(c.path);
        ASSERT_NE(part, nullptr) << c.path;
        part->SetParent(nullptr, false);  // out of this copy at once
        std::string missing;
        // Resolve runs on a rig whose fields were already filled, so it has to clear what it no
        // longer finds. Otherwise the field would still point at the detached part.
        EXPECT_FALSE(f->Resolve(&missing)) << c.path;
        // Searches for the name within the text, so the report may hold more than that one part.
        EXPECT_NE(missing.find(c.named), std::string::npos) << c.path << ": " << missing;
        EXPECT_TRUE(c.empty(*f)) << c.path;
    }
}

TEST_F(Models, ARowWithoutAModelGetsTheFirstModelAndALogLine) {
    // Compares the template pointers themselves: a row past the end and a negative one both yield
    // row 0's template, not a copy of it.
    EXPECT_EQ(PlayerFighterTemplate(count + 5), PlayerFighterTemplate(0));
    EXPECT_EQ(AIFighterSkinTemplate(-1), AIFighterSkinTemplate(0));
    // Both fragments have to be reported; with 13 rows the first one is "row 18".
    EXPECT_TRUE(Reported({"row " + std::to_string(count + 5), "first model"}));
}

// Far away, fighters, AI skins and ground units draw coarser parts: every
// part big enough to gain has levels with fewer triangles (the fighters'
// bodies always), and copies' render objects carry them.
TEST_F(Models, UnitPartsCarryDetailLevels) {
    RegisterUnitTemplates();
    // Puts fighters, AI skins and ground units in one list. A null source also marks the ground
    // units when the levels are counted below.
    struct Unit {
        std::string name;
        GameObject* source;  // null: instantiate by name
        const char* body;    // a part that must have levels, or null
    };
    std::vector<Unit> units;
    for (int row = 0; row < count; ++row) {
        units.push_back({PlayerFighterTemplateName(row), PlayerFighterTemplate(row), "FighterModel/Body"});
        units.push_back({AIFighterSkinTemplateName(row), AIFighterSkinTemplate(row), "MainBodyLods/LOD0"});
    }
    // No body is named for ground units, so a single one without levels passes; only their total
    // is checked at the end.
    for (const std::string& n : GroundUnitTemplateNames()) units.push_back({n, nullptr, nullptr});
    std::size_t withLevels = 0, groundWithLevels = 0;
    for (const Unit& u : units) {
        GameObject* go = u.source ? engine::Instantiate(u.source, Vec3(0.f), engine::Quat(1, 0, 0, 0))
                                  : engine::Instantiate(u.name, Vec3(0.f), engine::Quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr) << u.name;
        if (u.body) {
            const engine::Transform* body = go->transform()->Find(u.body);
            ASSERT_NE(body, nullptr) << u.name;
            const auto* r = body->gameObject()->GetComponent<engine::MeshRenderer>();
            ASSERT_NE(r, nullptr) << u.name;
            EXPECT_FALSE(r->Lods().empty()) << u.name << ", " << r->Mesh()->TriangleCount() << " triangles";
        }
        for (const auto* r : go->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            // Parts without a mesh or without levels are passed over here; the bodies that must
            // have levels were checked above.
            if (!r->Mesh() || r->Lods().empty()) continue;
            ++withLevels;
            if (!u.source) ++groundWithLevels;
            // The last level is the one compared with the full mesh.
            EXPECT_LT(r->Lods().back().mesh->TriangleCount(), r->Mesh()->TriangleCount()) << u.name;
            // The component's levels must have reached its render object too, where it has one.
            if (r->Instance()) {
                EXPECT_EQ(r->Instance()->lods.size(), r->Lods().size()) << u.name;
            }
        }
    }
    // Each row brings two bodies that must have levels, the player's and the AI skin's, so 13 rows
    // give at least 26.
    EXPECT_GE(withLevels, 2u * std::size_t(count));
    EXPECT_GT(groundWithLevels, 0u) << "the ground units' larger parts (hulls) have levels too";
}
