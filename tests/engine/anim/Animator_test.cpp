/*
 * Tests the Animator's state machine on a hand-written graph: parameters, latched triggers,
 * transitions, exit times and playback speed. The graph is parsed once and shared, while each test
 * builds its own Animator, sets parameters and then calls Step, since a parameter change moves the
 * state when a step evaluates it. Further tests cover an Animator without a controller, unknown
 * parameter names and the string hash.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LogCapture.h"
#include "engine/anim/Animator.h"

using namespace engine;

namespace {
// Patrol -> Chase on "TimerEnds"; Chase -> Fight when "CanDFC"; Fight -> Chase
// when not; any state -> Dead on "Death"; Slow plays at "AnimSpeed".
const char* kGraph = R"({
  "parameters": [
    {"name": "TimerEnds", "type": "trigger"},
    {"name": "Death", "type": "trigger"},
    {"name": "Slow", "type": "trigger"},
    {"name": "CanDFC", "type": "bool"},
    {"name": "AnimSpeed", "type": "float", "default": 1},
    {"name": "Heat", "type": "float"},
    {"name": "Phase", "type": "int", "default": 2}
  ],
  "default": "Patrol",
  "states": [
    {"name": "Patrol", "tag": "Patrol", "transitions": [
      {"to": "Chase", "conditions": [{"param": "TimerEnds"}]},
      {"to": "Slow", "conditions": [{"param": "Slow"}]},
      {"to": "Hot", "conditions": [{"param": "Heat", "greater": 0.5}]},
      {"to": "Cold", "conditions": [{"param": "Heat", "less": -0.5}]},
      {"to": "Three", "conditions": [{"param": "Phase", "equals": 3}]}]},
    {"name": "Chase", "transitions": [{"to": "Fight", "conditions": [{"param": "CanDFC", "equals": true}]}]},
    {"name": "Fight", "tag": "DFC", "transitions": [{"to": "Chase", "conditions": [{"param": "CanDFC", "equals": false}]}]},
    {"name": "Slow", "length": 1, "speedParameter": "AnimSpeed",
     "transitions": [{"to": "Patrol", "exitTime": 1}]},
    {"name": "Gate", "length": 2, "transitions": [{"to": "Patrol", "exitTime": 0.5, "conditions": [{"param": "TimerEnds"}]}]},
    {"name": "Hot"}, {"name": "Cold"}, {"name": "Three"},
    {"name": "Dead", "tag": "Dead"}
  ],
  "anyState": [{"to": "Dead", "conditions": [{"param": "Death"}]}]
})";

ControllerPtr Graph() {
    // Parsed on first use and then shared. Parameter values live in each Animator, so a trigger
    // set in one test does not leak into the next.
    static ControllerPtr graph = AnimatorController::Parse(kGraph, "graph");
    return graph;
}
}  // namespace

TEST(Animator, StartsInTheDefaultStateWithItsTag) {
    Animator a(Graph());
    ASSERT_FALSE(Graph()->Empty());
    EXPECT_EQ(a.CurrentStateName(), "Patrol");
    EXPECT_TRUE(a.CurrentStateHasTag("Patrol"));
    EXPECT_EQ(a.CurrentStateTag(1), "");  // only layer 0 exists
    // With nothing set no transition of Patrol may fire: Heat is 0, between -0.5 and 0.5, and
    // Phase is 2, not 3.
    a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "Patrol");
    EXPECT_EQ(a.GetFloat("AnimSpeed"), 1.f);
    EXPECT_EQ(a.GetInteger("Phase"), 2);
}

TEST(Animator, TriggersLatchUntilATransitionConsumesThem) {
    LogCapture log;
    Animator a(Graph());
    a.SetTrigger("CanDFC");  // wrong type: ignored with a warning
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_FALSE(a.GetBool("CanDFC"));
    // Patrol has no transition on CanDFC, so setting it early matters one step later, when Chase
    // tests it and moves on to Fight.
    a.SetBool("CanDFC", true);
    a.SetTrigger("TimerEnds");
    a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "Chase");
    EXPECT_FALSE(a.IsTriggerSet("TimerEnds"));  // consumed
    a.Step(0.02f);
    EXPECT_TRUE(a.CurrentStateHasTag("DFC"));
    // Fight does not test "TimerEnds": it stays set through many steps...
    a.SetTrigger("TimerEnds");
    for (int i = 0; i < 50; ++i) a.Step(0.02f);
    EXPECT_TRUE(a.IsTriggerSet("TimerEnds"));
    EXPECT_EQ(a.CurrentStateName(), "Fight");
    // Clears the trigger by hand, the other way to unset it besides a transition that uses it.
    a.ResetTrigger("TimerEnds");
    EXPECT_FALSE(a.IsTriggerSet("TimerEnds"));
    a.SetBool("CanDFC", false);
    a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "Chase");
}

TEST(Animator, OneTransitionPerStep) {
    Animator a(Graph());
    a.SetBool("CanDFC", true);
    a.SetTrigger("TimerEnds");
    // Both conditions already hold, Patrol to Chase and Chase to Fight. The step takes the first
    // and leaves the second for the next step.
    a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "Chase");  // not straight on to Fight
}

TEST(Animator, ConditionKindsTable) {
    // set makes one parameter change on a fresh Animator, and expected is the state after a single
    // step.
    struct Case { const char* name; std::function<void(Animator&)> set; const char* expected; };
    const Case cases[] = {
        {"float above threshold", [](Animator& a) { a.SetFloat("Heat", 0.6f); }, "Hot"},
        {"float at threshold is not above", [](Animator& a) { a.SetFloat("Heat", 0.5f); }, "Patrol"},
        {"float below", [](Animator& a) { a.SetFloat("Heat", -0.7f); }, "Cold"},
        {"int equals", [](Animator& a) { a.SetInteger("Phase", 3); }, "Three"},
        {"int differs", [](Animator& a) { a.SetInteger("Phase", 4); }, "Patrol"},
        {"bool alone does nothing in Patrol", [](Animator& a) { a.SetBool("CanDFC", true); }, "Patrol"},
    };
    for (const Case& c : cases) {
        // A new Animator for each case, or Heat left at 0.6 by the first would send the later ones
        // to Hot.
        Animator a(Graph());
        c.set(a);
        a.Step(0.02f);
        EXPECT_EQ(a.CurrentStateName(), c.expected) << c.name;
    }
}

TEST(Animator, AnyStateTransitionFiresFromEveryStateButNotIntoItself) {
    Animator a(Graph());
    // Leaves Patrol first, so that Death is tested from Chase, which has no transition of its own
    // for it.
    a.SetTrigger("TimerEnds");
    a.Step(0.02f);
    a.SetTrigger("Death");
    a.Step(0.02f);
    EXPECT_TRUE(a.CurrentStateHasTag("Dead"));
    a.SetTrigger("Death");
    a.Step(0.02f);
    // Into itself it does not fire, so the trigger stays latched.
    EXPECT_TRUE(a.IsTriggerSet("Death"));
    EXPECT_EQ(a.CurrentStateName(), "Dead");
}

TEST(Animator, ExitTimeAndSpeedParameter) {
    // At speed 1 the state lasts about 50 steps, at 0.35 about 143, since each step then adds
    // 0.007 s. The tolerance below allows one step of rounding.
    for (float speed : {1.f, 0.35f}) {
        Animator a(Graph());
        a.SetFloat("AnimSpeed", speed);
        a.SetTrigger("Slow");
        // This step moves from Patrol to Slow, so the count below starts after it.
        a.Step(0.02f);
        ASSERT_EQ(a.CurrentStateName(), "Slow");
        int steps = 0;
        // The cap ends the loop even if the exit time is not reached, so a failure shows up in the
        // count.
        while (a.CurrentStateName() == "Slow" && steps < 1000) {
            a.Step(0.02f);
            ++steps;
        }
        // One length of 1 s at speed s takes 1 / (0.02 s) steps.
        EXPECT_NEAR(steps, 1.f / (0.02f * speed), 1.01f) << speed;
    }
    // Exit time gates a transition whose condition already holds.
    auto c = AnimatorController::Parse(R"({"parameters":[{"name":"Go","type":"trigger"}],
        "states":[{"name":"A","length":2,"transitions":[{"to":"B","exitTime":0.5,"conditions":[{"param":"Go"}]}]},{"name":"B"}]})",
                                       "gate");
    Animator g(c);
    g.SetTrigger("Go");
    // Exit time is a fraction of the length: 0.75 / 2 = 0.375 is below 0.5, so the transition
    // waits and its trigger is not consumed.
    g.Step(0.75f);
    EXPECT_EQ(g.CurrentStateName(), "A");
    EXPECT_TRUE(g.IsTriggerSet("Go"));
    // Now 1 s of 2 s is exactly 0.5, so reaching the exit time is enough. These step lengths are
    // exact in binary, which keeps rounding out of the boundary check.
    g.Step(0.25f);
    EXPECT_EQ(g.CurrentStateName(), "B");
    EXPECT_FALSE(g.IsTriggerSet("Go"));
}

TEST(Animator, ZeroSpeedFreezesTheState) {
    Animator a(Graph());
    a.SetFloat("AnimSpeed", 0.f);
    a.SetTrigger("Slow");
    a.Step(0.02f);
    // At speed 1 these 10 s would pass the exit time of the 1 s state many times over.
    for (int i = 0; i < 500; ++i) a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "Slow");
    // Compared exactly: at speed 0 a step adds nothing, and the step that entered Slow left its
    // time at 0 too.
    EXPECT_EQ(a.CurrentStateInfo().time, 0.f);
}

TEST(Animator, EmptyControllerIsInert) {
    LogCapture log;
    // Default construction gives no controller, so the calls below have neither states nor
    // parameters to work on.
    Animator a;
    a.Step(0.02f);
    a.SetTrigger("Start");
    a.SetFloat("AnimSpeed", 1);
    EXPECT_EQ(a.CurrentStateIndex(), -1);
    EXPECT_EQ(a.CurrentStateName(), "");
    EXPECT_FALSE(a.CurrentStateHasTag(""));
    EXPECT_FALSE(a.CurrentPose());
}

TEST(Animator, UnknownParameterWarnsOncePerName) {
    LogCapture log;
    Animator a(Graph());
    for (int i = 0; i < 5; ++i) a.SetTrigger("Nope");
    a.SetFloat("Other", 2);
    // Five calls with "Nope" give one warning and "Other" gives the second.
    EXPECT_EQ(log.warnings.size(), 2u);
    EXPECT_NE(log.warnings[0].find("Nope"), std::string::npos);
    // The value 2 was not stored under the unknown name, so the read gives 0.
    EXPECT_EQ(a.GetFloat("Other"), 0.f);
}

TEST(Animator, StringToHashIsStable) {
    // A literal and a std::string with the same characters must give the same hash, so callers can
    // use either form.
    EXPECT_EQ(Animator::StringToHash("Patrol"), Animator::StringToHash(std::string("Patrol")));
    EXPECT_NE(Animator::StringToHash("Patrol"), Animator::StringToHash("DFC"));
    // Compared as unsigned because the expected value is above the signed 32-bit maximum,
    // 2147483647.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("")), 2166136261u);
}
