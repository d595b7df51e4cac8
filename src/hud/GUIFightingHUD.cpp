/*
 * Draws the in-flight overlay and refreshes it once per frame. Open builds the widget tree,
 * settles the language and attaches the component; OnCreate then finds the widgets by name and
 * installs the callbacks through which combat code reports hits. LateUpdate copies the screen size
 * and camera pose first, because the projections of markers, reticles and arrows read those
 * copies. Markers run before the reticles, so they dodge the reticle position left by the previous
 * frame. Kill lines are pulled from the roster's death reports rather than pushed. Widgets missing
 * from the layout stay null and their part of the display is skipped.
 */
#include "hud/GUIFightingHUD.h"

#include <algorithm>
#include <cmath>

#include "aircraft/FlightCamera.h"
#include "aircraft/Player.h"
#include "aircraft/Fighter.h"
#include "aircraft/PlayerWeapons.h"
#include "core/GameState.h"
#include "aircraft/SpecialEffects.h"
#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "database/LangFix.h"
#include "database/NameRules.h"
#include "engine/app/Services.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/UI.h"
#include "flow/LevelManager.h"
#include "forces/AIForce.h"
#include "forces/MissionRoster.h"
#include "forces/Munitions.h"
#include "hud/GUILensDirtOil.h"
#include "hud/GUIRadar.h"
#include "menus/UILocalizable.h"
#include "services/TarvikDebug.h"

GUIFightingHUD* GUIFightingHUD::Me = nullptr;
// Static, so the figures can still be read through LastStats when no HUD object exists.
GUIFightingHUD::Stats GUIFightingHUD::stats_;

namespace {
const engine::Color kEnemy{1.f, 0.33f, 0.25f, 1}, kAlly{0.3f, 0.8f, 1.f, 1}, kLocked{1.f, 0.85f, 0.3f, 1};
// The alerts switch between these two; kBlink2 is also the starting colour of the lock line in
// UpdateReticles.
const engine::Color kBlink1{1.f, 0.25f, 0.2f, 1}, kBlink2{1.f, 0.95f, 0.6f, 1};

// Swings between 0 and 1, about 0.52 s per cycle (2 pi / 12). A caller slows it by scaling the
// time: the blood fade passes a quarter of it and gets a cycle of about 2.1 s.
float Blink(double t) { return 0.5f + 0.5f * static_cast<float>(std::cos(t * 12.0)); }

// Logs a missing widget once at binding and still returns null, so each use of the result has to
// test it.
template <class T>
T* Part(engine::GameObject* root, const char* path) {
    T* w = engine::FindWidget<T>(root, path);
    if (!w) TarvikDebug::LogWarning(std::string("FightingHUD: the layout has no ") + path);
    return w;
}

// Covers the share k of the remaining gap. With a rate of 5 and dt of 0.016 that is 8 percent; a
// 0.3 s frame would give 1.5, and the clamp makes it land on the target instead of overshooting.
void MoveToward(float& v, float target, float k) { v += (target - v) * std::clamp(k, 0.f, 1.f); }

// A name from the game or the network: cleaned, then shaped for the language.
std::string ShownName(const std::string& raw) { return LangFixText(CleanName(raw)); }
}  // namespace

// Returns null when the layout does not load, so callers must test the result. The language has to
// be settled before Localize and before the component is added, since BindWidgets asks GameDic for
// the reading direction. root_ is set only after AddComponent returns, which is why LateUpdate
// tests it.
GUIFightingHUD* GUIFightingHUD::Open(engine::RenderWorld* world, engine::IInput* input) {
    engine::UIRoot* root = engine::UIRoot::Create("FightingHUDRoot", world, input, 5);
    engine::GameObject* tree = engine::UILayouts::Load("FightingHUD", root->transform());
    if (!tree) {
        TarvikDebug::LogError("FightingHUD: the layout FightingHUD did not load; no HUD");
        return nullptr;
    }
    if (!GameDic::Lang) {
        // A run that skipped the game's start (the sandbox, a mission straight from the
        // command line) has chosen no language: the shipped dictionary of the stored choice.
        TarvikDebug::Log("FightingHUD: no language chosen yet; the shipped dictionary is used");
        engine::IStorage* prefs = engine::Kernel().storage;
        if (GameDic::Init(prefs)) GameDic::InitLanguage(prefs, nullptr, true);
    }
    UILocalizableScene scene(tree);
    GameDic::Localize(scene);
    auto* hud = tree->AddComponent<GUIFightingHUD>();
    hud->root_ = root;
    if (engine::GameObject* radar = tree->FindDeep("Radar")) hud->Radar = radar->AddComponent<GUIRadar>();
    // A big explosion close by throws oil on the lens.
    const engine::Handle<GUILensDirtOil> oil(GUILensDirtOil::Build(root->transform()));
    // The hook is not tied to this component's lifetime, so it captures a handle and tests it on
    // each call instead of keeping a raw pointer.
    SpecialEffects::ShowLensOil = [oil] {
        if (GUILensDirtOil* o = oil.Get()) o->ShowEffect();
    };
    return hud;
}

