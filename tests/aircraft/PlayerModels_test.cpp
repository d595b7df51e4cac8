// The player's aircraft built on the fighter-model templates: each model copy
// flies with its own tuning, draws on the own-model layer (trails and
// emitters included), shows the flight's effect values, and the views draw
// the layers they should.
#include <gtest/gtest.h>

#include "aircraft/CockpitOverlay.h"
#include "aircraft/FighterEffects.h"
#include "aircraft/FighterModels.h"
#include "aircraft/Fighter.h"
#include "aircraft/FlightCamera.h"
#include "aircraft/FlightFixture.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Trail.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/RenderBridge.h"
#include "engine/world/TrailRenderer.h"

using testsupport::FlightFixture;

namespace {
class PlayerModels : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        models = RegisterFighterTemplates();
        engine::GameObject::Destroy(player->gameObject());
        PlayerRig::ModelTemplate = [](int row) { return PlayerFighterTemplate(row); };
        // One row more than there are models: it gets the first model.
        player = PlayerRig::Build(models + 1);
        player->ResetFromDataBase(Data(0), {0, 300, -900});
    }
    void TearDown() override {
        PlayerRig::ModelTemplate = nullptr;
        FlightFixture::TearDown();
    }
    int models = 0;
};
}  // namespace

TEST_F(PlayerModels, EveryRowFliesItsTemplatesTuningAndARowWithoutAModelGetsTheFirst) {
    ASSERT_EQ(player->Fighters->Fighters.size(), std::size_t(models + 1));
    for (int row = 0; row <= models; ++row) {
        Fighter* f = player->Fighters->Fighters[std::size_t(row)];
        ASSERT_NE(f, nullptr) << row;
        // The template's own component flies: no second copy of its tuning.
        EXPECT_EQ(f->gameObject()->GetComponents<Fighter>().size(), 1u) << row;
        const Fighter* rig = PlayerFighterTemplate(row)->GetComponent<Fighter>();
        ASSERT_NE(rig, nullptr) << row;
        EXPECT_EQ(f->FighterRow, row < models ? row : 0) << row;
        EXPECT_FLOAT_EQ(f->PitchSpeed, rig->PitchSpeed) << row;
        EXPECT_FLOAT_EQ(f->RotSpeed, rig->RotSpeed) << row;
        EXPECT_EQ(f->texCockpit, rig->texCockpit) << row;
        EXPECT_NE(f->GetComponent<FighterEffects>(), nullptr) << row;
        EXPECT_EQ(f->CamDFCPoses.size(), 2u) << row;
    }
    EXPECT_TRUE(Reported({"row " + std::to_string(models), "first model"}));
}

// A model without art carries the same component as the templates' copies:
// the named parts the flight moves, its own tuning, and no complaint about
// the art it never had.
TEST_F(PlayerModels, AModelWithoutArtFliesTheSameComponentQuietly) {
    const std::size_t before = problems.size();
    engine::GameObject* model = PlayerRig::BuildStandInModel(7, nullptr);
    Fighter* f = PlayerRig::PrepareModel(model);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(model->GetComponents<Fighter>().size(), 1u);
    EXPECT_EQ(problems.size(), before) << problems.back();
    EXPECT_EQ(f->FighterRow, -1);
    EXPECT_FLOAT_EQ(f->PitchSpeed, 1.2f);
    EXPECT_FLOAT_EQ(f->MaxElevatorAngle, 10.f);
    EXPECT_EQ(f->Elevators.size(), 2u);
    EXPECT_EQ(f->CamDFCPoses.size(), 2u);
    ASSERT_EQ(f->Smokes.size(), 1u);
    EXPECT_EQ(f->Smokes[0].emitter, nullptr);
    EXPECT_TRUE(f->AllSmokes.empty());
    EXPECT_EQ(f->EngineMultipliers.size(), 1u);
    EXPECT_EQ(model->GetComponent<FighterEffects>(), nullptr) << "nothing to draw the effects on";
}

TEST_F(PlayerModels, TheOwnModelDrawsOnItsLayerTrailsAndEmittersIncluded) {
    engine::GameObject* model = player->MyFighter->gameObject();
    auto trails = model->GetComponentsInChildren<engine::TrailRenderer>(true);
    auto emitters = model->GetComponentsInChildren<engine::ParticleEmitter>(true);
    ASSERT_GE(trails.size(), 2u);
    ASSERT_FALSE(emitters.empty());
    for (auto* r : model->GetComponentsInChildren<engine::MeshRenderer>(true)) EXPECT_EQ(r->layer, PlayerRig::PlayerModelLayer);
    // Made before the layer was set: the render objects must have moved too.
    for (auto* t : trails) {
        ASSERT_NE(t->GetTrail(), nullptr);
        EXPECT_EQ(t->GetTrail()->layer, PlayerRig::PlayerModelLayer);
    }
    for (auto* e : emitters) {
        ASSERT_NE(e->System(), nullptr);
        EXPECT_EQ(e->System()->layer, PlayerRig::PlayerModelLayer);
    }
}

