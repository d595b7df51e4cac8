// Player's methods on one subject, kept apart from Player.cpp:
// The player's camera phases and the view switch.
#include <cmath>

#include "aircraft/FastMotionBlur.h"
#include "aircraft/FlightCamera.h"
#include "aircraft/FreeInspectorCamera.h"
#include "aircraft/InputControls.h"
#include "aircraft/Player.h"
#include "aircraft/Fighter.h"
#include "aircraft/PlayerFighters.h"
#include "aircraft/PlayerWeapons.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "forces/AIForce.h"
#include "services/TarvikAnalytics.h"

using engine::Mathf;
using engine::QuatUtil;
using engine::VecUtil;

// Shared by all Player objects, so the chosen view outlasts a single aircraft.
CameraView Player::camView_ = CameraView::PlayerPref;

namespace {
engine::Vec3 Lerp3(const engine::Vec3& a, const engine::Vec3& b, float t) { return VecUtil::Lerp(a, b, t); }
// Brings an angle into the range above -180 up to 180: 350 becomes -10, while 180 stays 180.
float Wrap180(float a) {
    a = Mathf::Repeat(a, 360.f);
    return a > 180 ? a - 360 : a;
}
}  // namespace

// Values below 10 are stored as the player's choice; higher ones change the view and leave the
// choice alone. PlayerPref is resolved through that choice, 2 for the cockpit and anything else
// for the chase view, so camView_ holds a concrete view afterwards.
void Player::SetCamView(CameraView v) {
    if (static_cast<int>(v) < 10) TarvikAnalytics::SetTag("CamView", static_cast<int>(v));
    if (Me && static_cast<int>(v) < 10) Me->PlayerPrefCamera = static_cast<int>(v);
    camView_ = v;
    if (v == CameraView::PlayerPref) {
        const int pref = Me ? Me->PlayerPrefCamera : 1;
        camView_ = pref == 2 ? CameraView::Cockpit : CameraView::ThirdPerson;
    }
    if (Me) Me->ApplyView(camView_);
}

// Switches all the view-specific objects off first and lets the chosen case turn its own back on,
// so nothing of the former view stays visible. The one main camera is moved under a different
// parent for each view.
void Player::ApplyView(CameraView resolved) {
    if (!PlayerCamera) return;
    engine::Transform* cam = PlayerCamera->transform();
    PlayerCamera->gameObject()->SetActive(true);
    // A new view is a cut: no blur from the old one's last picture.
    if (auto* blur = PlayerCamera->GetComponent<FastMotionBlur>()) blur->ResetHistory();
    if (CockpitPlane) CockpitPlane->SetActive(false);
    if (FarAnimTrans) FarAnimTrans->gameObject()->SetActive(false);
    if (FighterCamera) FighterCamera->gameObject()->SetActive(false);
    if (FreeCamera) FreeCamera->gameObject()->SetActive(false);
    switch (resolved) {
        case CameraView::Cockpit: {
            PlayerCamera->cullingMask = CockpitCullMask;
            if (MyFighter) {
                // Hung under the model itself, the camera banks and rolls with it. Its height
                // comes from the chase anchor.
                cam->SetParent(MyFighter->transform(), false);
                cam->SetLocalPosition({0, MyFighter->AnchorLocal(MyFighter->CamDefaultpos).y, -3.3f});
                cam->SetLocalRotation(QuatUtil::Identity());
                CockpitTexture = MyFighter->texCockpit;
            }
            if (CockpitPlane) CockpitPlane->SetActive(true);
            // The limit lies just above 16:9, about 1.78, so such a screen gets the 1.4 by 0.8
            // overlay and longer screens the wider one.
            if (CockpitRenderer)
                CockpitRenderer->SetLocalScale(ScreenAspect >= 1.8f ? engine::Vec3(1.6f, 0.9f, 1) : engine::Vec3(1.4f, 0.8f, 1));
            break;
        }
        case CameraView::FarCamera:
            if (FarAnimTrans) FarAnimTrans->gameObject()->SetActive(true);
            // The far rig can be switched on and still be inactive through its parent. The camera
            // then goes beside the aircraft, so that it does not hang under an inactive object.
            if (FarAnimTrans && FarAnimTrans->gameObject()->ActiveInHierarchy()) {
                PlayerCamera->cullingMask = FarCullMask;
                PlayerCamera->fieldOfView = FarCamFOV;
                cam->SetParent(FarAnimTrans, false);
                cam->SetLocalPosition(engine::Vec3(0.f));
                cam->SetLocalRotation(QuatUtil::Identity());
            } else {
                cam->SetParent(transform()->Parent(), true);
            }
            break;
        case CameraView::FreeInspector:
            PlayerCamera->cullingMask = FarCullMask;
            PlayerCamera->fieldOfView = FreeInspectorFOV;
            if (FreeCamera) {
                FreeCamera->gameObject()->SetActive(true);
                cam->SetParent(FreeCamera->transform(), false);
                cam->SetLocalPosition(engine::Vec3(0.f));
                cam->SetLocalRotation(QuatUtil::Identity());
            }
            break;
        // Takes any remaining view value too. The main camera leaves out the own model here, and
        // the fighter camera draws it over the picture.
        default:  // ThirdPerson
            PlayerCamera->cullingMask = ThrdPerCullMask;
            if (FighterCamera) FighterCamera->gameObject()->SetActive(true);
            if (ThrdPerCamPos) {
                cam->SetParent(ThrdPerCamPos, false);
                cam->SetLocalPosition(engine::Vec3(0.f));
                cam->SetLocalRotation(QuatUtil::Identity());
            }
            break;
    }
}

