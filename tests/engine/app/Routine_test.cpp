/*
 * Runs coroutine routines on Host components and checks when they resume, by comparing the strings
 * they log with a set number of simulated frames. StartRoutine runs a routine at once up to its
 * first wait that suspends; Frames then moves time on at 60 frames a second, which resumes
 * routines, delayed calls and destroy timers. The host given to StartRoutine decides how long a
 * routine lives, even when the routine's code writes to another host's log. Time scale affects
 * scaled waits but not real-time ones.
 */
#include "engine/scene/Routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {
class Host : public Behaviour {
public:
    std::vector<std::string> log;
    int fixedSteps = 0;
    void FixedStep() override { ++fixedSteps; }

    // The real-time wait begins only when the scaled one is over, so the two durations add up.
    Routine Waits(double scaled, double real) {
        log.push_back("start");
        co_await WaitSeconds(scaled);
        log.push_back("scaled");
        co_await WaitRealSeconds(real);
        log.push_back("real");
    }
    Routine RealOnly(double real) {
        co_await WaitRealSeconds(real);
        log.push_back("real");
    }
    // Has no end of its own: it logs once a frame until it is stopped or its host ends it, which
    // makes the count of tags the number of frames it lived.
    Routine Ticker(std::string tag) {
        for (;;) {
            co_await NextFrame();
            log.push_back(tag);
        }
    }
    Routine Salvo(int shots) {
        for (int i = 0; i < shots; ++i) {
            log.push_back("shot");
            co_await WaitSeconds(0.1);
        }
    }
    Routine Fade() {
        co_await NextFrame();
        log.push_back("faded");
    }
    Routine Intro() {
        co_await Fade();
        log.push_back("after fade");
        co_await Fade();  // the nested routine is a fresh one
        log.push_back("done");
    }
    Routine Quick() {
        log.push_back("quick");
        co_return;
    }
    // Holds no wait of its own, so a delay in its log could only come from awaiting a child that
    // has already finished.
    Routine CallsQuick() {
        co_await Quick();
        log.push_back("right after");
    }
    // Takes the step count before the wait, so the logged difference tells how many fixed steps
    // passed until it resumed.
    Routine StepWaits() {
        int at = fixedSteps;
        co_await NextFixedStep();
        log.push_back("step+" + std::to_string(fixedSteps - at));
    }
    // The stop comes while this routine is itself running. The code goes on to the next co_await
    // and is never resumed from there.
    Routine StopsItself() {
        log.push_back("before");
        StopAllRoutines();
        co_await NextFrame();
        log.push_back("never");
    }
    // Waits a frame first, so the exception leaves a resume made by the frame loop and not the
    // StartRoutine call in the test.
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("sequence failed");
    }
};

class RoutineTest : public testsupport::AppFixture {
protected:
    Host* MakeHost(const char* name) { return GameObject::Create(name)->AddComponent<Host>(); }
};

int Count(const std::vector<std::string>& log, const std::string& s) {
    return static_cast<int>(std::count(log.begin(), log.end(), s));
}
}  // namespace

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsDelayedCallsAndDestroyTimers) {
    Host* h = MakeHost("H");
    Host* other = MakeHost("Menu");
    h->StartRoutine(h->Waits(1.0, 0.5));
    other->StartRoutine(other->RealOnly(0.5));
    int calls = 0;
    h->Invoke([&] { ++calls; }, 1.0);
    Handle<GameObject> doomed(GameObject::Create("Debris"));
    GameObject::Destroy(doomed.Get(), 1.0);

    Frames(30);  // half a second running
    Time::SetScale(0.f);
    int stepsAtPause = h->fixedSteps;
    // Two seconds is far more than the half second left on each scaled timer, so one that ran on
    // real time would have fired by now.
    Frames(120);  // two real seconds paused
    EXPECT_EQ(h->fixedSteps, stepsAtPause);
    EXPECT_EQ(h->log, std::vector<std::string>{"start"});
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(doomed);
    EXPECT_EQ(Count(other->log, "real"), 1);  // real-time waits kept running

    Time::SetScale(1.f);
    // 30 + 32 frames make about 1.03 s of scaled time, just past the 1 s timers. The half-second
    // real wait has only just begun, so "real" is not logged yet.
    Frames(32);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(doomed);
    EXPECT_EQ(h->log, (std::vector<std::string>{"start", "scaled"}));
    Frames(31);
    EXPECT_EQ(h->log.back(), "real");
}

