// A mission ends once: the first EndMission wins, and the results pay once.
#include <gtest/gtest.h>

#include "MissionFixture.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"

namespace {
// Ends a mission twice with different reasons and applies its results twice, using the manager
// that MissionFixture builds, to show that the repeated calls are refused and leave reason, score
// and reason list unchanged.
class EndMissionTest : public testsupport::MissionFixture {};
}  // namespace

TEST_F(EndMissionTest, TheFirstCallWinsAndTheResultsPayOnce) {
    LiveProfile::Client = std::make_unique<GameClient>();
    LiveProfile::Client->score = 100;
    MissionManager::OperationUID = 1;
    MissionManager::MissionNo = -1;
    MissionManager::MissionScore = 50;
    CommonDB::GoldPerScore = 1;
    EXPECT_TRUE(manager->EndMission(END_REASON::Victory, END_CAM::FarCamera, 2.5f));
    EXPECT_FALSE(manager->EndMission(END_REASON::Defeat, END_CAM::Explosion, 0));
    EXPECT_EQ(MissionManager::EndReason, END_REASON::Victory);
    // Taken after both EndMission calls and before the results, so the check at the end shows that
    // two ApplyResults calls add a single entry.
    const std::size_t reasons = MissionManager::EndReasonList.size();
    EXPECT_TRUE(manager->ApplyResults());
    EXPECT_EQ(LiveProfile::Client->score, 150);  // the mission's score, added once
    EXPECT_FALSE(manager->ApplyResults());
    EXPECT_EQ(LiveProfile::Client->score, 150);
    EXPECT_EQ(MissionManager::EndReasonList.size(), reasons + 1);
    LiveProfile::Client.reset();
}

// Pins the numeric values: an enumerator inserted before ToHangar would shift it from 2 to 3 and
// fail here.
TEST(EndReasonNames, ValuesAndNamesMatchTheResultsScreen) {
    EXPECT_EQ(static_cast<int>(END_REASON::Victory), 0);
    EXPECT_EQ(static_cast<int>(END_REASON::Defeat), 1);
    EXPECT_EQ(static_cast<int>(END_REASON::ToHangar), 2);
    EXPECT_EQ(static_cast<int>(END_REASON::LostConnection), 3);
    EXPECT_STREQ(EndReasonName(END_REASON::ToHangar), "ToHangar");
    EXPECT_STREQ(EndReasonName(END_REASON::LostConnection), "LostConnection");
}