// The hooks go through Me rather than a captured this, so they do nothing while no HUD is
// registered. Starting deathsSeen_ at the current list size keeps deaths from before the HUD
// existed out of the feed.
void GUIFightingHUD::OnCreate() {
    Me = this;
    BindWidgets();
    Munitions::PlayerHitByBullet = [] {
        if (Me) Me->HitTurret();
    };
    MissionRoster::PlayerHitFeedback = [] { PlayerHitSth(); };
    deathsSeen_ = MissionRoster::DeathReports.size();
}

void GUIFightingHUD::OnDestroy() {
    // A HUD created later has already put itself in Me; the test avoids wiping that pointer.
    if (Me == this) Me = nullptr;
    Munitions::PlayerHitByBullet = nullptr;
    MissionRoster::PlayerHitFeedback = nullptr;
}

void GUIFightingHUD::BindWidgets() {
    engine::GameObject* go = gameObject();
    afterBurnerGlows_.clear();
    // Glows must be numbered from 0 without a gap, as the first missing number ends the search.
    // The index matters later: glow i follows entry i of the fighter's AfterBurners.
    for (int i = 0;; ++i) {
        auto* glow = engine::FindWidget<engine::Sprite>(go, ("Glow" + std::to_string(i)).c_str());
        if (!glow) break;
        afterBurnerGlows_.push_back(glow);
    }
    // Makes one hidden copy of the template per array slot, as siblings of the template, which
    // itself stays inactive. When the template is missing, wdgMe stays null in those slots and
    // UpdateMarkers passes over them.
    auto bindMarkers = [&](const char* templateName, GUITarget* markers, std::size_t count) {
        engine::GameObject* tpl = go->FindDeep(templateName);
        if (!tpl) {
            TarvikDebug::LogWarning(std::string("FightingHUD: no marker template ") + templateName);
            return;
        }
        tpl->SetActive(false);
        for (std::size_t i = 0; i < count; ++i) {
            engine::GameObject* copy = engine::GameObject::Instantiate(tpl, tpl->transform()->Parent());
            GUITarget& m = markers[i];
            m.wdgMe = copy->GetComponent<engine::Widget>();
            m.icnDot = engine::FindWidget<engine::Sprite>(copy, "icnDot");
            m.icnNoLocked = engine::FindWidget<engine::Sprite>(copy, "icnNoLocked");
            m.icnLocked = engine::FindWidget<engine::Sprite>(copy, "icnLocked");
            m.effLock = engine::FindWidget<engine::Sprite>(copy, "effLock");
            m.prgsHealth = engine::FindWidget<engine::ProgressBar>(copy, "prgsHealth");
            m.lblDistant = engine::FindWidget<engine::Label>(copy, "lblDistant");
            m.lblName = engine::FindWidget<engine::Label>(copy, "lblName");
            m.lblLock = engine::FindWidget<engine::Label>(copy, "lblLock");
            // Kept because UpdateMarker swaps this sprite for "ring thin" or "empty sprite" and
            // needs the layout's own name to restore it.
            if (m.icnNoLocked) m.notLockedSprName = m.icnNoLocked->SpriteName();
            const engine::Label* texts[3] = {m.lblName, m.lblDistant, m.lblLock};
            // KeepOffReticle sets each label to this base plus a shift. Without the stored base
            // the shifts would add up from frame to frame.
            for (std::size_t k = 0; k < 3; ++k)
                if (texts[k]) m.textBase[k] = texts[k]->Position();
            copy->SetActive(false);
        }
    };
    bindMarkers("AirTarget", iconAirTargets.data(), iconAirTargets.size());
    bindMarkers("GroundTarget", iconGroundTargets.data(), iconGroundTargets.size());
    icnReticle1_ = Part<engine::Sprite>(go, "icnReticle1");
    icnReticleTurret_ = Part<engine::Sprite>(go, "icnReticleTurret");
    icnReticleHit_ = Part<engine::Sprite>(go, "icnReticleHit");
    lockLine_ = Part<engine::Sprite>(go, "LockLine");
    goalIndic_ = Part<engine::Sprite>(go, "texGoalIndic");
    bloodFade_ = Part<engine::Sprite>(go, "BloodFade");
    guiDFC_ = Part<engine::Widget>(go, "guiDFC");
    guiEnemyLock_ = Part<engine::Widget>(go, "guiEnemyLock");
    lblSecondaryReady_ = Part<engine::Label>(go, "lblSecondaryReady");
    alerts_ = {Part<engine::Widget>(go, "guiMissileAlert"), Part<engine::Widget>(go, "guiLowAltAlert"),
               Part<engine::Widget>(go, "guiOutsideAlert")};
    for (auto* a : alerts_)
        if (a) a->SetActive(false);
    // Sprites that are found are packed without gaps, so the index in dfcInners_ is the lighting
    // order. The 9 here belongs with the 9 in UpdateDFC.
    if (guiDFC_)
        for (int i = 0; i < 9; ++i)
            if (auto* s = engine::FindWidget<engine::Sprite>(guiDFC_->gameObject(), "inner" + std::to_string(i)))
                dfcInners_.push_back(s);
    if (engine::GameObject* tpl = go->FindDeep("KillItem")) {
        tpl->SetActive(false);
        // A right-to-left language reads the line from the right: the killer goes there.
        auto* killer = engine::FindWidget<engine::Label>(tpl, "lblKiller");
        auto* killed = engine::FindWidget<engine::Label>(tpl, "lblKilled");
        // The swap is made on the template before it is copied, so every feed row inherits it.
        if (GameDic::RightToLeft() && killer && killed) {
            const engine::Vec2 left = killer->Position();
            killer->SetPosition(killed->Position());
            killed->SetPosition(left);
        }
        for (int i = 0; i < kFeedRows; ++i) {
            engine::GameObject* copy = engine::GameObject::Instantiate(tpl, tpl->transform()->Parent());
            FeedLine& f = feed_[static_cast<std::size_t>(i)];
            f.row = copy->GetComponent<engine::Widget>();
            f.killer = engine::FindWidget<engine::Label>(copy, "lblKiller");
            f.killed = engine::FindWidget<engine::Label>(copy, "lblKilled");
            f.weapon = engine::FindWidget<engine::Sprite>(copy, "iconMissile");
        }
    }
    for (const char* name : {"Glass0", "Glass1", "Glass2"})
        if (auto* s = Part<engine::Sprite>(go, name)) {
            // The start time far in the past marks the crack as finished: HitTurret may take it at
            // once, and its computed alpha is 0.
            s->alpha = 0;
            glass_.push_back({s, -1e9});
        }
    if (icnReticleHit_) icnReticleHit_->SetScale(0.f);
    if (lblSecondaryReady_) lblSecondaryReady_->alpha = 0;
}

