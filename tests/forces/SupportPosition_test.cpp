// Allies' formation slots next to the player, and the wreck of an aircraft reaching the ground.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "forces/AIAirForce.h"
#include "forces/ForcesFixture.h"
#include "forces/Munitions.h"
#include "forces/SupportPosition.h"

using testsupport::ForcesFixture;

namespace {
// Gives the player two formation slots and checks who takes them, when they are released and how
// an ally is held on one, then follows a shot-down aircraft to the ground. The slots are children
// of the player, so they move and turn with it. Joining allies pick from the static PlayerSlots
// list, so it has to be filled before Air is called.
class SupportPositionTest : public ForcesFixture {
protected:
    void SetUp() override {
        ForcesFixture::SetUp();
        OneFighter();
        player = PlayerUnit(0);
        SupportPosition::PlayerSlots().clear();
        for (int i = 0; i < 2; ++i) {
            auto* go = engine::GameObject::Create("Slot" + std::to_string(i));
            go->transform()->SetParent(player->transform(), false);
            // Slot 0 lies 30 to the left and slot 1 30 to the right, both 20 behind the player in
            // its own frame.
            go->transform()->SetLocalPosition({i ? 30.f : -30.f, 0, -20});
            slots.push_back(go->AddComponent<SupportPosition>());
            SupportPosition::PlayerSlots().push_back(slots.back());
        }
        Munitions::ShowFX = [this](EffectName e, engine::Transform*, const engine::Vec3&, bool) { shown.push_back(e); };
    }
    void TearDown() override {
        // The hook captures this fixture, so it must not stay in the static after the test ends.
        Munitions::ShowFX = nullptr;
        SupportPosition::PlayerSlots().clear();
        ForcesFixture::TearDown();
    }
    // Builds a full AIAirForce, which has the slot and crash state tested here, and registers it
    // with mm. Team 0 is the player's side.
    AIAirForce* Air(const std::string& id, int team, engine::Vec3 pos) {
        auto* go = engine::GameObject::Create(id);
        go->transform()->SetPosition(pos);
        auto* u = go->AddComponent<AIAirForce>();
        u->ResetFromDataBase(std::make_shared<Pilot>(id, id, team, PILOT::AI, AI_MODE::None), Unarmed());
        mm->AddUnit(u, true);
        return u;
    }
    AIForce* player = nullptr;
    std::vector<SupportPosition*> slots;
    std::vector<EffectName> shown;
};
}  // namespace

TEST_F(SupportPositionTest, AlliesTakeTheFirstFreeSlotsAndEnemiesNone) {
    AIAirForce* a = Air("AIS1", 0, {0, 300, 0});
    AIAirForce* enemy = Air("AIA1", 1, {0, 300, 100});
    AIAirForce* b = Air("AIS2", 0, {0, 300, 0});
    AIAirForce* c = Air("AIS3", 0, {0, 300, 0});
    // Slots go out in list order. The enemy joins between a and b without using one up, so b still
    // gets slot 1.
    EXPECT_EQ(a->MySupportPosition.Get(), slots[0]);
    EXPECT_EQ(b->MySupportPosition.Get(), slots[1]);
    EXPECT_EQ(enemy->MySupportPosition.Get(), nullptr);
    EXPECT_EQ(c->MySupportPosition.Get(), nullptr);  // all taken
    EXPECT_FALSE(slots[0]->Occupy(c));
    EXPECT_FALSE(slots[0]->Occupy(nullptr));
}

TEST_F(SupportPositionTest, ASlotIsFreedByDeathOrByTheAllyBeingDestroyed) {
    AIAirForce* a = Air("AIS1", 0, {0, 300, 0});
    AIAirForce* b = Air("AIS2", 0, {0, 300, 0});
    a->ApplyDamage(nullptr, nullptr, 1000, 0);
    ASSERT_TRUE(a->IsDead);
    // No frame has run since the kill: death releases the slot at once, whereas destruction below
    // is given a frame.
    EXPECT_FALSE(slots[0]->IsOccupied());
    engine::GameObject::Destroy(b->gameObject());
    Frames(1);
    EXPECT_FALSE(slots[1]->IsOccupied());
    AIAirForce* c = Air("AIS3", 0, {0, 300, 0});
    // Both slots are free again, and the first in the list wins.
    EXPECT_EQ(c->MySupportPosition.Get(), slots[0]);
}

TEST_F(SupportPositionTest, DuringTheOpeningAnAllyIsHeldExactlyAtItsSlot) {
    AIAirForce* a = Air("AIS1", 0, {500, 300, 500});
    // Slot 0 must turn with the player: its offset (-30, 0, -20) becomes (-20, 0, 30) after the
    // quarter turn, which puts it at (-10, 200, 40).
    player->transform()->SetPositionAndRotation({10, 200, 10}, engine::QuatUtil::Euler(0, 90, 0));
    GameManager::GameMode = GameMODE::StrikeBegining;
    Frames(3, 0.02);
    EXPECT_LT(engine::VecUtil::Distance(a->transform()->Position(), slots[0]->transform()->Position()), 1e-3f);
    EXPECT_GT(engine::QuatUtil::Dot(a->transform()->Rotation(), slots[0]->transform()->Rotation()), 0.9999f);
    // In the strike it flies on its own.
    GameManager::GameMode = GameMODE::Strike;
    Frames(10, 0.02);
    EXPECT_GT(engine::VecUtil::Distance(a->transform()->Position(), slots[0]->transform()->Position()), 1.f);
}

TEST_F(SupportPositionTest, AWreckExplodesOnceWhereItHitsTheGroundAndLiesThere) {
    AIAirForce* a = Air("AIA1", 1, {0, 6, 0});
    a->ApplyDamage(nullptr, nullptr, 1000, 0);
    ASSERT_TRUE(a->IsDead);
    // A plain dive: no random tumble.
    a->PitchSpeedAfterDeath = a->YawSpeedAfterDeath = a->RollSpeedAfterDeath = 0;
    // Cleared after the kill so that effects shown by the death itself stay out of the count.
    shown.clear();
    // Stops at the crash, or after 8 s if the wreck never lands, so a failure cannot hang the
    // test.
    for (int i = 0; i < 400 && !a->Crashed; ++i) Frames(1, 0.02);
    ASSERT_TRUE(a->Crashed);
    const engine::Vec3 at = a->transform()->Position();
    // Another 0.4 s on the ground gives a repeated explosion or a sliding wreck the chance to
    // show.
    Frames(20, 0.02);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), EffectName::ExplosionBig), 1);
    EXPECT_LT(engine::VecUtil::Distance(a->transform()->Position(), at), 1e-4f);
}
