// Experiment values from the database: parsed by type, the default otherwise.
#include "database/ExperimentManager.h"

#include <gtest/gtest.h>

#include "database/CommonDB.h"
#include "engine/base/Log.h"

namespace {
TEST(ExperimentManager, ValuesParseOrGiveTheDefault) {
    std::vector<std::string> lines;
    // The listener holds a reference to the local lines vector, so it has to be removed before the
    // test returns.
    const int id = engine::Log::AddListener([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    ExperimentData e;
    e.Name = "bigger_rewards";
    e.Enabled = "True";
    e.Value1 = "15";
    e.Value2 = "1.5";
    e.Value3 = "x";
    ExperimentData later = e;
    later.Value1 = "99";  // only the first of a name counts
    // Experiments is static and outlives this test, which is why it is cleared at the end.
    CommonDB::Experiments = {e, later};
    using V = ExperimentManager::VALUES;
    EXPECT_TRUE(ExperimentManager::ExperimentEnabled("bigger_rewards"));
    EXPECT_EQ(ExperimentManager::ExperimentInt("bigger_rewards", V::Value1, 0), 15);
    EXPECT_FLOAT_EQ(ExperimentManager::ExperimentFloat("bigger_rewards", V::Value2, 0), 1.5f);
    EXPECT_EQ(ExperimentManager::ExperimentText("bigger_rewards", V::Value3, ""), "x");
    // Earlier log lines are dropped so that the message checked next can only come from the failed
    // parse.
    lines.clear();
    // Value3 holds "x", which is not a number, so the caller's default of 7 comes back and the log
    // names both experiment and value.
    EXPECT_EQ(ExperimentManager::ExperimentInt("bigger_rewards", V::Value3, 7), 7);
    // This check is fatal because calling back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Unable To Parse Value: bigger_rewards Value3, defValue Used Instead");
    EXPECT_EQ(ExperimentManager::ExperimentInt("missing", V::Value1, 4), 4);
    EXPECT_EQ(lines.back(), "Unknown Experiment Value: missing Value1, defValue Used Instead");
    EXPECT_FALSE(ExperimentManager::ExperimentEnabled("missing"));
    CommonDB::Experiments.clear();
    engine::Log::RemoveListener(id);
}
}  // namespace