void GUIFightingHUD::PlayerHitSth() {
    if (Me) Me->hitScale_ = 1;
}

// Takes the first crack whose 1.5 s fade has ended and restarts it; if all are still fading, the
// hit adds none. The same 1.5 s is used for the fade at the end of UpdateReticles, and the two
// must stay equal or a crack would jump while visible.
void GUIFightingHUD::HitTurret() {
    const double now = engine::Time::Now();
    for (std::size_t i = 0; i < glass_.size(); ++i) {
        Glass& g = glass_[i];
        if (now - g.start < 1.5) continue;
        g.start = now;
        // Spread over the central part of the screen without the shared random stream (the fight replays exactly).
        const float u = std::fmod(static_cast<float>(now) * 7.31f + static_cast<float>(i) * 0.37f, 1.f);
        const float v = std::fmod(static_cast<float>(now) * 3.17f + static_cast<float>(i) * 0.61f, 1.f);
        // u and v run from 0 to 1, so the crack lands within 60 percent of each half extent. At
        // time 10 with i = 0, u is 0.1 and v is 0.7: on a 640 by 360 half size that gives about x
        // = -307, y = 86, turned by -72 degrees at scale 1.065.
        g.sprite->SetPosition({(u * 0.6f - 0.3f) * 2 * hudHalf_.x, (v * 0.6f - 0.3f) * 2 * hudHalf_.y});
        g.sprite->SetZRotation(180.f * u - 90.f);
        g.sprite->SetScale(0.75f + 0.45f * v);
        return;
    }
}

void GUIFightingHUD::AddKill(int killerTeam, const std::string& killerName, int killedTeam,
                             const std::string& killedName, int missileIndex) {
    // The newest line on top: the others move down one row.
    std::rotate(feed_.rbegin(), feed_.rbegin() + 1, feed_.rend());
    // The rotation brought the oldest line's widgets to the front, so that row is reused for the
    // new kill. Its position is not reset here; UpdateFeed slides it to the top.
    FeedLine& f = feed_.front();
    if (!f.row) return;
    const int mine = Player::Me ? Player::Me->Team() : 0;
    // Must be the same clock that UpdateFeed subtracts from, which is the unscaled one, unlike the
    // other timers of this HUD.
    f.start = engine::Time::UnscaledTime();
    if (f.killer) {
        f.killer->SetText(ShownName(killerName));
        f.killer->color = killerTeam == mine ? kAlly : kEnemy;
    }
    if (f.killed) {
        f.killed->SetText(ShownName(killedName));
        f.killed->color = killedTeam == mine ? kAlly : kEnemy;
    }
    if (f.weapon) f.weapon->SetSpriteName(HudMath::KillIcon(missileIndex, f.weapon->SpriteName()));
}

// Uses the camera pose cached by LateUpdate, so it is only current after that step of the frame.
engine::Vec3 GUIFightingHUD::ToScreen(const engine::Vec3& world) const {
    return HudMath::ToScreen(camPos_, camRot_, camFov_, screen_, world);
}