// Puts the camera straight at its anchors instead of easing there, so the aircraft must already be
// placed and its MyFighter set.
void Player::ResetCameraState() {
    int stored = TarvikAnalytics::GetTagInt("CamView", 1);
    if (stored != 1 && stored != 2) stored = 1;  // a stored value out of range reads as the chase view
    PlayerPrefCamera = stored;
    if (MyFighter) {
        if (ThrdPerCamPos) {
            ThrdPerCamPos->SetLocalPosition({0, MyFighter->AnchorLocal(MyFighter->CamDefaultpos).y, -3.3f});
            ThrdPerCamPos->SetLocalRotation(QuatUtil::Identity());
        }
        CamDFCPos = DesCamDFCPos = MyFighter->DFCAnchorLocal(0);
        CamPosLocalFinal = MyFighter->AnchorLocal(MyFighter->CamDefaultpos);
    }
    // Makes the first step see no turn. With an old heading of 0 and a new one of 90, the camera
    // would otherwise swing as if the aircraft had turned 90 degrees in one step.
    OldEulerY = transform()->EulerAngles().y;
    CamHitNoise = 0;
    CamLocalRotAroundPlaneWhenRoll = 0;
}

// Eases the camera's offsets, noise and view factors toward their goals and stores them; Late_Step
// places the camera from these values. The clamped factors keep a long frame from overshooting a
// goal.
void Player::CameraLerp_Step() {
    LastStepPhases.push_back("CameraLerp");
    const float dt = engine::Time::Delta();
    const float c2 = Mathf::Clamp01(2 * dt);
    const float t = static_cast<float>(engine::Time::Now());
    const float dfc01 = Mathf::Clamp01(DFCPercent);
    const float turretEff = MyWeapons ? MyWeapons->TurretEff : 0.f;
    const float secEff = MyWeapons ? MyWeapons->SecCamEffPercent : 0.f;

    const float heading = transform()->EulerAngles().y;
    // The wrap keeps a turn through north small: from 359 to 2 the raw difference is 357, which
    // becomes -3.
    float h = Wrap180(OldEulerY - heading);
    OldEulerY = heading;
    const float k = Mathf::Clamp01(dt * FastCamRollYAngle);
    if (InputControls::InputMethod == INPUT_METHOD::TouchLook) h *= 0.5f;
    FastCamRoll = Mathf::Lerp(FastCamRoll, h, k);
    FastCamPitch = Mathf::Lerp(FastCamPitch, InputControls::Axis.y, k);

    engine::Random& rng = engine::SharedRandom();
    const float r1 = rng.Range(-1.f, 1.f), r2 = rng.Range(-1.f, 1.f), r3 = rng.Range(-1.f, 1.f);
    // Takes the noise before it fades, so a new shot shakes at full strength for one step. A
    // shot's 0.0015 gives at most 0.135 per axis when both view factors are 1.
    const float n = CamHitNoise;
    CamHitNoise = Mathf::Lerp(CamHitNoise, 0, c2);

    const float a = Mathf::Lerp(CamEffPosNormAmnt, CamEffPosDFCAmnt, dfc01);
    DesCamEffPosLocal = {CamCurveX.Evaluate(t * CamEffSpeedMltplyr) * a, CamCurveY.Evaluate(t * CamEffSpeedMltplyr) * a, 0};

    const float m = Mathf::Lerp(CamEffDirNormAmnt * UserSpeedMltplyr, CamEffDirDFCAmnt, dfc01);
    const float u = DFCPercent * 2 * t * CamEffSpeedMltplyr;
    DesCamEffDirNoise.x += CamCurveX.Evaluate(u) * m * dt;
    DesCamEffDirNoise.y += CamCurveY.Evaluate(u) * m * dt;
    DesCamEffDirNoise += engine::Vec3(r1, r2, r3) * (n * DFCFOV * OtherFOV * 90);
    // Draws the gathered noise back toward 0, so the pushes added above do not pile up without
    // limit.
    DesCamEffDirNoise = Lerp3(DesCamEffDirNoise, engine::Vec3(0.f), Mathf::Clamp01(dt));

    // The dogfight anchor side: the camera moves to the side of the aircraft
    // where the locked enemy shows on screen.
    if (DFCPercent > 0.01f && MyFighter) {
        // Between -0.05 and 0.05 the former anchor is kept, so an enemy near the middle of the
        // screen does not make the camera jump from side to side.
        const float side = LockedEnemyScreenSide();
        if (side > 0.05f) DesCamDFCPos = MyFighter->DFCAnchorLocal(0);
        else if (side < -0.05f) DesCamDFCPos = MyFighter->DFCAnchorLocal(1);
    }
    // The view widens with the enemy's angle: at full DFCPercent an EnemyAngle of 10 gives a
    // factor of 1.2, and from 25 upward it stays at 1.5.
    DFCFOV = Mathf::Lerp(DFCFOV, curvDFCFOV.Evaluate(DFCPercent) * Mathf::Clamp(1 + 0.02f * EnemyAngle * DFCPercent, 1.f, 1.5f), c2);
    DFCFOV = Mathf::Lerp(DFCFOV, SecMissileFOV, Mathf::Clamp01(secEff));
    // Acceleration and gun multiply: UserAccBrake 1 gives 1.2, and a TurretFOV of 0.9 at full gun
    // effect brings the goal to 1.08.
    OtherFOV = Mathf::Lerp(OtherFOV, (1 + 0.2f * InputControls::UserAccBrake) * (1 + turretEff * (TurretFOV - 1)),
                           Mathf::Clamp01(dt * OtherFOVLerpSpeed));

    // The view factors above are kept up to date without a model; the positions below need its
    // anchors.
    if (!MyFighter) return;
    CamDFCPos = Lerp3(CamDFCPos, DesCamDFCPos, c2);
    // Three pulls follow in order, and the later ones win: the chase and dogfight blend, then the
    // gun, then the salvo. At a salvo effect of 1 the result is exactly the CamSecPos anchor.
    CamPosLocalFinal = Lerp3(CamPosLocalFinal, Lerp3(MyFighter->AnchorLocal(MyFighter->CamDefaultpos), CamDFCPos, dfc01),
                             Mathf::Clamp01(dt * DFCFOVLerpSpeed * 2));
    // Stays 0 until DFCPercentUnclamped passes 1: a value of 2 at full gun effect gives a weight
    // of 0.5.
    const float w = Mathf::Clamp01((DFCPercentUnclamped - 1) * 0.5f * turretEff);
    CamPosLocalFinal = Lerp3(CamPosLocalFinal, MyFighter->DFCAnchorLocal(0) + engine::Vec3(0, -0.1f, -7), w);
    CamPosLocalFinal = Lerp3(CamPosLocalFinal, MyFighter->AnchorLocal(MyFighter->CamSecPos), Mathf::Clamp01(secEff));
}

