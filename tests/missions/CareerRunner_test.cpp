// The career runner's rules on a fake world: how every kind of task ends
// (success, time-out, skip, lost defend), checkpoints on a resume, and the
// victory one second after the last line; the tutorial's steps in order.
#include <gtest/gtest.h>

#include <map>

#include "missions/CareerRunner.h"
#include "missions/TutorialRunner.h"

namespace {
// Steps the career and tutorial runners against fake worlds, so their rules can be checked frame
// by frame without a scene. A runner calls into FakeWorld, which logs most effects in call order
// and answers questions from plain fields. A test changes those fields between or during frames,
// then reads the log, the current task and the end reason. A fight is one entry in each of two
// parallel lists, sizes and alive, and a test kills a group by setting its alive count to zero.
// FakeTutorial does the same for the tutorial with a list of calls.
struct FakeWorld : ICareerWorld {
    bool ready = true, dialogOpen = false, reached = false;
    std::vector<int> sizes;  // spawned per group
    std::vector<int> alive;
    int enemies = 0;
    std::vector<std::string> log;
    std::optional<END_REASON> ended;
    int spawnSize = 2;
    bool PilotReady() override { return ready; }
    // Nothing in the fake closes the dialogue again: it stays open until the test clears
    // dialogOpen, which is how a test holds the runner at that line.
    void ShowDialog(ASSISTANT, const std::string& m) override { log.push_back("dialog " + m), dialogOpen = true; }
    bool DialogOpen() override { return dialogOpen; }
    void SetObjective(const std::string& o) override { log.push_back("objective " + o); }
    void ShowCheckpoint() override { log.push_back("banner"); }
    void RestoreHealth() override { log.push_back("health"); }
    void SetWayPoint(const engine::Vec3&, bool on) override { log.push_back(on ? "way on" : "way off"); }
    bool WayPointReached(const engine::Vec3&) override { return reached; }
    void Teleport(const engine::Vec3&) override { log.push_back("teleport"); }
    // Groups are numbered from 0 in spawn order, and the number returned is the index into both
    // lists. A spawnSize of 0 still adds an entry and returns a valid number.
    int SpawnFight(const CareerTask&, int team) override {
        log.push_back("spawn " + std::to_string(team));
        sizes.push_back(spawnSize);
        alive.push_back(spawnSize);
        return static_cast<int>(sizes.size()) - 1;
    }
    // A negative number stands for no group and reads as empty, here and in GroupAlive, so it
    // never indexes the lists.
    int GroupSize(int g) override { return g >= 0 ? sizes[static_cast<std::size_t>(g)] : 0; }
    int GroupAlive(int g) override { return g >= 0 ? alive[static_cast<std::size_t>(g)] : 0; }
    void RemoveGroup(int) override { log.push_back("removed"); }
    int RemainingEnemies() override { return enemies; }
    void End(END_REASON r) override { ended = r; }
    bool killCamera = false;
    bool KillCameraShowing() override { return killCamera; }
};

// A goal or skip time of -1 means that limit is off. A WAIT made here lasts two seconds and a
// CHECKPOINT has number 1; tests overwrite the fields they need to differ.
CareerTask Task(CareerCommand c, float goal = -1, float skip = -1) {
    CareerTask t;
    t.Command = c;
    t.GoalTime = goal;
    t.SkipTime = skip;
    t.Seconds = 2;
    t.Message = "%m%";
    t.Number = 1;
    return t;
}

CareerMission Mission(std::vector<CareerTask> tasks) {
    CareerMission m;
    m.Number = 1;
    m.Tasks = std::move(tasks);
    return m;
}

// Steps `seconds` of 0.02 s frames, applying `each` before every frame.
void Play(CareerRunner& r, float seconds, const std::function<void(float)>& each = {}) {
    // The time given to `each` starts at 0 in every call to Play, so it is not the runner's own
    // clock. Stepping stops at the frame that ends the mission.
    for (float t = 0; t < seconds && !r.Ended(); t += 0.02f) {
        if (each) each(t);
        r.Step(0.02f);
    }
}
}  // namespace

TEST(CareerRunner, TheNextLineWaitsWhileTheKillCameraShows) {
    FakeWorld w;
    CareerRunner r(Mission({Task(CareerCommand::WAIT), Task(CareerCommand::DIALOG)}), w, 0);
    w.killCamera = true;
    Play(r, 5);
    EXPECT_EQ(r.Task(), 0) << "not even the first line begins";
    w.killCamera = false;
    // The camera starts while the wait runs: the wait ends, the dialogue holds.
    Play(r, 5, [&w](float t) { w.killCamera = t > 1; });
    EXPECT_EQ(r.Task(), 1);
    EXPECT_TRUE(w.log.empty()) << "the dialogue waits for the camera";
    w.killCamera = false;
    Play(r, 0.1f);
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.back(), "dialog %m%");
}