TEST_F(PlayerModels, EachViewDrawsItsLayers) {
    const std::uint32_t own = 1u << PlayerRig::PlayerModelLayer, cockpit = 1u << PlayerRig::CockpitLayer;
    Player::SetCamView(CameraView::ThirdPerson);
    Frames(1, 0.02);
    engine::CameraComponent* main = player->PlayerCamera->Output;
    engine::CameraComponent* over = player->FighterCamera->Output;
    ASSERT_NE(main, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(std::uint32_t(main->cullingMask) & (own | cockpit), 0u);
    EXPECT_EQ(std::uint32_t(over->cullingMask), own);
    EXPECT_TRUE(over->IsActiveAndEnabled());
    EXPECT_FLOAT_EQ(main->fieldOfView, player->NormalFOV);
    EXPECT_FLOAT_EQ(over->fieldOfView, player->NormalFighterFOV);

    Player::SetCamView(CameraView::Cockpit);
    Frames(1, 0.02);
    EXPECT_EQ(std::uint32_t(main->cullingMask) & own, 0u);
    EXPECT_NE(std::uint32_t(main->cullingMask) & cockpit, 0u);
    EXPECT_FALSE(over->IsActiveAndEnabled());
    auto* overlay = player->CockpitRenderer->gameObject()->GetComponent<CockpitOverlay>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->Shown(), player->MyFighter->texCockpit);
    EXPECT_FLOAT_EQ(main->fieldOfView, player->NormalCockpitFOV);
}

TEST_F(PlayerModels, TheFlightsEffectValuesReachTheModel) {
    Fighter& f = *player->MyFighter;
    Steps(5);
    player->ApplyDamage(nullptr, nullptr, player->MaxHitpoint() * 0.8f, -1);  // 20 % left: smoke and fire
    f.ClearTrails();
    Frames(1, 0.02);
    auto* smoke = f.Smokes.at(0).mainParticleSystem->GetComponent<engine::ParticleEmitter>();
    auto* fire = f.Fires.at(0).mainParticleSystem->GetComponent<engine::ParticleEmitter>();
    EXPECT_NEAR(smoke->RateMultiplier(), 0.8f, 1e-5);
    EXPECT_NEAR(fire->RateMultiplier(), 0.6f, 1e-5);
    auto burners = f.FighterModel->Find("AfterBurners")->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true);
    ASSERT_FALSE(burners.empty());
    const engine::Color tint = burners[0]->InstanceMaterial()->GetColor("_TintColor");
    EXPECT_FLOAT_EQ(tint.r, f.AfterBurnerTint.r);
    EXPECT_FLOAT_EQ(tint.a, f.AfterBurnerTint.a);
    // The shared material of the other copies is left alone.
    EXPECT_NE(burners[0]->SharedMaterial()->GetColor("_TintColor").r, 0.f);
    auto* trail = f.FighterModel->gameObject()->GetComponentInChildren<engine::TrailRenderer>(true);
    ASSERT_NE(trail, nullptr);
    EXPECT_LE(trail->GetTrail()->Points().size(), 1u);  // cleared in this frame
}

TEST(CockpitPicture, TheViewIsClearInTheMiddleAndThePanelIsSolid) {
    engine::TexturePtr a = CockpitPicture("Cockpit/Test");
    EXPECT_EQ(a, CockpitPicture("Cockpit/Test"));
    EXPECT_NE(a, CockpitPicture("Cockpit/Other"));
    ASSERT_EQ(a->width, CockpitOverlay::Width);
    auto alpha = [&](float x, float y) { return a->PixelAt(int(x * a->width), int(y * a->height)) & 0xffu; };
    EXPECT_EQ(alpha(0.25f, 0.3f), 0u);      // sky through the canopy
    EXPECT_LT(alpha(0.47f, 0.6f), 60u);     // the sight's glass is see-through
    EXPECT_EQ(alpha(0.5f, 0.95f), 255u);    // the panel
    EXPECT_EQ(alpha(0.5f, 0.01f), 255u);    // the canopy bow
}