void Player::Cockpit_Step() {
    LastStepPhases.push_back("Cockpit");
    if (!CockpitPlane) return;
    // Shifts the overlay a little with the stick, by half of CockpitMovement at most. The 0.76 is
    // the distance at which PlayerRig placed it and has to match.
    CockpitPlane->transform()->SetLocalPosition({CockpitMovement * Mathf::Clamp(InputControls::Axis.x, -0.5f, 0.5f),
                                                 CockpitMovement * Mathf::Clamp(InputControls::Axis.y, -0.5f, 0.5f), 0.76f});
}

// Sets the final camera pose and field of view from the values CameraLerp_Step left. The far and
// free views return early and keep the field of view that ApplyView gave them.
void Player::Late_Step(engine::Transform* /*fightersTrans*/) {
    LastStepPhases.push_back("Late");
    const float dt = engine::Time::Delta();
    FinalFOVFrac = DFCFOV * EnemyLockFOV * OtherFOV;
    if (camView_ == CameraView::Cockpit) {
        const float fov = Mathf::Clamp(FinalFOVFrac, 0.7f, 1.5f) * NormalCockpitFOV;
        if (PlayerCamera) PlayerCamera->fieldOfView = fov;
        if (CockpitPlane) {
            // The overlay grows with a wider view, 1.3 times for a factor of 1.3, and never
            // shrinks below its own size, so its edges do not come into the picture on a narrower
            // view.
            const float s = std::max(NormalCockpitFOV > 0 ? fov / NormalCockpitFOV : 1.f, 1.f);
            CockpitPlane->transform()->SetLocalScale(engine::Vec3(s));
        }
        return;
    }
    if (camView_ != CameraView::ThirdPerson || !ThrdPerCamPos || !MyFighter) return;
    const float turretEff = MyWeapons ? MyWeapons->TurretEff : 0.f;
    // The camera follows the aircraft's own rotation, not the model's, so an
    // evasive roll does not spin it.
    const engine::Quat playerRot = transform()->Rotation();
    // Outside a dogfight both weights are 0 and the aircraft's rotation is used as it is. At
    // DFCPercent 1 the camera turns 80% toward DesCamDFCRot, then 35% toward the model, rising to
    // 95% while the gun fires.
    engine::Quat q = QuatUtil::Slerp(playerRot, DesCamDFCRot, DFCPercent * 0.8f);
    q = QuatUtil::Slerp(q, MyFighter->transform()->Rotation(), DFCPercent * std::max(0.95f * turretEff, 0.35f));
    if (RotAroundPlane) {
        const float g = BankAngle();
        float rate = CamLocalRotAroundPlaneWhenRollLerpSpeed;
        // With the stick near its centre the angle returns five times faster.
        if (glm::dot(InputControls::Axis, InputControls::Axis) < 0.01f) rate *= 5;
        const float step = dt * rate;
        const float diff = g - CamLocalRotAroundPlaneWhenRoll;
        // Moves at a fixed rate and lands exactly on the bank angle once it is within one step, so
        // it does not swing around the goal.
        CamLocalRotAroundPlaneWhenRoll += std::fabs(diff) <= step ? diff : (diff > 0 ? step : -step);
        // Fades the swing out as a dogfight begins; from DFCPercent 0.5 it is gone.
        const float l = Mathf::Clamp01(1 - 2 * DFCPercent);
        q = q * QuatUtil::AngleAxis(-0.75f * CamLocalRotAroundPlaneWhenRoll * l, VecUtil::Up);
    }
    engine::Vec3 f = CamPosLocalFinal;
    if (RotAroundPlane) {
        // Moves the camera round the aircraft so that it stays behind the turned view. With q
        // equal to the aircraft's rotation v is (0, 0, 1), and an anchor at z -13 keeps its place;
        // a turned q swings the 13 units to the side.
        const engine::Vec3 v = transform()->InverseTransformDirection(q * VecUtil::Forward);
        const float d = std::fabs(f.z);
        f = {f.x - d * v.x, f.y - d * v.y, -d * v.z};
    }
    const engine::Vec3 p = transform()->TransformPoint(f);
    const float e = (1 + 0.5f * DFCPercent) * (1 + 0.5f * DFCPercent * turretEff);
    const engine::Quat N = QuatUtil::Euler(DesCamEffDirNoise * e);
    // This roll goes on the camera under the rig, not on the rig, so it tilts the picture without
    // moving the camera. It fades out in a dogfight while the gun fires.
    const engine::Quat R = QuatUtil::Slerp(QuatUtil::AngleAxis(FastCamRoll * CamZRotMax, VecUtil::Forward), QuaternionZero,
                                           DFCPercent * turretEff);
    const engine::Quat q2 = q * N;
    // While AntiDFC is not 0 the rig glides between its chase pose and the far camera:
    // AntiDFCNormTCurved 0 is the first, 1 the second.
    if (AntiDFC != 0 && FarAnimTrans) {
        ThrdPerCamPos->SetPosition(VecUtil::Lerp(p, FarAnimTrans->Position(), Mathf::Clamp01(AntiDFCNormTCurved)));
        ThrdPerCamPos->SetRotation(QuatUtil::Slerp(q2, FarAnimTrans->Rotation(), AntiDFCNormTCurved));
    } else {
        ThrdPerCamPos->SetPosition(p);
        ThrdPerCamPos->SetRotation(q2);
        if (PlayerCamera) PlayerCamera->transform()->SetLocalRotation(R);
    }
    if (PlayerCamera) PlayerCamera->fieldOfView = NormalFOV * FinalFOVFrac;
    // Both cameras take the same factor on their own base angle, so the model and the world behind
    // it zoom together.
    if (FighterCamera) FighterCamera->fieldOfView = NormalFighterFOV * FinalFOVFrac;
}

// Gives the enemy's sideways place on the screen, from -0.5 at the left edge to 0.5 at the right,
// and 0 when there is no enemy or no usable projection. CameraLerp_Step picks the dogfight anchor
// from its sign.
float Player::LockedEnemyScreenSide() const {
    const AIForce* enemy = LockedEnemy.Get();
    const FlightCamera* cam = PlayerCamera;
    if (!enemy || !cam) return 0;
    // The enemy in the view camera's frame, projected: s = x / screen width - 0.5.
    const engine::Vec3 local = QuatUtil::Inverse(cam->transform()->Rotation()) *
                               (enemy->transform()->Position() - cam->transform()->Position());
    const float halfHeight = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    const float aspect = ScreenAspect > 0 ? ScreenAspect : 16.f / 9.f;
    if (std::fabs(local.z) < 1e-5f || !(halfHeight > 0)) return 0;
    // With a field of view of 90 degrees halfHeight is 1; at aspect 2 an enemy 10 to the right and
    // 10 ahead gives 0.25, halfway from the middle to the edge.
    const float s = 0.5f * (local.x / local.z) / (halfHeight * aspect);
    return std::isfinite(s) ? Mathf::Clamp(s, -0.5f, 0.5f) : 0.f;
}