HudPoint GUIFightingHUD::ToHud(const engine::Vec3& world) const {
    return HudMath::ScreenToHud(ToScreen(world), screen_, hudHalf_);
}

void GUIFightingHUD::LateUpdate() {
    Player* p = Player::Me;
    const float dt = engine::Time::Delta();
    if (root_) {
        screen_ = root_->ScreenSize();
        hudHalf_ = root_->VisibleSize() * 0.5f;
    }
    // Without a player camera the last known pose stays in use.
    if (p && p->PlayerCamera) {
        camPos_ = p->PlayerCamera->transform()->Position();
        camRot_ = p->PlayerCamera->transform()->Rotation();
        camFov_ = p->PlayerCamera->fieldOfView;
    }
    stats_.markers = 0;
    stats_.locked = false;
    // With no roster, no player or a dead player the markers are only hidden. Their unit binding
    // is kept, so UpdateMarker can show them again without setting them up anew.
    if (MissionRoster* roster = MissionRoster::Current; roster && p && !p->IsDead) {
        UpdateMarkers(roster->AIAirForces, iconAirTargets.data(), static_cast<int>(iconAirTargets.size()), true);
        UpdateMarkers(roster->AIGroundForces, iconGroundTargets.data(), static_cast<int>(iconGroundTargets.size()),
                      false);
    } else {
        for (auto& m : iconAirTargets)
            if (m.wdgMe) m.wdgMe->SetActive(false);
        for (auto& m : iconGroundTargets)
            if (m.wdgMe) m.wdgMe->SetActive(false);
    }
    AIForce* locked = p ? p->LockedEnemy.Get() : nullptr;
    stats_.locked = locked && !locked->IsDead && p->LockPercent >= 0.99f;
    UpdateDFC(dt);
    UpdateGoalArrow(dt);
    UpdateReticles(dt);
    UpdateAlerts();
    UpdateFeed(dt);
    UpdateAfterBurners();
}

void GUIFightingHUD::UpdateAfterBurners() {
    const Player* p = Player::Me;
    const Fighter* f = p && !p->IsDead ? p->MyFighter : nullptr;
    // The glow is seen where the fighter camera sees each nozzle (the chase
    // view draws the own model through it), brighter as the flame grows.
    const FlightCamera* cam = p ? (p->FighterCamera ? p->FighterCamera : p->PlayerCamera) : nullptr;
    const float intensity = f ? std::clamp(f->AfterBurnerGlow, 0.f, 1.f) : 0.f;
    // Without a living player's fighter the intensity is 0, so show being true also means that f
    // is set; the loop relies on this when it reads f.
    const bool show = cam && intensity > 0.01f && Player::GetCamView() != CameraView::Cockpit &&
                      GameState::Mode == GameMODE::Strike;
    for (std::size_t i = 0; i < afterBurnerGlows_.size(); ++i) {
        engine::Sprite* glow = afterBurnerGlows_[i];
        const bool burner = show && i < f->AfterBurners.size() && f->AfterBurners[i];
        if (!burner) {
            glow->SetActive(false);
            continue;
        }
        // Projects with the pose of the camera picked above. The member ToScreen would use the
        // cached PlayerCamera pose, which may be a different camera.
        const engine::Vec3 sp = HudMath::ToScreen(cam->transform()->Position(), cam->transform()->Rotation(),
                                                  cam->fieldOfView, screen_, f->AfterBurners[i]->Position());
        const HudPoint at = HudMath::ScreenToHud(sp, screen_, hudHalf_);
        glow->SetActive(at.inFront);
        if (!at.inFront) continue;
        glow->SetPosition(at.pos);
        // Wider views show the nozzle smaller: the glow follows the field of view.
        const float zoom = std::clamp(HudMath::SafeRatio(p->NormalFOV, cam->fieldOfView), 0.5f, 2.f);
        glow->SetScale(f->AfterBurnerScale * zoom);
        glow->alpha = intensity;
    }
}

// Slot i of the list always uses marker i, and units past the marker count get none. The first
// pass places the markers, the second compares the places, so it can only run once all are set.
void GUIFightingHUD::UpdateMarkers(std::vector<engine::Handle<AIForce>>& units, GUITarget* markers, int count,
                                   bool air) {
    const float dt = engine::Time::Delta();
    const int n = std::min(count, static_cast<int>(units.size()));
    for (int i = 0; i < n; ++i) {
        GUITarget& m = markers[i];
        AIForce* u = units[static_cast<std::size_t>(i)].Get();
        // Cleared before any early exit, so a marker skipped this frame cannot take part in the
        // overlap test with an old position.
        m.shown = false;
        if (!m.wdgMe) continue;
        if (!u || u->IsDead) {
            m.wdgMe->SetActive(false);
            // Forgetting the unit makes UpdateMarker set name, colours and side again when this
            // slot next holds a living one.
            m.unit = nullptr;
            continue;
        }
        UpdateMarker(m, *u, air, dt);
        if (m.shown) {
            KeepOffReticle(m);
            ++stats_.markers;
        }
    }
    // Overlapping markers: the later one dims for the next frame.
    for (int i = 0; i < n; ++i) markers[i].desAlpha = 1;
    // desAlpha was just reset to 1, so dimming ends as soon as markers separate. Two markers 40
    // apart across and 10 apart in height overlap, while 60 across do not. Later means the higher
    // slot, not the farther unit. UpdateMarker eases towards the value in the next frame.
    for (int i = 0; i < n; ++i) {
        if (!markers[i].shown) continue;
        for (int j = i + 1; j < n; ++j)
            if (markers[j].shown && std::abs(markers[j].local.x - markers[i].local.x) < 50 &&
                std::abs(markers[j].local.y - markers[i].local.y) < 20)
                markers[j].desAlpha = 0.15f;
    }
}

