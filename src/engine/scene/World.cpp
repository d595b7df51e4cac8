/*
 * Owns the game objects and drives their life: activation, the per-frame hooks, delayed
 * destruction, timers, delayed calls and coroutine routines. Hooks may change the world while it
 * is being walked, so removal has two steps: entries are first marked dead, nulled or given id 0,
 * and are erased later when no loop depends on their positions. Destroying follows the same plan:
 * MarkDestroy makes an object dead at once, and EndPhase runs the last hooks and frees it. Much of
 * the code therefore loops by index, copies lists before calling out, and checks state again after
 * a hook.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Time.h"

namespace engine {

struct World::RoutineState {
    std::uint64_t id = 0;
    Routine::Handle h;
    Behaviour* host = nullptr;
    // Tells whether the host is still alive. The plain pointer beside it serves for comparing
    // hosts, and is followed only after this handle has resolved.
    Handle<Behaviour> hostHandle;
    std::uint64_t parent = 0;
    // True while the coroutine is on the call stack, when its frame must not be destroyed; a stop
    // request then only sets dead.
    bool running = false;
    bool dead = false;
    bool counted = false;  // taken off its host's routine count
};

namespace detail {
const std::vector<std::unique_ptr<GameObject>>& AllObjects() { return World::Get().Objects(); }
}  // namespace detail

namespace {
const char* kHookNames[] = {"FixedStep", "Update", "LateUpdate"};

void Report(const char* hook, const Component* c, const char* what) {
    Log::Error(std::string("Scene: exception in ") + hook + " of '" + c->name() + "': " + what);
}

// Runs one hook, logging (not propagating) anything it throws.
template <class F>
void Guarded(const char* hook, Component* c, F&& f) {
    World::HookScope scope;
    try {
        f();
    } catch (const std::exception& e) {
        Report(hook, c, e.what());
    } catch (...) {
        Report(hook, c, "unknown exception");
    }
}
}  // namespace

World& World::Get() {
    // Never destroyed: at exit the process drops the scene without running hooks
    // (App::Shutdown has sent OnQuit), so no destructor meets a finished static.
    static World* world = new World;
    return *world;
}

GameObject* World::Adopt(std::unique_ptr<GameObject> object) {
    // Remembering its own position lets DestroyNow remove the object without a search. The
    // returned pointer stays good when the vector grows, because only the unique_ptr moves.
    object->worldIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

// ---- activation ----

void World::RefreshActivation(GameObject* go) {
    Transform* parent = go->transform_.parent_;
    bool want = go->activeSelf_ && !go->isTemplate_ && !go->destroying_ &&
                (!parent || parent->gameObject_->activeInHierarchy_);
    if (want == go->activeInHierarchy_) return;
    // Set before any hook runs, so hooks read the new state and a nested call compares against it.
    go->activeInHierarchy_ = want;
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (want) {
            ActivateComponent(c);
        } else if (Behaviour* b = c->asBehaviour_) {
            DisableBehaviour(b);
            StopRoutinesOf(b);
        }
        // A hook may have flipped the object again; that inner call finished the job.
        if (go->activeInHierarchy_ != want || go->destroying_) return;
    }
    // Copied because hooks of one child may reparent another; the check in the loop skips those
    // that have left.
    std::vector<Transform*> children = go->transform_.children_;
    for (Transform* child : children)
        if (child->parent_ == &go->transform_) RefreshActivation(child->gameObject_);
}

void World::ActivateComponent(Component* c) {
    Behaviour* b = c->asBehaviour_;
    if (!b || !c->IsAlive()) return;
    GameObject* go = c->gameObject_;
    // OnCreate runs once, on first activation, even for a behaviour that is switched off: enabled_
    // is only looked at afterwards. The hook may deactivate or destroy its own object, hence the
    // second check.
    if (!b->created_) {
        b->created_ = true;
        Guarded("OnCreate", b, [b] { b->OnCreate(); });
        if (!go->activeInHierarchy_ || !b->IsAlive()) return;
    }
    if (b->enabled_ && !b->live_) EnableBehaviour(b);
}

void World::EnableBehaviour(Behaviour* b) {
    if (b->live_ || !b->IsAlive()) return;
    // Set before OnEnable, so a nested enable from inside the hook returns at once.
    b->live_ = true;
    AddToLists(b);
    // pendingStart_ allows one queue entry per behaviour, however often it is switched off and on
    // before its first run.
    if (!b->started_ && !b->pendingStart_) {
        b->pendingStart_ = true;
        if (pendingStarts_.size() >= pendingCompactAt_) {  // only churn without updates gets here
            pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                                [](const Handle<Behaviour>& h) { return !h; }),
                                 pendingStarts_.end());
            // Doubling the threshold keeps sweeps rare: if 5000 entries survive this one, the next
            // comes at 10000.
            pendingCompactAt_ = std::max<std::size_t>(4096, pendingStarts_.size() * 2);
        }
        pendingStarts_.push_back(b);
    }
    Guarded("OnEnable", b, [b] { b->OnEnable(); });
}

void World::DisableBehaviour(Behaviour* b) {
    // There is no IsAlive check here, on purpose for the callers: objects already marked dead
    // still get their OnDisable during destruction, because live_ stays true until now.
    if (!b->live_) return;
    b->live_ = false;
    RemoveFromLists(b);
    Guarded("OnDisable", b, [b] { b->OnDisable(); });
}

void World::AddToLists(Behaviour* b) {
    for (int k = 0; k < 3; ++k) {
        // Bit k of the mask selects list k, in the order of kHookNames. A mask of 5 (binary 101)
        // puts the behaviour in the FixedStep and LateUpdate lists. An index of 0 or more means it
        // is already listed.
        if (!(b->hookMask_ & (1u << k)) || b->listIndex_[k] >= 0) continue;
        b->listIndex_[k] = static_cast<std::int32_t>(lists_[k].size());
        lists_[k].push_back(b);
    }
}

void World::RemoveFromLists(Behaviour* b) {
    for (int k = 0; k < 3; ++k) {
        if (b->listIndex_[k] < 0) continue;
        // Leaves a hole instead of erasing, so the other behaviours' stored indices and a running
        // Dispatch stay valid.
        lists_[k][b->listIndex_[k]] = nullptr;
        b->listIndex_[k] = -1;
        listHoles_[k] = true;
    }
}

void World::CompactLists() {
    // Dispatch indexes into these lists, so they must not shrink under it; listHoles_ stays set
    // for a later call.
    if (dispatching_ >= 0) return;
    for (int k = 0; k < 3; ++k) {
        if (!listHoles_[k]) continue;
        auto& list = lists_[k];
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            // Shifts entries down in order and updates their stored index: [A, null, B] becomes
            // [A, B], with B going from 2 to 1.
            list[r]->listIndex_[k] = static_cast<std::int32_t>(w);
            list[w++] = list[r];
        }
        list.resize(w);
        listHoles_[k] = false;
    }
}

std::size_t World::ListSize(int hookIndex) const {
    return hookIndex >= 0 && hookIndex < 3 ? lists_[hookIndex].size() : 0;
}

// ---- phases ----

void World::RunPendingStarts() {
    // The size is read again each time round, so behaviours that are enabled by an OnFirstRun hook
    // get their own first run in this same pass.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Behaviour* b = pendingStarts_[i].Get();
        if (!b) continue;
        // Cleared even when the behaviour is not live now; enabling it later then queues it again,
        // since started_ is still false.
        b->pendingStart_ = false;
        if (b->live_ && !b->started_) {
            b->started_ = true;
            Guarded("OnFirstRun", b, [b] { b->OnFirstRun(); });
        }
    }
    pendingStarts_.clear();
}

void World::Dispatch(int k) {
    HookScope scope;
    dispatching_ = k;
    const std::size_t n = lists_[k].size();  // behaviours enabled during the pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = lists_[k][i];
        if (!b) continue;
        // Caught per behaviour, so one that throws does not cost the others their turn.
        try {
            switch (k) {
                case 0: b->FixedStep(); break;
                case 1: b->Update(); break;
                default: b->LateUpdate(); break;
            }
        } catch (const std::exception& e) {
            Report(kHookNames[k], b, e.what());
        } catch (...) {
            Report(kHookNames[k], b, "unknown exception");
        }
    }
    dispatching_ = -1;
}

void World::RunFixedStep() {
    RunPendingStarts();
    Dispatch(0);
}

void World::RunUpdate() {
    RunPendingStarts();
    Dispatch(1);
}

void World::RunLateUpdate() { Dispatch(2); }

void World::SendQuit() {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go->isTemplate_ || go->destroying_) continue;
        for (std::size_t j = 0; j < go->components_.size(); ++j)
            if (Behaviour* b = go->components_[j]->asBehaviour_; b && b->created_ && b->IsAlive())
                Guarded("OnQuit", b, [b] { b->OnQuit(); });
    }
}

// ---- destroy ----

void World::MarkDestroy(GameObject* go) {
    // Marks the whole subtree dead and takes it out of the hook lists at once, but queues only the
    // root, since DestroyNow collects the children again. OnDisable and OnDestroy wait until then.
    if (!go || go->destroying_) return;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g->destroying_) continue;
        g->destroying_ = true;
        g->MarkDead();
        for (auto& c : g->components_) {
            c->MarkDead();
            if (Behaviour* b = c->asBehaviour_) RemoveFromLists(b);
        }
        for (Transform* child : g->transform_.children_) stack.push_back(child->gameObject_);
    }
    // Stored as slot and generation rather than a pointer, because destroying another entry may
    // free this object first.
    markedObjects_.push_back({go->SlotIndex(), go->Generation()});
}

void World::MarkDestroy(Component* c) {
    if (!c || !c->IsAlive()) return;
    c->MarkDead();
    if (Behaviour* b = c->asBehaviour_) RemoveFromLists(b);
    markedComponents_.push_back({c->SlotIndex(), c->Generation()});
}

// Due times use the game clock, so a time scale of 0 also stops the countdown.
void World::DestroyLater(GameObject* object, double delay) { timers_.push_back({Handle<Object>(object), Time::Now() + delay}); }
void World::DestroyLater(Component* c, double delay) { timers_.push_back({Handle<Object>(c), Time::Now() + delay}); }

void World::EndPhase() {
    if (hookDepth_ > 0) return;  // the phase's own end comes later
    // Hooks run by the destruction may mark more objects, so the queues are swapped out and worked
    // off in rounds. The limit of 64 ends a chain that keeps feeding itself; what remains waits
    // for the next EndPhase.
    for (int round = 0; round < 64 && (!markedObjects_.empty() || !markedComponents_.empty()); ++round) {
        std::vector<Ref> objs;
        objs.swap(markedObjects_);
        for (const Ref& r : objs)
            if (auto* o = static_cast<GameObject*>(Object::ResolveAny(r.slot, r.generation))) DestroyNow(o);
        std::vector<Ref> comps;
        comps.swap(markedComponents_);
        for (const Ref& r : comps)
            if (auto* c = static_cast<Component*>(Object::ResolveAny(r.slot, r.generation))) DestroyComponentNow(c);
    }
    CompactLists();
    CompactRoutines();
}

// Frees a whole tree in fixed steps: collect the nodes, mark late arrivals, disable all
// behaviours, send OnDestroy, unlink, then delete. Keeping the hooks ahead of the unlinking lets
// them still reach parents and siblings in the tree.
void World::DestroyNow(GameObject* go) {
    std::vector<GameObject*> nodes;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        nodes.push_back(g);
        for (Transform* child : g->transform_.children_) stack.push_back(child->gameObject_);
    }
    // Objects attached to the tree after it was marked are part of it as well:
    // mark them, so no hook below can enable anything that is about to be freed.
    for (GameObject* g : nodes)
        if (!g->destroying_) {
            g->destroying_ = true;
            g->MarkDead();
            for (auto& c : g->components_) {
                c->MarkDead();
                if (Behaviour* b = c->asBehaviour_) RemoveFromLists(b);
            }
        }
    // Finishes this loop for the whole tree before the first OnDestroy, so no OnDestroy hook runs
    // while another behaviour collected here is still live.
    for (GameObject* g : nodes)
        for (std::size_t i = 0; i < g->components_.size(); ++i)
            if (Behaviour* b = g->components_[i]->asBehaviour_) {
                DisableBehaviour(b);
                StopRoutinesOf(b);
                CancelInvokesOf(b);
            }
    for (GameObject* g : nodes)
        for (std::size_t i = 0; i < g->components_.size(); ++i)
            if (Behaviour* b = g->components_[i]->asBehaviour_; b && b->created_)
                Guarded("OnDestroy", b, [b] { b->OnDestroy(); });
    // Hooks may have moved objects in or out of the tree meanwhile: unlink every
    // node from parents that stay, and hand children that are not part of this
    // destroy back to the queue as roots of their own.
    for (GameObject* g : nodes) g->freeing_ = true;
    for (GameObject* g : nodes) {
        if (Transform* p = g->transform_.parent_; p && !p->gameObject_->freeing_) p->RemoveChild(&g->transform_);
        g->transform_.parent_ = nullptr;
        for (Transform* child : g->transform_.children_) {
            GameObject* c = child->gameObject_;
            if (c->freeing_) continue;
            child->parent_ = nullptr;
            if (c->destroying_)
                markedObjects_.push_back({c->SlotIndex(), c->Generation()});
            else
                MarkDestroy(c);
        }
        g->transform_.children_.clear();
    }
    // The collecting walk puts parents before their descendants, so going backwards deletes
    // children first.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        for (auto& c : (*it)->components_)
            if (Behaviour* b = c->asBehaviour_) RemoveFromLists(b);  // nothing listed may outlive it
        std::size_t idx = (*it)->worldIndex_;
        std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
        if (idx + 1 != objects_.size()) {
            // The last object fills the gap and learns its new position: removing index 1 of 4
            // moves the object at 3 to 1. The order of objects_ is therefore not stable. The
            // removed object dies at the end of this pass, once the vector is consistent again.
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->worldIndex_ = idx;
        }
        objects_.pop_back();
    }
}

void World::DestroyComponentNow(Component* c) {
    if (Behaviour* b = c->asBehaviour_) {
        DisableBehaviour(b);
        StopRoutinesOf(b);
        CancelInvokesOf(b);
        if (b->created_) Guarded("OnDestroy", b, [b] { b->OnDestroy(); });
    }
    auto& comps = c->gameObject_->components_;
    // Looked up only after the hooks, which may have changed the component list.
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    if (it != comps.end()) comps.erase(it);
}

void World::UnloadScene() {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        // Only roots are tested, and children share their root's fate: keepOnLoad_ on a child does
        // not save it from a root that goes.
        if (!go->transform_.parent_ && !go->isTemplate_ && !go->keepOnLoad_) MarkDestroy(go);
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.target; }),
                  timers_.end());
    EndPhase();
}

void World::Reset() {
    // OnDestroy hooks may create objects; go round until nothing is left.
    for (int round = 0; round < 16 && !objects_.empty(); ++round) {
        // Unlike UnloadScene, this also takes templates and objects kept on load.
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (!objects_[i]->transform_.parent_) MarkDestroy(objects_[i].get());
        EndPhase();
    }
    for (auto& r : routines_)
        if (r->h) r->h.destroy();
    routines_.clear();
    invokes_.clear();
    timers_.clear();
    pendingStarts_.clear();
    for (auto& l : lists_) l.clear();
    currentRoutine_ = 0;
    // Whatever survived (a hook that keeps creating objects) starts over with clean lists.
    for (auto& go : objects_)
        for (auto& c : go->components_)
            if (Behaviour* b = c->asBehaviour_) {
                b->routineCount_ = b->invokeCount_ = 0;
                // The lists were emptied above, so old indices would point at nothing; AddToLists
                // also skips a behaviour whose index is not negative.
                for (auto& index : b->listIndex_) index = -1;
                if (b->live_) AddToLists(b);
            }
}

// ---- timers and delayed calls ----

void World::RunTimers() {
    const double now = Time::Now();
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Object* o = timers_[i].target.Get();
        if (!o || now < timers_[i].due) continue;
        // An empty target marks the timer as used, and the erase below removes it.
        timers_[i].target.Reset();
        if (auto* go = dynamic_cast<GameObject*>(o))
            MarkDestroy(go);
        else if (auto* c = dynamic_cast<Component*>(o))
            MarkDestroy(c);
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.target; }),
                  timers_.end());

    // Calls added while this loop runs lie beyond n and wait for the next RunTimers. An id of 0
    // marks a dropped entry, erased after the loop.
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (invokes_[i].id == 0) continue;
        Behaviour* host = invokes_[i].host.Get();
        if (!host) {
            DropInvoke(invokes_[i]);
            continue;
        }
        if (Time::Now() < invokes_[i].due) continue;
        std::function<void()> fn = invokes_[i].fn;  // the call may add invokes (reallocation)
        // Settled before the call, so a cancel from inside fn holds. The next due time counts from
        // the last due time, not from now: with repeat 0.5 and due 1.0, a pass at 1.7 runs once
        // and sets 1.5, so the next pass runs again and sets 2.0.
        if (invokes_[i].repeat > 0)
            invokes_[i].due += invokes_[i].repeat;
        else
            DropInvoke(invokes_[i]);
        Guarded("Invoke", host, fn);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& v) { return v.id == 0; }),
                   invokes_.end());
}

std::uint64_t World::AddInvoke(Behaviour* host, std::function<void()> fn, double delay, double repeat) {
    // Returns 0, the id that stands for no entry, when the host is gone or there is nothing to
    // call.
    if (!host || !host->IsAlive() || !fn) return 0;
    std::uint64_t id = nextInvokeId_++;
    ++host->invokeCount_;
    invokes_.push_back({id, Handle<Behaviour>(host), Time::Now() + std::max(0.0, delay), repeat, std::move(fn)});
    return id;
}

void World::DropInvoke(Invoke& v) {
    if (!v.id) return;
    // The count must also drop for a host that is marked dead but not yet freed, because
    // CancelInvokesOf relies on it. Clearing the id keeps a second drop from counting twice.
    if (Behaviour* host = v.host.GetEvenIfDestroyed()) --host->invokeCount_;
    v.id = 0;
}

void World::CancelInvoke(std::uint64_t id) {
    for (auto& v : invokes_)
        if (v.id == id) DropInvoke(v);
}

void World::CancelInvokesOf(const Behaviour* host) {
    // The count spares hosts without delayed calls a scan of the whole list.
    if (!host || host->invokeCount_ == 0) return;
    for (auto& v : invokes_)
        if (v.id && v.host.GetEvenIfDestroyed() == host) DropInvoke(v);
}

bool World::HasInvokes(const Behaviour* host) const { return host && host->invokeCount_ > 0; }

// ---- routines ----

World::RoutineState* World::FindRoutine(std::uint64_t id) const {
    if (id == 0) return nullptr;
    // Ids grow with the vector's order, so a binary search finds them.
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                               [](const std::unique_ptr<RoutineState>& r, std::uint64_t v) { return r->id < v; });
    return (it != routines_.end() && (*it)->id == id) ? it->get() : nullptr;
}

RoutineHandle World::StartRoutine(Behaviour* host, Routine routine) {
    if (!routine.Valid()) return {};
    if (!host || !host->IsAlive() || !host->gameObject_->activeInHierarchy_) {
        Log::Warning("Scene: routine not started, '" + (host ? host->name() : std::string("?")) +
                     "' is inactive or destroyed");
        return {};
    }
    auto state = std::make_unique<RoutineState>();
    state->id = nextRoutineId_++;
    state->h = routine.Release();
    state->host = host;
    state->hostHandle = host;
    ++host->routineCount_;
    RoutineState* r = state.get();
    routines_.push_back(std::move(state));
    std::uint64_t id = r->id;
    // Runs the routine up to its first wait before returning, so the handle may already belong to
    // a finished routine.
    Resume(*r);
    return {id};
}

std::uint64_t World::StartChildRoutine(std::uint64_t parentId, Routine::Handle child) {
    RoutineState* parent = FindRoutine(parentId);
    if (!parent || parent->dead) {
        // This function takes over the coroutine frame, so it has to free it when there is no
        // parent left to wait for it.
        child.destroy();
        return 0;
    }
    auto state = std::make_unique<RoutineState>();
    state->id = nextRoutineId_++;
    state->h = child;
    // The child takes its parent's host, so StopRoutinesOf reaches both.
    state->host = parent->host;
    state->hostHandle = parent->hostHandle;
    state->parent = parentId;
    if (Behaviour* host = parent->hostHandle.GetEvenIfDestroyed()) ++host->routineCount_;
    RoutineState* r = state.get();
    routines_.push_back(std::move(state));
    std::uint64_t id = r->id;
    Resume(*r);
    // Gives 0 when the child finished without waiting, so there is nothing left to wait for.
    return RoutineRunning(id) ? id : 0;
}

void World::Resume(RoutineState& r) {
    HookScope scope;
    // Resumes can nest, for instance when a routine starts a child, so the outer id is restored
    // afterwards.
    std::uint64_t previous = currentRoutine_;
    currentRoutine_ = r.id;
    r.running = true;
    r.h.resume();
    r.running = false;
    currentRoutine_ = previous;
    // dead may have been set by a StopRoutine call during the resume; the frame can be destroyed
    // now that it is suspended.
    if (r.dead || r.h.done()) FinishRoutine(r);
}

void World::FinishRoutine(RoutineState& r) {
    if (r.dead && !r.h) return;
    if (!r.counted) {
        r.counted = true;
        if (Behaviour* host = r.hostHandle.GetEvenIfDestroyed()) --host->routineCount_;
    }
    r.dead = true;
    routinesDirty_ = true;
    if (r.h) {
        detail::Wait& w = r.h.promise().wait;
        // Read before destroy(), because the promise lives inside the frame. Stopping a parent
        // this way also stops the child it waits for, down the whole chain.
        std::uint64_t child = w.kind == detail::WaitKind::Child ? w.child : 0;
        r.h.destroy();
        r.h = {};
        if (child) StopRoutine(child);
    }
}

void World::StopRoutine(std::uint64_t id) {
    RoutineState* r = FindRoutine(id);
    if (!r || r->dead) return;
    if (r->running)
        r->dead = true;  // finished when its resume returns
    else
        FinishRoutine(*r);
}

void World::StopRoutinesOf(const Behaviour* host) {
    if (!host || host->routineCount_ == 0) return;
    // Stopping only marks entries and never erases them, so the indices hold.
    for (std::size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->host == host && !routines_[i]->dead) StopRoutine(routines_[i]->id);
}

bool World::RoutineRunning(std::uint64_t id) const {
    RoutineState* r = FindRoutine(id);
    return r && !r->dead;
}

std::size_t World::RoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->dead; }));
}

void World::ResumeFixedRoutines() { ResumeRoutines(true); }
void World::ResumeFrameRoutines() { ResumeRoutines(false); }

void World::ResumeRoutines(bool fixed) {
    using detail::WaitKind;
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next one.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState& r = *routines_[i];
        if (r.dead || r.running || !r.h) continue;
        if (!r.hostHandle) {
            FinishRoutine(r);
            continue;
        }
        detail::Wait& w = r.h.promise().wait;
        // A timed wait ends in a later frame than the one it began in, even if its length is zero.
        const bool laterFrame = Time::FrameCount() > w.frame;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::None: ready = !fixed; break;
            case WaitKind::Frame: ready = !fixed && laterFrame; break;
            case WaitKind::FixedStep: ready = fixed && double(Time::FixedStepCount()) > w.until; break;
            case WaitKind::ScaledUntil: ready = !fixed && laterFrame && Time::Now() >= w.until; break;
            case WaitKind::RealUntil: ready = !fixed && laterFrame && Time::UnscaledTime() >= w.until; break;
            case WaitKind::Predicate:
                if (!fixed) {
                    try {
                        // An empty condition counts as met. One that throws ends the wait too,
                        // instead of throwing again every frame.
                        ready = !w.predicate || w.predicate();
                    } catch (...) {
                        Log::Error("Scene: a routine's wait condition threw on '" + r.host->name() + "'");
                        ready = true;
                    }
                }
                break;
            // Checked in both fixed and frame passes. A child sits behind its parent in the
            // vector, so a parent whose child ends in this pass goes on in the next.
            case WaitKind::Child: ready = !RoutineRunning(w.child); break;
        }
        if (ready) {
            // Cleared before resuming, because the coroutine stores its next wait in the same
            // promise; clearing afterwards would wipe it.
            w = detail::Wait{};
            Resume(*routines_[i]);
        }
    }
    CompactRoutines();
}

void World::CompactRoutines() {
    // While a routine is on the stack, loops further up may still hold indices or references into
    // the vector. routinesDirty_ stays set, so a later call does the work.
    if (!routinesDirty_ || currentRoutine_ != 0) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->dead && !r->running; }),
                    routines_.end());
    routinesDirty_ = false;
}

}  // namespace engine
