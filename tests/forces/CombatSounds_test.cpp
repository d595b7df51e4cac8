// The combat sounds: the gain's fall with distance, the chase marker's beeps, and which events sound.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "forces/AbstractMissile.h"
#include "forces/CombatSounds.h"
#include "forces/ForcesFixture.h"
#include "forces/Munitions.h"

using engine::QuatUtil;
using engine::Vec3;
using testsupport::ForcesFixture;

// Up to the reference distance the gain is the full volume, then it falls as volume * reference /
// distance, and past the reach it is 0. The row at ten times the reference holds only while the
// gun's reach is at least that far, so lowering the reach in the table can break it.
TEST(CombatSoundsGain, FallsWithDistanceAndStopsAtTheReach) {
    const CombatSounds::Spec& gun = CombatSounds::SpecOf(CombatSound::Gun);
    struct Case {
        const char* name;
        float distance;
        float gain;
    };
    const Case cases[] = {
        {"at the source", 0.f, gun.volume},
        {"within the reference distance", 0.5f * gun.reference, gun.volume},
        {"at twice the reference distance", 2 * gun.reference, 0.5f * gun.volume},
        {"at ten times", 10 * gun.reference, 0.1f * gun.volume},
        {"just inside the reach", gun.reach, gun.volume * gun.reference / gun.reach},
        {"beyond the reach", gun.reach + 1, 0.f},
        {"a negative distance", -1.f, 0.f},
        {"not a number", std::nanf(""), 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CombatSounds::Gain(CombatSound::Gun, c.distance), c.gain, 1e-6);
    }
}

// The beeper remembers whether the marker was full, so a beep marks a change and not a level. Full
// begins above 0.98 and at the latest at 0.99. The rows share one beeper and depend on their
// order: 0.99 beeps, 1 stays silent, 0.98 beeps the other way, and after the ignored NaN a 1 beeps
// again.
TEST(CombatSoundsDfc, TheMarkerBeepsOnReachingFullAndOnFallingBack) {
    CombatSounds::Reset();
    DfcBeeper beeper;
    struct Step {
        float level;
        std::optional<CombatSound> beep;
    };
    const Step steps[] = {
        {0.f, std::nullopt},          {0.5f, std::nullopt},
        {0.98f, std::nullopt},        {0.99f, CombatSound::DFCBeep2},
        {1.f, std::nullopt},          {0.98f, CombatSound::DFCBeep1},
        {0.3f, std::nullopt},         {std::nanf(""), std::nullopt},  // a level that is not a number changes nothing
        {1.f, CombatSound::DFCBeep2},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(beeper.Step(s.level), s.beep);
    }
    EXPECT_EQ(CombatSounds::Played["dfc_beep2"], 2);
    EXPECT_EQ(CombatSounds::Played["dfc_beep1"], 1);
}

namespace {
class SoundsTest : public ForcesFixture {
protected:
    void SetUp() override {
        ForcesFixture::SetUp();
        CommonDB::FighterSpeedMltplyr = 1;
        CommonDB::Missiles.resize(2);
        CommonDB::Missiles[1].Damage = 40;
        CommonDB::Missiles[1].Speed = 50;
        CommonDB::Missiles[1].Tracking = 30;
        Munitions::ResetStats();
        CombatSounds::Reset();
        Munitions::Me()->ShowTracers = false;
    }
    // Waits by physics steps and not by frames, so the simulated time is known: 60 steps of 0.02 s
    // are 1.2 s.
    void Steps(int n) {
        const auto target = engine::Time::FixedStepCount() + static_cast<std::uint64_t>(n);
        while (engine::Time::FixedStepCount() < target) Frames(1, 0.02);
    }
};
}  // namespace

// What sounds, heard from the local player at the origin: a missile's motor near and far, the alarm for one
// aimed at the player, the hit of a missile and of a round.
TEST_F(SoundsTest, EventsSoundWithinEarshotAndAreCountedOtherwiseAsUnheard) {
    AIForce* player = PlayerUnit(0);
    AIForce* enemy = Unit("AIA1", 1, Unarmed(1000), {0, 0, 400});
    struct Case {
        const char* name;
        Vec3 from;
        // Null stands for the player and the enemy stands for no target at all; the call to
        // FireMissile below translates both.
        Instrument* target;
        int launches, alarms, unheard;
    };
    const Case cases[] = {
        {"a missile near the player, at the player", {0, 0, 300}, nullptr, 1, 1, 0},
        {"a missile far away, at nobody", {0, 0, 6000}, enemy, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatSounds::Reset();
        Instrument* target = c.target ? c.target : player;
        AbstractMissile* m = Munitions::Me()->SpawnMissile(c.from, QuatUtil::LookRotation(Vec3(0, 0, -1)));
        m->FireMissile(enemy->MyPilot, enemy, 0, c.target == enemy ? nullptr : target, enemy, 1, 1.f, 1.f);
        // Checked before time moves on: the alarm belongs to the firing itself, while the motor is
        // heard only after the drop.
        EXPECT_EQ(CombatSounds::Played["alarm"], c.alarms);
        Steps(60);  // past the drop: the motor starts
        EXPECT_EQ(CombatSounds::Played["missile_launch"], c.launches);
        EXPECT_EQ(CombatSounds::OutOfEarshot, c.unheard);
        // Removed here so that it cannot fly on and add its sounds to the next case's counts.
        m->DestroyMissile();
    }

    CombatSounds::Reset();
    // Starts 300 m behind the player and points at it; the 300 steps below give it 6 s to arrive.
    AbstractMissile* m = Munitions::Me()->SpawnMissile({0, 0, -300}, QuatUtil::LookRotation(Vec3(0, 0, 1)));
    m->FireMissile(enemy->MyPilot, enemy, 20, player, enemy, 1, 1.f, 1.f);
    Steps(300);
    // The lost health proves that the missile arrived, so the count after it is about a real hit.
    EXPECT_LT(player->Hitpoint, 100.f);
    EXPECT_EQ(CombatSounds::Played["hit"], 1);

    CombatSounds::Reset();
    TurretBullet b;
    b.SenderPilot = enemy->MyPilot;
    b.Damage = 1;
    // The round is handed over directly, without a flight. Both calls use the same object, because
    // the mark that it is spent has to survive from the first to the second.
    EXPECT_TRUE(Munitions::Me()->HitGoalBody(b, player));
    EXPECT_FALSE(Munitions::Me()->HitGoalBody(b, player));  // a spent round hits once, and sounds once
    EXPECT_EQ(CombatSounds::Played["hit"], 1);
}