void GUIFightingHUD::UpdateMarker(GUITarget& m, AIForce& unit, bool air, float dt) {
    Player* p = Player::Me;
    // What stays the same for a unit (name, side, base colours) is set only when the binding
    // changes; the rest of the method runs every frame.
    if (m.unit.Get() != &unit) {
        // Bound on the first frame the unit is seen: allies round and blue, enemies bracketed and red.
        m.unit = &unit;
        m.teamMate = unit.Team() == p->Team();
        m.wdgMe->SetActive(true);
        const engine::Color side = m.teamMate ? kAlly : kEnemy;
        if (m.icnNoLocked) {
            m.icnNoLocked->SetSpriteName(m.teamMate ? "ring thin" : m.notLockedSprName);
            m.icnNoLocked->color = side;
        }
        if (m.icnLocked) m.icnLocked->SetActive(false);
        if (m.effLock) m.effLock->SetActive(!m.teamMate);
        if (m.lblName) {
            m.lblName->SetText(ShownName(unit.MyPilot ? unit.MyPilot->Name : std::string()));
            m.lblName->color = side;
        }
        if (m.lblDistant) m.lblDistant->color = side;
        if (m.lblLock) m.lblLock->SetActive(false);
    }
    // Needed even for a unit already bound, since LateUpdate hides markers without unbinding them.
    m.wdgMe->SetActive(true);
    const engine::Vec3 pos = unit.transform()->Position();
    const engine::Vec3 sp = ToScreen(pos);
    // The salvo's in-sight flag is left to the fixed step: set here, per drawn frame, it
    // would make a fight depend on the frame rate.
    const HudPoint hp = HudMath::ScreenToHud(sp, screen_, hudHalf_);
    // Off screen the widget is parked far away but stays active and bound. shown remains false, so
    // it is neither counted nor tested for overlap.
    if (!hp.inside) {
        m.wdgMe->SetPosition({-1e5f, -1e5f});
        return;
    }
    m.shown = true;
    m.local = hp.pos;
    m.wdgMe->SetPosition(hp.pos);
    const float dist = glm::length(pos - p->transform()->Position());
    if (m.lblDistant) m.lblDistant->SetText(HudMath::DistanceText(CommonDB::WorldScaleDistant(dist)));
    const float radarScale = HudMath::SafeRatio(CommonDB::MaxFighterRadar * 0.5f, dist);
    // The icon shrinks with distance. At half of MaxFighterRadar the scale is 1.0, at the full
    // value 0.8; it stops growing at 1.2, reached at a third of it, and never falls below 0.6.
    if (m.icnNoLocked) m.icnNoLocked->SetScale(std::clamp(0.6f + 0.4f * radarScale, 0.6f, 1.2f));
    const bool isLocked = !m.teamMate && p->LockedEnemy.Get() == &unit;
    const float lockRatio = HudMath::SafeRatio(unit.LockTimePassed, CommonDB::LockDuration);
    if (m.prgsHealth) {
        m.prgsHealth->SetActive(!m.teamMate || air);
        m.prgsHealth->SetValue(std::clamp(HudMath::SafeRatio(unit.Hitpoint, unit.MaxHitpoint()), 0.f, 1.f));
    }
    // percent is the lock progress from 0 to 1. At 0.1 the ring has scale 1.52 and alpha 0.5; from
    // 0.2 on it is fully opaque and only keeps shrinking, down to 0.8.
    auto ring = [&](float percent) {
        if (!m.effLock) return;
        percent = std::clamp(percent, 0.f, 1.f);
        m.effLock->SetScale(1.6f - 0.8f * percent);  // closes in on the target as the lock builds
        m.effLock->alpha = std::clamp(5 * percent, 0.f, 1.f);
    };
    // An index outside the fighter table gives 0, which the next test treats as unlimited range.
    const float radar = Player::FighterUID >= 0 && Player::FighterUID < static_cast<int>(CommonDB::Fighters.size())
                            ? CommonDB::Fighters[static_cast<std::size_t>(Player::FighterUID)].Radar
                            : 0.f;
    const bool inRange = radar <= 0 || dist < radar;
    if (m.icnDot) m.icnDot->SetActive(air && !inRange);
    // The locked enemy goes straight to full alpha and ignores the overlap dimming. The others
    // ease towards desAlpha, so a marker fades rather than flickers when it crosses another.
    if (inRange && isLocked) {
        m.bracketAlpha = 1;
        ring(lockRatio);
        // The open bracket gives way to icnLocked, switched on below. The other branch restores
        // the bracket when the lock goes elsewhere.
        if (m.icnNoLocked && lockRatio > 0.99f) m.icnNoLocked->SetSpriteName("empty sprite");
    } else {
        MoveToward(m.bracketAlpha, m.desAlpha, 2 * dt);
        if (!m.teamMate) {
            // An enemy that is not the main target can still show a ring, driven by its own
            // SecLockTimePassed.
            if (inRange && unit.SecLockTimePassed > 0.9f) {
                ring(HudMath::SafeRatio(unit.SecLockTimePassed, CommonDB::LockDuration));
            } else {
                if (m.icnNoLocked) m.icnNoLocked->SetSpriteName(inRange ? m.notLockedSprName : "empty sprite");
                // Progress 0 gives alpha 0, which hides a ring left from an earlier lock.
                ring(0);
            }
        }
    }
    m.wdgMe->alpha = m.bracketAlpha;
    // Allies cannot be locked, so they keep the label colours and hidden lock parts set at
    // binding.
    if (m.teamMate) return;
    const bool lockDone = isLocked && lockRatio >= 1;
    if (m.icnLocked) m.icnLocked->SetActive(lockDone);
    if (m.lblLock) {
        m.lblLock->SetActive(lockDone);
        m.lblLock->alpha = Blink(engine::Time::Now());
    }
    // The distance blinks in the enemy colour while the lock builds, then turns steady in the
    // locked colour.
    if (m.lblDistant) {
        m.lblDistant->color = lockDone ? kLocked : kEnemy;
        m.lblDistant->alpha = isLocked && !lockDone && unit.LockTimePassed > 0.01f ? Blink(engine::Time::Now()) : 1.f;
    }
}

