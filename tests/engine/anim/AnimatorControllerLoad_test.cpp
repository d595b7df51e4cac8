/*
 * Covers loading animator controllers from text and from data files. Bad text must yield an empty
 * controller plus a single error naming the source and the problem, and an Animator over it must
 * stay without a state. A missing file is reported by its path, and the JSON files in the source
 * tree's anim folder must load without errors. The last test drives one of those graphs through
 * its parameters alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "LogCapture.h"
#include "engine/anim/Animator.h"

using namespace engine;

TEST(AnimatorControllerLoad, BadDataGivesAnEmptyControllerAndOneClearLine) {
    // mentions is a fragment that the error must contain, so the wording around it may change but
    // the fragment may not.
    struct Case { const char* text; const char* mentions; };
    // The cases run from broken syntax to rules about meaning. The misspelt "exitTim" also leaves
    // its transition with neither exit time nor condition, yet the unknown member must be the one
    // problem reported, since each case allows exactly one error.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "one JSON object"},
        {R"({"states":[]})", "no states"},
        {R"({"states":[{"name":"A"},{"name":"A"}]})", "defined twice"},
        {R"({"states":[{"name":"A","transitions":[{"to":"B","exitTime":1}]}]})", "unknown state \"B\""},
        {R"({"states":[{"name":"A","transitions":[{"to":"A","conditions":[{"param":"Go"}]}]}]})", "unknown parameter \"Go\""},
        {R"({"parameters":[{"name":"Go","type":"trigger"}],"states":[{"name":"A","transitions":[{"to":"A","conditions":[{"param":"Go","equals":true}]}]}]})",
         "takes no comparison"},
        {R"({"parameters":[{"name":"F","type":"float"}],"states":[{"name":"A","transitions":[{"to":"A","conditions":[{"param":"F","equals":1}]}]}]})",
         "\"greater\" or \"less\" only"},
        {R"({"parameters":[{"name":"B","type":"bool"}],"states":[{"name":"A","transitions":[{"to":"A","conditions":[{"param":"B","greater":1}]}]}]})",
         "\"equals\" only"},
        {R"({"parameters":[{"name":"I","type":"int"}],"states":[{"name":"A","transitions":[{"to":"A","conditions":[{"param":"I"}]}]}]})",
         "needs"},
        {R"({"parameters":[{"name":"X","type":"vector"}],"states":[{"name":"A"}]})", "unknown parameter type"},
        {R"({"states":[{"name":"A","transitions":[{"to":"A","exitTim":1}]}]})", "unknown member \"exitTim\""},
        {R"({"states":[{"name":"A","transitions":[{"to":"A"}]}]})", "fire at once"},
        {R"({"default":"Z","states":[{"name":"A"}]})", "\"default\": unknown state"},
        {R"({"parameters":[{"name":"S","type":"bool"}],"states":[{"name":"A","speedParameter":"S"}]})", "not a float parameter"},
        {R"({"states":[{"name":"A","clip":"Nope"}]})", "unknown clip"},
        {R"({"clips":{"C":{"position":{"x":[{"t":0}]}}},"states":[{"name":"A","clip":"C"}]})", "position.x"},
        {R"({"clips":{"C":{"length":1,"events":[{"time":2,"function":"F"}]}},"states":[{"name":"A","clip":"C"}]})", "outside the clip"},
        {R"({"clips":{"C":{"events":[]}},"states":[{"name":"A","clip":"C"}]})", "\"length\" must be above 0"},
        {R"({"states":[{"name":"A","speed":"fast"}]})", "must be a number"},
        {R"({"states":[{"name":"A","length":0}]})", "must be above 0"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps lines from earlier cases out of the count.
        LogCapture log;
        auto controller = AnimatorController::Parse(c.text, "bad.json");
        // The result is dereferenced without a null check: a failed parse still returns a
        // controller, and Empty() is what tells it apart.
        EXPECT_TRUE(controller->Empty()) << c.text;
        ASSERT_EQ(log.errors.size(), 1u) << c.text;
        EXPECT_NE(log.errors[0].find("bad.json"), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(c.mentions), std::string::npos) << c.text << "\n" << log.errors[0];
        Animator a(controller);
        a.Step(0.02f);  // inert, no crash
        // An index of -1 means there is no current state.
        EXPECT_EQ(a.CurrentStateIndex(), -1);
    }
}

TEST(AnimatorControllerLoad, MissingFileNamesThePath) {
    LogCapture log;
    auto c = AnimatorController::Load("anim/does_not_exist.json");
    EXPECT_TRUE(c->Empty());
    // More than one error line is accepted here, unlike in the table above, and the path is looked
    // for in the last one.
    ASSERT_FALSE(log.errors.empty());
    EXPECT_NE(log.errors.back().find("anim/does_not_exist.json"), std::string::npos);
}

TEST(AnimatorControllerLoad, EveryShippedControllerLoadsCleanly) {
    namespace fs = std::filesystem;
    // The folder is listed through the source directory, while Load gets names such as
    // "anim/ai_air.json", so its lookup has to reach the same data folder.
    fs::path dir = fs::path(SKYLANCE_SOURCE_DIR) / "data" / "anim";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        LogCapture log;
        auto c = AnimatorController::Load("anim/" + entry.path().filename().string());
        EXPECT_FALSE(c->Empty()) << entry.path();
        EXPECT_TRUE(log.errors.empty()) << entry.path() << ": " << (log.errors.empty() ? "" : log.errors[0]);
        ++files;
    }
    // Without this an anim folder with no JSON files would pass with nothing checked.
    EXPECT_GT(files, 0);
}

TEST(AnimatorControllerLoad, AiGraphFollowsItsParameters) {
    LogCapture log;  // the AI behaviours are registered by the game, not here
    Animator a(AnimatorController::Load("anim/ai_air.json"));
    EXPECT_TRUE(a.CurrentStateHasTag("Patrol"));
    // Parameters change one at a time with a step after each, because a step takes at most one
    // transition.
    a.SetTrigger("TimerEnds");
    a.Step(0.02f);
    a.SetBool("CanDFC", true);
    a.Step(0.02f);
    EXPECT_TRUE(a.CurrentStateHasTag("DFC"));
    a.SetTrigger("EnemyDeath");  // latched through the dogfight
    a.Step(0.02f);
    EXPECT_TRUE(a.CurrentStateHasTag("DFC"));
    // Ending the dogfight leads to Chase first. The next step reaches Patrol with nothing new set,
    // which shows that EnemyDeath was still waiting from before.
    a.SetBool("CanDFC", false);
    a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "Chase");
    a.Step(0.02f);
    EXPECT_TRUE(a.CurrentStateHasTag("Patrol"));
}
