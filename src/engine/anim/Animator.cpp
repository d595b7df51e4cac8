/*
 * Runs a state machine over a shared controller: callers set parameters by name, and Step advances
 * the current state, fires its clip events, updates its behaviours and takes at most one
 * transition. Behaviours and event handlers may call back into the animator in the middle of a
 * step, so a controller change is held until the step ends. Changing the controller resets the
 * parameters and the state, and the next Step enters the default state.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {
// The name and tag getters return references, so their empty answer needs an object that outlives
// the call.
const std::string kNone;
constexpr int kMaxLoopsPerStep = 64;  // a huge step still delivers a bounded number of events
}  // namespace

Animator::Animator() : Animator(nullptr) {}

Animator::Animator(ControllerPtr controller) { Apply(std::move(controller)); }

Animator::~Animator() = default;

void Animator::SetController(ControllerPtr controller) {
    // A callback may ask for this while Step still uses the current controller and its behaviours;
    // replacing them now would destroy what is running. If several requests come in one step, the
    // last wins.
    if (inStep_) {
        pending_ = std::move(controller);
        hasPending_ = true;
        return;
    }
    Apply(std::move(controller));
}

void Animator::Apply(ControllerPtr controller) {
    // A null controller becomes an empty one, so the other methods can use controller_ without a
    // null check.
    controller_ = controller ? std::move(controller) : AnimatorController::MakeEmpty("(none)");
    // Each controller gets its own round of warnings.
    warned_.clear();
    MakeBehaviours();
    ResetToDefault();
}

void Animator::MakeBehaviours() {
    behaviours_.clear();
    // One slot per state, even for a state without behaviours, so current_ indexes this list
    // directly.
    behaviours_.resize(controller_->states.size());
    for (std::size_t s = 0; s < controller_->states.size(); ++s) {
        for (const std::string& name : controller_->states[s].behaviours) {
            auto b = StateBehaviourRegistry::Create(name);
            if (!b) {
                Log::Error("Animator controller " + controller_->source + ": state \"" + controller_->states[s].name +
                           "\": unknown behaviour \"" + name + "\", left out");
                continue;
            }
            behaviours_[s].push_back(std::move(b));
        }
    }
}

void Animator::ResetToDefault() {
    values_.assign(controller_->parameters.size(), {});
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const AnimParameter& p = controller_->parameters[i];
        // One default fills all three forms: 2.5 is stored as 2.5, 2 and true. The parameter's
        // type decides which one the accessors use.
        values_[i] = {p.defaultValue, static_cast<int>(p.defaultValue), p.defaultValue != 0};
        // A trigger starts unset whatever its default says.
        if (p.type == AnimParamType::Trigger) values_[i].b = false;
    }
    current_ = controller_->defaultState < 0 ? 0 : controller_->defaultState;
    time_ = 0;
    // No callback runs here: the next Step sees the flag and enters the state properly.
    entered_ = false;
}

int Animator::Param(std::string_view name, AnimParamType type, bool warn) const {
    int i = controller_->FindParameter(name);
    if (i >= 0 && controller_->parameters[i].type == type) return i;
    // One warning per name and controller, so a call repeated each frame does not flood the log.
    if (warn && warned_.insert(std::string(name)).second)
        Log::Warning("Animator (" + controller_->source + "): " +
                     (i < 0 ? "no parameter \"" : "wrong type for parameter \"") + std::string(name) + "\"");
    return -1;
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = Param(name, AnimParamType::Trigger, true); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Param(name, AnimParamType::Trigger, true); i >= 0) values_[i].b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    // Asks without a warning, unlike the other accessors.
    int i = Param(name, AnimParamType::Trigger, false);
    return i >= 0 && values_[i].b;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, AnimParamType::Bool, true); i >= 0) values_[i].b = value;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, AnimParamType::Bool, true);
    return i >= 0 && values_[i].b;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Param(name, AnimParamType::Float, true); i >= 0) values_[i].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, AnimParamType::Float, true);
    return i >= 0 ? values_[i].f : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Param(name, AnimParamType::Int, true); i >= 0) values_[i].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, AnimParamType::Int, true);
    return i >= 0 ? values_[i].i : 0;
}
bool Animator::HasParameter(std::string_view name) const { return controller_->FindParameter(name) >= 0; }

const std::string& Animator::CurrentStateName(int layer) const {
    return layer == 0 && !Empty() ? controller_->states[current_].name : kNone;
}

const std::string& Animator::CurrentStateTag(int layer) const {
    return layer == 0 && !Empty() ? controller_->states[current_].tag : kNone;
}

bool Animator::CurrentStateHasTag(std::string_view tag, int layer) const {
    return layer == 0 && !Empty() && controller_->states[current_].tag == tag;
}

StateInfo Animator::CurrentStateInfo() const {
    if (Empty()) return {};
    const AnimState& s = controller_->states[current_];
    // The second time is in state lengths and is not wrapped: 3 seconds in a state of length 2
    // gives 1.5.
    return {&s, current_, static_cast<float>(time_), static_cast<float>(time_ / s.length)};
}

std::optional<ClipPose> Animator::CurrentPose() const {
    if (Empty()) return std::nullopt;
    const AnimState& s = controller_->states[current_];
    if (s.clip < 0) return std::nullopt;
    const TransformClip& clip = controller_->clips[s.clip];
    // time_ keeps growing past the clip's end, so ClipTime first maps it to a time within the
    // clip.
    return clip.Sample(clip.ClipTime(time_));
}

bool Animator::Holds(const AnimCondition& c) const {
    const Value& v = values_[c.parameter];
    AnimParamType type = controller_->parameters[c.parameter].type;
    // Only Greater and Less use x. The equality modes compare integers and cut the threshold's
    // fraction: 2.9 matches 2.
    float x = type == AnimParamType::Int ? static_cast<float>(v.i) : v.f;
    switch (c.mode) {
        case ConditionMode::If: return v.b;
        case ConditionMode::IfNot: return !v.b;
        case ConditionMode::Equals: return v.i == static_cast<int>(c.threshold);
        case ConditionMode::NotEquals: return v.i != static_cast<int>(c.threshold);
        case ConditionMode::Greater: return x > c.threshold;
        case ConditionMode::Less: return x < c.threshold;
    }
    return false;
}

const AnimTransition* Animator::FindTransition() const {
    const AnimState& s = controller_->states[current_];
    double normalized = time_ / s.length;
    auto ready = [&](const AnimTransition& t) {
        // Since the time is not wrapped, an exit time of 0.75 in a state of length 2 holds from
        // 1.5 seconds on, later loops included.
        if (t.hasExitTime && normalized < t.exitTime) return false;
        for (const AnimCondition& c : t.conditions)
            if (!Holds(c)) return false;
        return true;
    };
    // Any-state transitions come before the state's own, and within each list the first that is
    // ready wins. Without the self test, a condition that stays true would restart the current
    // state at every step.
    for (const AnimTransition& t : controller_->anyState)
        if ((t.target != current_ || t.canTransitionToSelf) && ready(t)) return &t;
    for (const AnimTransition& t : s.transitions)
        if (ready(t)) return &t;
    return nullptr;
}

// Fires the current clip's events after from and up to to. The open start keeps an event on a step
// boundary from firing in both steps; includeFrom closes it for the moment of entry.
void Animator::FireEvents(double from, double to, bool includeFrom) {
    const AnimState& s = controller_->states[current_];
    if (s.clip < 0 || !onEvent_) return;
    const TransformClip& clip = controller_->clips[s.clip];
    if (clip.events.empty()) return;
    auto inWindow = [&](double t, double a, double b) { return (includeFrom ? t >= a : t > a) && t <= b; };
    if (!clip.loop) {
        for (const AnimEvent& e : clip.events)
            if (inWindow(e.time, from, to)) onEvent_(e);
        return;
    }
    // Looping: walk the plays the step covers, each in clip time.
    double len = clip.length;
    // With length 2, a step from 3.5 to 4.5 covers plays 1 and 2: the windows are 1.5 to 2.5 and
    // -0.5 to 0.5, so an event at 0 fires in the second.
    int64_t first = static_cast<int64_t>(std::floor(from / len));
    int64_t last = static_cast<int64_t>(std::floor(to / len));
    // Drops the oldest plays: from 0 to 100 with length 1 starts at play 36.
    if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
    for (int64_t k = first; k <= last; ++k) {
        double a = from - double(k) * len, b = to - double(k) * len;
        for (const AnimEvent& e : clip.events) {
            if (inWindow(e.time, a, b)) onEvent_(e);
        }
        includeFrom = false;
    }
}

void Animator::Enter(int state) {
    current_ = state;
    time_ = 0;
    entered_ = true;
    StateInfo info = CurrentStateInfo();
    for (auto& b : behaviours_[current_]) b->OnStateEnter(*this, info);
    // Events at time 0 must fire here, because the window of the following step leaves out its
    // start.
    FireEvents(0.f, 0.f, true);
}

void Animator::Exit() {
    StateInfo info = CurrentStateInfo();
    for (auto& b : behaviours_[current_]) b->OnStateExit(*this, info);
}

void Animator::Step(float dt) {
    // The negated test also turns away NaN, which would otherwise stay in time_ for good.
    if (Empty() || !(dt >= 0.f)) return;
    inStep_ = true;
    if (!entered_) Enter(current_);
    // A callback in Enter may have requested another controller; the rest of the old one's step is
    // then skipped.
    if (!hasPending_) {
        const AnimState& s = controller_->states[current_];
        double speed = double(s.speed) * (s.speedParameter >= 0 ? values_[s.speedParameter].f : 1.f);
        double before = time_;
        time_ = std::max(0.0, time_ + double(dt) * speed);
        // At zero or negative speed the time does not advance and no event fires; running
        // backwards stops at 0.
        if (time_ > before) FireEvents(before, time_, false);
        StateInfo info = CurrentStateInfo();
        for (auto& b : behaviours_[current_]) b->OnStateUpdate(*this, info, dt);
    }
    if (!hasPending_) {
        if (const AnimTransition* t = FindTransition()) {
            // Triggers are used up before Exit and Enter, so one that a callback sets again
            // survives for the next step. Triggers outside this transition's conditions stay set.
            for (const AnimCondition& c : t->conditions)
                if (controller_->parameters[c.parameter].type == AnimParamType::Trigger) values_[c.parameter].b = false;
            int target = t->target;
            Exit();
            Enter(target);
        }
    }
    // Cleared before Apply, so that later SetController calls take effect at once.
    inStep_ = false;
    if (hasPending_) {
        hasPending_ = false;
        Apply(std::move(pending_));
    }
}

// The 32-bit FNV-1a hash, wrapping on overflow. Bytes are read unsigned, so non-ASCII names hash
// alike whatever the sign of char; the result may be negative.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

}  // namespace engine