void GUIFightingHUD::KeepOffReticle(GUITarget& m) const {
    // The frame (the lock frame's size) fades over the reticle; the texts, which
    // reach further up and down, step aside so they stay readable.
    const float a = HudMath::ClearOfReticle(m.local, {36, 36}, reticleAt_, reticleHalf_).alpha;
    const engine::Vec2 shift = HudMath::ClearOfReticle(m.local, {48, 80}, reticleAt_, reticleHalf_).textShift;
    for (engine::Sprite* s : {m.icnDot, m.icnNoLocked, m.icnLocked})
        if (s) s->alpha = a;
    // Multiplied, not assigned, to keep the lock progress that ring() wrote for an enemy earlier
    // in the same frame. Calling this twice for one update would dim the ring twice.
    if (m.effLock) m.effLock->alpha *= a;
    if (m.prgsHealth) m.prgsHealth->alpha = a;
    engine::Label* texts[3] = {m.lblName, m.lblDistant, m.lblLock};
    for (std::size_t k = 0; k < 3; ++k)
        if (texts[k]) texts[k]->SetPosition(m.textBase[k] + shift);
}

// dfcShow_ eases towards the time held beyond a full lock, as a share of DFCStartDuration. With
// LockDuration 2 and DFCStartDuration 1, a lock held for 2.5 aims at 0.5. Only air units count;
// for anything else the goal is 0 and the marker fades out.
void GUIFightingHUD::UpdateDFC(float dt) {
    Player* p = Player::Me;
    AIForce* locked = p ? p->LockedEnemy.Get() : nullptr;
    float des = 0;
    bool onScreen = false;
    if (locked && !locked->IsDead && locked->Kind == FORCE_KIND::Air) {
        const engine::Vec3 sp = ToScreen(locked->transform()->Position());
        if (sp.z > 0) {
            // Behind the camera there is nothing to chase on screen: the marker stays away.
            MoveToward(DFCGUIPos.x, sp.x, dt * DFCLerpSpeed * 0.5f);
            MoveToward(DFCGUIPos.y, sp.y, dt * DFCLerpSpeed * 0.5f);
            onScreen = true;
        }
        des = std::clamp(
            HudMath::SafeRatio(locked->LockTimePassed - CommonDB::LockDuration, CommonDB::DFCStartDuration), 0.f, 1.f);
    }
    MoveToward(dfcShow_, des, 5 * dt);
    if (!guiDFC_) return;
    const HudPoint hp = HudMath::ScreenToHud(DFCGUIPos, screen_, hudHalf_);
    guiDFC_->SetPosition(onScreen ? hp.pos : engine::Vec2(-1e5f, -1e5f));
    guiDFC_->alpha = dfcShow_;
    const bool full = dfcShow_ >= 0.99f;
    // Full size is reached as early as dfcShow_ = 0.1, then it jumps to 1.5 at completion.
    guiDFC_->SetScale(full ? 1.5f : std::min(10 * dfcShow_, 1.f));
    // A chaser over the nine inner sprites: the building part lights them one by one.
    const double t = engine::Time::Now();
    // While building, dfcShow_ = 0.5 gives 4.5: sprites 0 to 3 are lit, sprite 4 is at half and
    // the rest are dark. Once full, every third sprite is bright and the pattern advances six
    // steps a second.
    for (std::size_t i = 0; i < dfcInners_.size(); ++i) {
        const float lit = full ? ((static_cast<int>(t * 6) % 3) == static_cast<int>(i % 3) ? 1.f : 0.35f)
                               : std::clamp(9 * dfcShow_ - static_cast<float>(i), 0.f, 1.f);
        dfcInners_[i]->alpha = lit;
    }
}

