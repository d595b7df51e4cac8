/*
 * Exercises behaviours attached to animator states: when their enter, update and exit calls run,
 * which instances an animator owns, and what a controller swap does to them. The JSON graphs refer
 * to behaviours by string, so the fixture registers two test classes before a graph is parsed. One
 * counts its calls, can log them through a shared pointer, and raises the trigger that moves
 * between the two states of the timed graph. The other replaces the controller from inside an
 * update, to probe a swap in the middle of a step.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "engine/anim/Animator.h"

using namespace engine;

namespace {
// Null means no recording. It points at a test's local vector, so that test must clear it before
// the vector goes out of scope.
std::vector<std::string>* g_calls = nullptr;

// Counts its own time like the AI patrol: fires "TimerEnds" after 0.1 s of steps.
struct TimerBehaviour : StateBehaviour {
    float timer = 0;
    int enters = 0, exits = 0, updates = 0;
    void OnStateEnter(Animator&, const StateInfo& s) override {
        ++enters;
        // Each entry restarts the count, so Patrol and Chase each last their own 0.1 s.
        timer = 0;
        if (g_calls) g_calls->push_back("enter " + s.state->name);
    }
    void OnStateUpdate(Animator& a, const StateInfo& s, float dt) override {
        ++updates;
        timer += dt;
        if (g_calls) g_calls->push_back("update " + s.state->name);
        // The tolerance absorbs float rounding: five additions of 0.02f may land just under 0.1f,
        // which would delay the trigger by a step.
        if (timer >= 0.1f - 1e-6f) a.SetTrigger("TimerEnds");
    }
    void OnStateExit(Animator&, const StateInfo& s) override {
        ++exits;
        if (g_calls) g_calls->push_back("exit " + s.state->name);
    }
};

struct SwapBehaviour : StateBehaviour {
    // Static because the registry creates the behaviour from its name, which leaves the test no
    // instance to hand the target to. Set it before stepping an animator that uses "TestSwap".
    static ControllerPtr next;
    void OnStateUpdate(Animator& a, const StateInfo&, float) override { a.SetController(next); }
};
ControllerPtr SwapBehaviour::next;

// Both states wait for the same trigger, and both list TestTimer, so an animator over this graph
// owns two timer instances.
const char* kTimed = R"({
  "parameters": [{"name": "TimerEnds", "type": "trigger"}],
  "states": [
    {"name": "Patrol", "tag": "Patrol", "behaviours": ["TestTimer"], "transitions": [{"to": "Chase", "conditions": [{"param": "TimerEnds"}]}]},
    {"name": "Chase", "behaviours": ["TestTimer"], "transitions": [{"to": "Patrol", "conditions": [{"param": "TimerEnds"}]}]}
  ]
})";

struct Registered : ::testing::Test {
    void SetUp() override {
        StateBehaviourRegistry::Register<TimerBehaviour>("TestTimer");
        StateBehaviourRegistry::Register<SwapBehaviour>("TestSwap");
    }
};
}  // namespace

using AnimatorBehaviours = Registered;

TEST_F(AnimatorBehaviours, EnterUpdateExitRunInsideStepsAndDriveTransitions) {
    std::vector<std::string> calls;
    g_calls = &calls;
    Animator a(AnimatorController::Parse(kTimed, "timed"));
    EXPECT_TRUE(calls.empty());  // nothing before the first step
    int steps = 0;
    // The cap of 100 keeps a timer that does not fire from hanging the test; the step count check
    // then fails instead.
    while (a.CurrentStateName() == "Patrol" && steps < 100) {
        a.Step(0.02f);
        ++steps;
    }
    g_calls = nullptr;
    EXPECT_EQ(steps, 5);  // 5 x 0.02 s reaches the 0.1 s timer
    // Enter Patrol, five updates, exit Patrol and enter Chase make 8 entries. This is an ASSERT
    // because the indexing and the end() - 3 below need them to exist.
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(calls.front(), "enter Patrol");
    EXPECT_EQ(calls[1], "update Patrol");
    // The last update sets the trigger; the same step leaves the state.
    std::vector<std::string> tail(calls.end() - 3, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"update Patrol", "exit Patrol", "enter Chase"}));
    auto behaviours = a.GetBehaviours<TimerBehaviour>();
    ASSERT_EQ(behaviours.size(), 2u);  // one instance per state
    // Index 0 is Patrol's instance and index 1 is Chase's, the order of the states in the JSON.
    EXPECT_EQ(behaviours[0]->updates, 5);
    EXPECT_EQ(behaviours[0]->exits, 1);
    EXPECT_EQ(behaviours[1]->enters, 1);
}

TEST_F(AnimatorBehaviours, EachAnimatorHasItsOwnInstances) {
    auto c = AnimatorController::Parse(kTimed, "timed");
    // Both animators share one parsed controller, so an instance kept in the controller would make
    // b's count follow a's.
    Animator a(c), b(c);
    a.Step(0.02f);
    EXPECT_EQ(a.GetBehaviour<TimerBehaviour>()->updates, 1);
    EXPECT_EQ(b.GetBehaviour<TimerBehaviour>()->updates, 0);
}

TEST_F(AnimatorBehaviours, UnknownBehaviourIsLoggedAndLeftOut) {
    // Starts before the parse and also covers the Animator's construction, so the count holds
    // whichever of the two reports the unknown name.
    LogCapture log;
    auto c = AnimatorController::Parse(R"({"states":[{"name":"A","behaviours":["NoSuchThing","TestTimer"]}]})", "odd.json");
    Animator a(c);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("odd.json"), std::string::npos);
    EXPECT_NE(log.errors[0].find("NoSuchThing"), std::string::npos);
    a.Step(0.02f);
    EXPECT_EQ(a.GetBehaviour<TimerBehaviour>()->updates, 1);
}

TEST_F(AnimatorBehaviours, ControllerSwapResetsToTheNewDefault) {
    auto first = AnimatorController::Parse(kTimed, "timed");
    auto second = AnimatorController::Parse(
        R"({"parameters":[{"name":"AnimSpeed","type":"float","default":0.35}],"default":"Far","states":[{"name":"Near"},{"name":"Far","tag":"Cam"}]})",
        "second");
    Animator a(first);
    // Five steps reach Chase, as in the first test. The sixth runs Chase's first update, with its
    // timer at 0.02, so the state does not change again.
    for (int i = 0; i < 6; ++i) a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "Chase");
    // Outside a step the swap takes effect at once: state, parameters and behaviours are checked
    // without stepping.
    a.SetController(second);
    EXPECT_EQ(a.CurrentStateName(), "Far");
    EXPECT_TRUE(a.CurrentStateHasTag("Cam"));
    EXPECT_FLOAT_EQ(a.GetFloat("AnimSpeed"), 0.35f);
    EXPECT_FALSE(a.HasParameter("TimerEnds"));
    EXPECT_TRUE(a.GetBehaviours<TimerBehaviour>().empty());
    // Swapping back does not resume Chase. The graph names no default, so it starts in its first
    // state, Patrol.
    a.SetController(first);
    EXPECT_EQ(a.CurrentStateName(), "Patrol");
    EXPECT_FALSE(a.IsTriggerSet("TimerEnds"));
    EXPECT_EQ(a.GetBehaviour<TimerBehaviour>()->enters, 0);  // new instances, entered on the next step
}

TEST_F(AnimatorBehaviours, SwapFromInsideABehaviourWaitsForTheStepToEnd) {
    SwapBehaviour::next = AnimatorController::Parse(R"({"states":[{"name":"After"}]})", "after");
    Animator a(AnimatorController::Parse(
        R"({"parameters":[{"name":"Go","type":"trigger"}],"states":[{"name":"Before","behaviours":["TestSwap"],
            "transitions":[{"to":"Other","conditions":[{"param":"Go"}]}]},{"name":"Other"}]})",
        "before"));
    a.SetTrigger("Go");
    a.Step(0.02f);  // the swap is asked during the update: no transition on the old data
    EXPECT_EQ(a.CurrentStateName(), "After");
    // After has no transitions, so this step confirms that the new controller can be stepped and
    // stays in place.
    a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "After");
}