TEST(CareerRunner, EveryTaskKindEndsAsItsRulesSay) {
    struct Case {
        const char* name;
        CareerTask task;
        // May be null, which leaves the world unchanged for the whole run; the loop below checks
        // before calling.
        std::function<void(FakeWorld&, float)> world;  // changes over time
        END_REASON expected;
    };
    const std::vector<Case> cases = {
        {"wait then victory", Task(CareerCommand::WAIT), nullptr, END_REASON::Victory},
        {"move reached", Task(CareerCommand::MOVE, 30), [](FakeWorld& w, float t) { w.reached = t > 3; },
         END_REASON::Victory},
        {"move timed out", Task(CareerCommand::MOVE, 5), nullptr, END_REASON::Defeat},
        {"move skipped", Task(CareerCommand::MOVE, -1, 4), nullptr, END_REASON::Victory},
        {"kill all dead", Task(CareerCommand::KILL, 30),
         [](FakeWorld& w, float t) {
             // The list stays empty until the runner has spawned the fight, so it is checked
             // before entry 0 is touched.
             if (!w.alive.empty() && t > 2) w.alive[0] = 0;
         },
         END_REASON::Victory},
        {"kill timed out", Task(CareerCommand::KILL, 5), nullptr, END_REASON::Defeat},
        {"kill skipped, units alive", Task(CareerCommand::KILL, -1, 3), nullptr, END_REASON::Victory},
        {"defend outlasts its goal", Task(CareerCommand::DEFEND, 4), [](FakeWorld& w, float) { w.enemies = 3; },
         END_REASON::Victory},
        {"defend lost", Task(CareerCommand::DEFEND, 30),
         [](FakeWorld& w, float t) {
             // Three enemies stay in play, so the fight cannot end for lack of enemies and the
             // dead group alone decides the defeat.
             w.enemies = 3;
             if (!w.alive.empty() && t > 2) w.alive[0] = 0;
         },
         END_REASON::Defeat},
        {"defend without skip ends when no enemy is left", Task(CareerCommand::DEFEND),
         [](FakeWorld& w, float t) { w.enemies = t > 3 ? 0 : 2; }, END_REASON::Victory},
    };
    for (const Case& c : cases) {
        FakeWorld w;
        CareerRunner r(Mission({c.task}), w, 0);
        // The longest limit in the table is 30 s and victory comes one second later, so 60 s is
        // enough for every case to end.
        Play(r, 60, [&](float t) {
            if (c.world) c.world(w, t);
        });
        ASSERT_TRUE(w.ended.has_value()) << c.name;
        EXPECT_EQ(*w.ended, c.expected) << c.name;
    }
}

TEST(CareerRunner, AFightThatSpawnedNothingIsDoneNotLost) {
    FakeWorld w;
    // Each group has size 0 and nobody alive, so the runner must tell a group that never existed
    // from one that was destroyed. Ten seconds is also well short of both 30 s goals, so no time
    // limit can explain the result.
    w.spawnSize = 0;
    CareerRunner r(Mission({Task(CareerCommand::DEFEND, 30), Task(CareerCommand::KILL, 30)}), w, 0);
    Play(r, 10);
    ASSERT_TRUE(w.ended.has_value());
    EXPECT_EQ(*w.ended, END_REASON::Victory);
}

TEST(CareerRunner, WaitsForThePilotAndDialoguesAndWinsOneSecondAfterTheLastLine) {
    FakeWorld w;
    w.ready = false;
    CareerTask d = Task(CareerCommand::DIALOG);
    d.Objective = "%go%";
    CareerRunner r(Mission({d}), w, 0);
    Play(r, 5);
    EXPECT_TRUE(w.log.empty());  // nothing before the pilot is ready
    w.ready = true;
    Play(r, 5);
    // The whole log is compared, which also proves that the objective has not been set while the
    // dialogue is open.
    ASSERT_EQ(w.log, std::vector<std::string>{"dialog %m%"});
    EXPECT_FALSE(w.ended);  // the dialogue is still open
    w.dialogOpen = false;
    r.Step(0.02f);
    EXPECT_EQ(w.log.back(), "objective %go%");  // set once dismissed
    // Counted from the frame that saw the dialogue closed, 0.9 s is still short of the one second
    // and 0.9 + 0.2 = 1.1 s is past it.
    Play(r, 0.9f);
    EXPECT_FALSE(w.ended);
    Play(r, 0.2f);
    ASSERT_TRUE(w.ended.has_value());
    EXPECT_EQ(*w.ended, END_REASON::Victory);
}