void GUIFightingHUD::UpdateGoalArrow(float dt) {
    if (!goalIndic_) return;
    Player* p = Player::Me;
    const Instrument* goal = p ? p->GoalIndicTrans.Get() : nullptr;
    const engine::Transform* way = Player::ActiveWayPoint ? Player::ActiveWayPoint() : nullptr;
    if (MissionRoster::IsOnlineOperation() || (!goal && !way) || !p) {
        goalIndic_->alpha = 0;  // online, or nothing left to find
        return;
    }
    // A waypoint takes precedence over the goal. The test above ensures that goal is set when way
    // is null.
    const engine::Vec3 target = way ? way->Position() : goal->transform()->Position();
    const GoalArrowPose pose = HudMath::GoalArrow(ToScreen(target), screen_);
    MoveToward(IndicPosX, pose.fraction.x, 5 * dt);
    MoveToward(IndicPosY, pose.fraction.y, 5 * dt);
    // The eased values are fractions of the screen from 0 to 1, with 0.5 in the centre. A fraction
    // of 0.75 on a half width of 640 gives x = 320.
    goalIndic_->SetPosition({(2 * IndicPosX - 1) * hudHalf_.x, (2 * IndicPosY - 1) * hudHalf_.y});
    goalIndic_->SetZRotation(pose.angle);
    goalIndic_->alpha = pose.opacity;
}

void GUIFightingHUD::UpdateReticles(float dt) {
    Player* p = Player::Me;
    if (!p) return;
    // The crossfade is complete at half of DFCPercent: 0.25 gives an even mix, and from 0.5 on
    // only the turret reticle shows.
    const float pc = std::clamp(2 * p->DFCPercent, 0.f, 1.f);
    engine::Transform* t = p->transform();
    const HudPoint gun = ToHud(t->Position() + t->Forward() * 100.f);
    if (icnReticle1_) {
        icnReticle1_->alpha = 1 - pc;
        icnReticle1_->SetScale(std::clamp(p->FinalFOVFrac, 0.75f, 1.f));
    }
    if (icnReticleTurret_) {
        icnReticleTurret_->alpha = gun.inside ? pc : 0;
        if (gun.inside) icnReticleTurret_->SetPosition(gun.pos);
    }
    // The markers keep off whichever reticle shows more.
    const bool turret = icnReticleTurret_ && gun.inside && pc > 0.5f;
    reticleAt_ = turret ? gun.pos : engine::Vec2(0, 0);
    const engine::Sprite* shown = turret ? icnReticleTurret_ : icnReticle1_;
    // Stored with reticleAt_ for KeepOffReticle in the next frame; 32 stands in when the reticle
    // widget is missing.
    reticleHalf_ = shown ? 0.5f * std::max(shown->size.x, shown->size.y) : 32.f;
    if (icnReticleHit_) {
        // Shrinks by a share of what is left, about 13 percent per frame at 60 frames a second,
        // after PlayerHitSth has set it to 1.
        hitScale_ -= hitScale_ * std::clamp(8 * dt, 0.f, 1.f);
        icnReticleHit_->SetScale(hitScale_);
        icnReticleHit_->alpha = hitScale_;
        icnReticleHit_->SetPosition(gun.inside && pc > 0.5f ? gun.pos : engine::Vec2(0, 0));
    }
    if (lockLine_) {
        AIForce* locked = p->LockedEnemy.Get();
        const HudPoint lp = locked && !locked->IsDead ? ToHud(locked->transform()->Position()) : HudPoint{};
        if (!lp.inside || p->DFCPercent <= 0.1f) {
            lockLine_->alpha = 0;
        } else {
            // Runs from the target to the turret reticle, so it depends on the reticle having been
            // placed above. For an offset of (30, 40) the length is 50, the angle about 53 degrees
            // and the alpha 0.5.
            const engine::Vec2 to = (icnReticleTurret_ ? icnReticleTurret_->Position() : engine::Vec2(0, 0)) - lp.pos;
            const float len = glm::length(to);
            lockLine_->SetPosition(lp.pos);
            lockLine_->SetZRotation(glm::degrees(std::atan2(to.y, to.x)));
            lockLine_->size.x = std::max(len, 1.f);
            const float k = std::clamp(p->LockLineBlend, 0.f, 1.f);
            lockLine_->color = engine::Color(kBlink2.r + (kLocked.r - kBlink2.r) * k,
                                             kBlink2.g + (kLocked.g - kBlink2.g) * k,
                                             kBlink2.b + (kLocked.b - kBlink2.b) * k, 1);
            lockLine_->alpha = std::clamp(0.01f * len, 0.2f, 0.85f);
        }
    }
    if (lblSecondaryReady_) {
        const PlayerWeapons* w = p->MyWeapons;
        const float ready = w ? std::min(HudMath::SafeRatio(w->SecMissleTimer, w->SecInterval), 1.f) : 0.f;
        lblSecondaryReady_->alpha = ready > 0.99f ? Blink(engine::Time::Now()) : 0.f;
    }
    if (guiEnemyLock_) {
        // The alpha stays 0 up to 0.25 and is full from 0.75, so a weak lock switches the widget
        // on before it can be seen.
        const float w = std::clamp(2 * p->EnemyLockedPercent - 0.5f, 0.f, 1.f);
        guiEnemyLock_->SetActive(!p->IsDead && p->EnemyLockedPercent > 0.02f);  // nobody locks on to a wreck
        guiEnemyLock_->alpha = w;
    }
    if (bloodFade_) {
        const float ratio = HudMath::SafeRatio(p->Hitpoint, p->MaxHitpoint());
        // Starts below 30 percent health. The test on MaxHitpoint keeps the fade off when there is
        // no maximum to compare with.
        bloodFade_->alpha = ratio < 0.3f && p->MaxHitpoint() > 0
                                ? Blink(engine::Time::Now() * 0.25) * std::min(1 - ratio, 0.6f)
                                : 0.f;
    }
    const double now = engine::Time::Now();
    for (Glass& g : glass_) g.sprite->alpha = std::clamp(1.f - static_cast<float>(now - g.start) / 1.5f, 0.f, 1.f);
}