TEST_F(RoutineTest, DeactivationEndsHostRoutinesButNotThoseOnOtherHosts) {
    Host* player = MakeHost("Player");
    Host* mission = MakeHost("MissionManager");
    player->StartRoutine(player->Ticker("roll"));
    // The coroutine belongs to the player's code and logs to the player, but it is started on the
    // mission host, so the player's deactivation must not end it.
    mission->StartRoutine(player->Ticker("salvo"));  // hosted by the mission manager
    Frames(2);
    EXPECT_EQ(Count(player->log, "roll"), 2);
    player->gameObject()->SetActive(false);  // the player's death
    Frames(3);
    EXPECT_EQ(Count(player->log, "roll"), 2);
    // Two ticks before the deactivation and three after it.
    EXPECT_EQ(Count(player->log, "salvo"), 5);
    player->gameObject()->SetActive(true);  // ended routines do not come back
    Frames(1);
    EXPECT_EQ(Count(player->log, "roll"), 2);

    // An inactive host cannot start routines.
    player->gameObject()->SetActive(false);
    EXPECT_FALSE(player->StartRoutine(player->Ticker("x")));
    EXPECT_TRUE(Reported({"Player", "inactive"}));
}

TEST_F(RoutineTest, StopByHandleStopAllTouchesOnlyItsHostAndDestroyEnds) {
    Host* a = MakeHost("A");
    Host* b = MakeHost("B");
    RoutineHandle one = a->StartRoutine(a->Ticker("one"));
    RoutineHandle two = a->StartRoutine(a->Ticker("two"));
    // Runs a's code on b, so stopping everything on a must leave it running.
    RoutineHandle onB = b->StartRoutine(a->Ticker("b"));
    Frames(1);
    a->StopRoutine(one);
    EXPECT_FALSE(one.IsRunning());
    EXPECT_TRUE(two.IsRunning());
    Frames(1);
    EXPECT_EQ(Count(a->log, "one"), 1);
    EXPECT_EQ(Count(a->log, "two"), 2);
    a->StopAllRoutines();
    EXPECT_FALSE(two.IsRunning());
    EXPECT_TRUE(onB.IsRunning());
    GameObject::Destroy(b->gameObject());
    Frames(1);
    EXPECT_FALSE(onB.IsRunning());
    EXPECT_EQ(World::Get().RoutineCount(), 0u);
    a->StopRoutine(one);  // stale handles are harmless
}

TEST_F(RoutineTest, FrameStepConditionAndNestedWaits) {
    Host* h = MakeHost("H");
    h->StartRoutine(h->Intro());
    EXPECT_TRUE(h->log.empty());  // a frame wait never resumes in the frame it started
    // The child ends in this frame, but its parent goes on in a later one, so "after fade" is
    // still absent.
    Frames(1);
    EXPECT_EQ(h->log, (std::vector<std::string>{"faded"}));
    Frames(3);
    EXPECT_EQ(h->log, (std::vector<std::string>{"faded", "after fade", "faded", "done"}));

    h->log.clear();
    h->StartRoutine(h->CallsQuick());  // a child that ends at once does not cost a frame
    EXPECT_EQ(h->log, (std::vector<std::string>{"quick", "right after"}));

    h->log.clear();
    h->StartRoutine(h->StepWaits());
    // Three frames are long enough for a fixed step to come round; the logged 1 shows that the
    // routine resumed after the first.
    Frames(3);
    EXPECT_EQ(h->log, std::vector<std::string>{"step+1"});

    bool ready = false;
    int after = 0;
    // The closure needs a name that outlives the routine: a coroutine lambda reads its captures
    // through the closure object, and a temporary would be gone by the first resume.
    auto waiter = [&](Host*) -> Routine {
        co_await WaitUntil([&] { return ready; });
        ++after;
    };
    h->StartRoutine(waiter(h));
    Frames(5);
    EXPECT_EQ(after, 0);
    ready = true;
    Frames(1);
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, AwaitsAsyncOperations) {
    SceneManager::Register("GUI", [] { GameObject::Create("GUIRoot"); });
    Host* h = MakeHost("GameManager");
    // Keeps the host through the scene load; otherwise the routine would end with it before
    // reading the progress.
    GameObject::DontDestroyOnLoad(h->gameObject());
    // Starts outside the range of progress, so a routine that never got past the wait can be told
    // from one that saw 0.
    float progressSeen = -1;
    auto loader = [&](Host*) -> Routine {
        auto op = SceneManager::LoadAsync("GUI");
        co_await Await(op);
        progressSeen = op->Progress();
    };
    h->StartRoutine(loader(h));
    Frames(6);
    EXPECT_EQ(progressSeen, 1.f);
    EXPECT_NE(GameObject::Find("GUIRoot"), nullptr);
}