TEST(CareerRunner, AResumeSkipsTheLinesBeforeItsCheckpoint) {
    CareerTask cp1 = Task(CareerCommand::CHECKPOINT), cp2 = Task(CareerCommand::CHECKPOINT);
    cp2.Number = 2;
    // It has no goal time and a skip time of 0.1 s, so it is over within a few frames.
    CareerTask shortDefend = Task(CareerCommand::DEFEND, -1, 0.1f);
    CareerTask dialog = Task(CareerCommand::DIALOG);
    dialog.Objective = "%o%";
    const CareerMission m = Mission({cp1, dialog, Task(CareerCommand::MOVE), Task(CareerCommand::KILL, 5), shortDefend,
                                     cp2, Task(CareerCommand::WAIT)});
    {
        FakeWorld w;
        CareerRunner r(m, w, 2);
        // Long enough for the 0.1 s DEFEND but not for the final two-second WAIT, so the log holds
        // just the replay. Health is restored once for each of the two checkpoints.
        Play(r, 0.6f);
        // No dialogue or KILL: the objective is kept, the MOVE teleports, the short DEFEND still spawns.
        EXPECT_EQ(w.log, (std::vector<std::string>{"health", "objective %o%", "teleport", "spawn 0", "health"}));
        EXPECT_EQ(r.CheckPoint(), 2);
    }
    {
        // A checkpoint the script does not have restarts from the top.
        FakeWorld w;
        CareerRunner r(m, w, 7);
        Play(r, 0.6f);
        // Played from the top, the dialogue is really shown, where the resume above kept only its
        // objective.
        EXPECT_EQ(w.log.back(), "dialog %m%");
    }
}

namespace {
// The fields moved, lock and dead stand for what the player has done so far; a test sets them one
// by one to let the tutorial go on.
struct FakeTutorial : ITutorialWorld {
    std::vector<std::string> calls;
    bool open = false, moved = false, dead = false;
    float lock = 0;
    std::optional<END_REASON> ended;
    void MarkFinished() override { calls.push_back("finished"); }
    bool PilotReady() override { return true; }
    void ShowMessage(const std::string& k) override { calls.push_back(k), open = true; }
    // Asking changes the answer: a message is seen open once and closed after that, so no message
    // can hold up the steps.
    bool MessageOpen() override {
        const bool was = open;
        open = false;  // dismissed at the next look
        return was;
    }
    void SetObjective(const std::string& k) override { calls.push_back(k); }
    // Hints are left out of the list, so the expected order below says nothing about them.
    void ShowHint(const std::string&, bool) override {}
    void InitInput() override { calls.push_back("input"); }
    std::string InputHint() override { return "tutKeyboard"; }
    // This key comes back through ShowMessage, which is why tut_2.1 follows input in the expected
    // list.
    std::string InputMessage() override { return "tut_2.1"; }
    bool StickMoved() override { return moved; }
    void SpawnTarget() override { calls.push_back("target"); }
    float LockTime() override { return lock; }
    bool TargetDead() override { return dead; }
    void ShowNamePopup() override { calls.push_back("name"); }
    bool NamePopupOpen() override { return false; }
    void End(END_REASON r) override { ended = r; }
};
}  // namespace

TEST(TutorialRunner, StepsRunInTheirOrderAndWaitForThePlayer) {
    FakeTutorial w;
    TutorialRunner r(w);
    auto run = [&](float s) {
        for (float t = 0; t < s; t += 0.02f) r.Step(0.02f);
    };
    run(5);
    EXPECT_EQ(r.Current(), "stick");  // waits for the stick
    w.moved = true;
    run(10);
    EXPECT_EQ(r.Current(), "lock");
    // A lock time of half a second is enough to leave the lock step.
    w.lock = 0.5f;
    run(5);
    EXPECT_EQ(r.Current(), "kill");
    EXPECT_FALSE(w.ended);
    w.dead = true;
    run(5);
    EXPECT_FALSE(w.ended);  // six seconds after the kill
    run(5);
    ASSERT_TRUE(w.ended.has_value());
    EXPECT_EQ(*w.ended, END_REASON::Victory);
    const std::vector<std::string> expected = {"finished",  "tut_1", "tut_1.1",   "input",     "tut_2.1", "tut_obj_1",
                                               "tut_3",     "tut_4", "tut_5",     "tut_obj_2", "target",  "tut_6",
                                               "tut_obj_3", "tut_7", "tut_obj_4", "name",      "tut_8"};
    // Both order and number of calls count. The tutorial is marked finished before its first
    // message, so leaving halfway does not undo that.
    EXPECT_EQ(w.calls, expected);
}