void GUIFightingHUD::UpdateAlerts() {
    Player* p = Player::Me;
    if (!p || p->IsDead) {
        for (auto* a : alerts_)
            if (a) a->SetActive(false);
        return;
    }
    const engine::Vec3 pos = p->transform()->Position();
    const Munitions* m = Munitions::Existing();
    // The raw missile test passes through missileHold_ before it reaches the warnings. Existing
    // may return null, which counts as no missile.
    const bool incoming = missileHold_.Step(m && !m->IncomingTo(p).empty(), engine::Time::Now());
    const float ground = LevelManager::Me ? LevelManager::Me->TerrainY(pos) : 0.f;
    const float half = LevelManager::Me ? LevelManager::Me->Data().TerrainSize : RadarMapping::kSquare * 0.5f;
    stats_.warnings.Update(incoming, pos.y - ground, pos, half);
    // The order must match alerts_ as filled in BindWidgets: missile, altitude, boundary.
    const bool on[3] = {stats_.warnings.missile, stats_.warnings.altitude, stats_.warnings.boundary};
    // The colour flips every BlinkDuration: with 0.25, time 1.3 falls in step 5 (kBlink2) and 1.5
    // in step 6 (kBlink1). The lower limit of 0.05 prevents a division by zero.
    const bool phase = static_cast<long long>(engine::Time::Now() / std::max(BlinkDuration, 0.05f)) % 2 == 0;
    for (std::size_t i = 0; i < alerts_.size(); ++i) {
        if (!alerts_[i]) continue;
        alerts_[i]->SetActive(on[i]);
        if (on[i])
            for (auto* w : alerts_[i]->FindAll<engine::Label>()) w->color = phase ? kBlink1 : kBlink2;
    }
}

void GUIFightingHUD::UpdateFeed(float dt) {
    const auto& reports = MissionRoster::DeathReports;
    if (deathsSeen_ > reports.size()) deathsSeen_ = 0;  // a new mission cleared the list
    // deathsSeen_ is a cursor into the report list, so each report is added once. Of several
    // deaths in one frame the last ends up on top.
    for (; deathsSeen_ < reports.size(); ++deathsSeen_) {
        const auto& r = reports[deathsSeen_];
        AddKill(r.killerTeam, r.killerId.empty() ? std::string("-") : r.killerName, r.killedTeam, r.killedName,
                r.missileIndex);
    }
    const double now = engine::Time::UnscaledTime();
    for (std::size_t i = 0; i < feed_.size(); ++i) {
        FeedLine& f = feed_[i];
        if (!f.row) continue;
        const double age = now - f.start;
        // Rows never used have a start far in the past, so they count as expired and stay hidden.
        f.row->SetActive(age < 10);
        if (age >= 10) continue;
        engine::Vec2 at = f.row->Position();
        // Row i aims at 34 units per line below the top, so row 2 settles at -68.
        MoveToward(at.y, -34.f * static_cast<float>(i), 5 * dt);
        f.row->SetPosition(at);
        // Opaque until an age of 9 s, then fading over the last second: at 9.4 s the alpha is 0.6.
        f.row->alpha = std::clamp(static_cast<float>(10 - age), 0.f, 1.f);
    }
}