TEST_F(RoutineTest, SalvoOfDelayedCallsAndRepeats) {
    Host* h = MakeHost("H");
    h->StartRoutine(h->Salvo(5));
    Frames(60);
    EXPECT_EQ(Count(h->log, "shot"), 5);
    int ticks = 0;
    auto id = h->Invoke([&] { ++ticks; }, 0.45, 0.25);
    // The next repeat would fall at 1.2 s, outside the 60 frames.
    Frames(60);  // 0.45, 0.7, 0.95
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(h->IsInvoking());
    h->CancelInvoke(id);
    Frames(60);
    EXPECT_EQ(ticks, 3);
    h->Invoke([&] { ++ticks; }, 0.1);
    GameObject::Destroy(h->gameObject());
    Frames(30);
    EXPECT_EQ(ticks, 3);  // dropped with its host
}

TEST_F(RoutineTest, StoppingFromInsideAndExceptionsEndOnlyThatRoutine) {
    Host* h = MakeHost("H");
    h->StartRoutine(h->StopsItself());
    // Must start after StopsItself has made its stop, which would otherwise end this routine
    // before it could throw.
    h->StartRoutine(h->Throws());
    Frames(3);
    EXPECT_EQ(h->log, std::vector<std::string>{"before"});
    EXPECT_TRUE(Reported({"sequence failed"}));
    EXPECT_EQ(World::Get().RoutineCount(), 0u);
}

TEST_F(RoutineTest, ZeroSecondWaitStillLastsAFrame) {
    Host* h = MakeHost("H");
    int resumed = 0;
    auto zero = [&](Host*) -> Routine {
        co_await WaitSeconds(0);
        ++resumed;
        co_await WaitRealSeconds(0);
        ++resumed;
    };
    h->Invoke([&] { h->StartRoutine(zero(h)); }, 0.0);  // started mid-frame, before the routine pass
    Frames(1);
    // The zero wait has already elapsed when the routine pass of this same frame comes, yet it
    // must hold until the next one.
    EXPECT_EQ(resumed, 0);
    Frames(1);
    EXPECT_EQ(resumed, 1);
    Frames(1);
    // The second wait began inside the routine pass and lasts a frame as well.
    EXPECT_EQ(resumed, 2);
}

namespace {
// Shaped like the HTTP client's request handle: Done(), and Valid() when sent.
struct FakeRequest {
    // Shared, so a copy of the request sees the flag when the test sets it through its own object.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    bool sent = true;
    bool Valid() const { return sent; }
    bool Done() const { return *done; }
};
}  // namespace

TEST_F(RoutineTest, AwaitsAnythingWithDoneAndSkipsUnsentRequests) {
    Host* h = MakeHost("ServerManager");
    FakeRequest request;
    FakeRequest unsent;
    unsent.sent = false;
    int stage = 0;
    auto download = [&](Host*) -> Routine {
        // Its Done never turns true, so without the Valid test the routine would stay here for
        // good.
        co_await Await(unsent);  // nothing was sent: no wait
        stage = 1;
        co_await Await(request);
        stage = 2;
    };
    h->StartRoutine(download(h));
    EXPECT_EQ(stage, 1);
    Frames(3);
    EXPECT_EQ(stage, 1);
    *request.done = true;
    Frames(1);
    EXPECT_EQ(stage, 2);
}
