/*
 * Builds the tutorial as a list of steps, each with an optional action at its start and an
 * optional condition for its end, and plays them in order. The constructor writes the whole course
 * through Add, Message and Wait. Step then keeps one index and one clock, and the world object
 * does what the steps ask and answers their conditions.
 */
#include "missions/TutorialRunner.h"

TutorialRunner::TutorialRunner(ITutorialWorld& world) : world_(world) {
    // The steps refer to the world itself and not to the runner, so the world must live as long as
    // the steps may run.
    ITutorialWorld& w = world_;
    Add(
        "tut_finished", [&w] { w.MarkFinished(); }, nullptr);
    Add("pilot_ready", nullptr, [&w](float) { return w.PilotReady(); });
    Wait("ready_wait", 0.5f);
    Message("tut_1");
    Message("tut_1.1", "tutControls");
    Add(
        "init_input", [&w] { w.InitInput(); }, nullptr);
    Add(
        "input_method", [&w] { w.ShowHint(w.InputHint(), true), w.ShowMessage(w.InputMessage()); },
        [&w](float) { return !w.MessageOpen(); });
    Add(
        "obj_1", [&w] { w.SetObjective("tut_obj_1"); }, nullptr);
    Add("stick", nullptr, [&w](float) { return w.StickMoved(); });
    Add(
        "hints_off", [&w] { w.ShowHint(w.InputHint(), false), w.ShowHint("tutControls", false); }, nullptr);
    Wait("stick_wait", 1.f);
    Message("tut_3");
    Message("tut_4");
    Message("tut_5");
    Add(
        "obj_2", [&w] { w.SetObjective("tut_obj_2"); }, nullptr);
    Add(
        "target", [&w] { w.SpawnTarget(); }, nullptr);
    Add("lock", nullptr, [&w](float) { return w.LockTime() >= 0.4f; });
    Wait("lock_wait", 0.1f);
    Message("tut_6");
    Add(
        "obj_3", [&w] { w.SetObjective("tut_obj_3"), w.ShowHint("tutMissiles", true); }, nullptr);
    Add("kill", nullptr, [&w](float) { return w.TargetDead(); });
    Add(
        "missiles_off", [&w] { w.ShowHint("tutMissiles", false); }, nullptr);
    Wait("kill_wait", 6.f);
    Message("tut_7");
    Add(
        "obj_4", [&w] { w.SetObjective("tut_obj_4"); }, nullptr);
    // Both the message and the popup must be closed, in either order, before the course goes on.
    Add(
        "tut_8", [&w] { w.ShowNamePopup(), w.ShowMessage("tut_8"); },
        [&w](float) { return !w.MessageOpen() && !w.NamePopupOpen(); });
    Wait("name_wait", 0.5f);
    Add(
        "victory", [&w] { w.End(END_REASON::Victory); }, nullptr);
}

void TutorialRunner::Add(std::string name, std::function<void()> begin, std::function<bool(float)> done) {
    steps_.push_back({std::move(name), std::move(begin), std::move(done)});
}

void TutorialRunner::Message(const std::string& key, const std::string& hint) {
    ITutorialWorld& w = world_;
    // The key and hint are copied into the step because the caller's strings may be gone when it
    // begins.
    Add(
        key,
        [&w, key, hint] {
            if (!hint.empty()) w.ShowHint(hint, true);
            w.ShowMessage(key);
        },
        [&w](float) { return !w.MessageOpen(); });
}

void TutorialRunner::Wait(const std::string& name, float seconds) {
    // With 0.5 seconds and frames of 0.25, the wait begins in one Step and ends in the second Step
    // after it.
    Add(name, nullptr, [seconds](float t) { return t >= seconds; });
}

std::vector<std::string> TutorialRunner::Names() const {
    std::vector<std::string> names;
    for (const auto& s : steps_) names.push_back(s.name);
    return names;
}

void TutorialRunner::Step(float dt) {
    // Steps without a condition finish as they begin, so several may run in one frame.
    while (!Ended()) {
        TutStep& s = steps_[index_];
        if (!begun_) {
            begun_ = true;
            clock_ = 0;
            if (s.begin) s.begin();
            // The action may have called Stop, which moves the index past the end; going on would
            // use a finished course.
            if (Ended()) return;
            if (s.done) return;  // its clock starts with the next frame
        } else {
            clock_ += dt;
            if (s.done && !s.done(clock_)) return;
        }
        // The loop goes straight on to the next step, so "hints_off" and the start of "stick_wait"
        // fall in the same frame.
        ++index_;
        begun_ = false;
    }
}
