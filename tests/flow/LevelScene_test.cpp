// A level scene as the game loads it: tiles, weather application and the key
// light's poses.
#include <gtest/gtest.h>

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/LightComponent.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/RenderBridge.h"
#include "flow/LevelManager.h"
#include "flow/LevelScenes.h"
#include "flow/StaticTerrain.h"
#include "flow/WeatherPack.h"
#include "support/SceneFixture.h"

using engine::QuatUtil;
using engine::Vec3;

namespace {
// Loads level scenes through the scene manager and checks what they build: ground tiles, the
// chunks drawn in their place, weather packs and the key light. A test loads a scene by name,
// takes the live level from LevelManager::Me, drives it with calls such as SetWeather or
// LevelCinematicBegins, then compares its fields with the render world. That world and the level
// manager's hooks are shared between tests, so the fixture resets the bridge before and after each
// one. Scenes must be registered before LoadNow can find them by name, which SetUp takes care of.
class LevelScene : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::RenderBridge::Get().Reset();
        RegisterLevelScenes();
    }
    // The two hooks are static and the lambdas put in them capture a test's locals by reference.
    // Left set, they would point at dead variables when the next test runs.
    void TearDown() override {
        SceneFixture::TearDown();
        engine::RenderBridge::Get().Reset();
        LevelManager::PlayerRotation = nullptr;
        LevelManager::LensDirtHandler = nullptr;
    }
    engine::RenderWorld& W() { return engine::RenderBridge::Get().World(); }
    // Sums each pack's own active flag as 0 or 1, so a result of 1 means exactly one pack is
    // switched on, whichever it is.
    int ActivePacks(const LevelManager& lm) {
        int n = 0;
        for (auto* p : lm.WeatherPacks) n += p->gameObject()->ActiveSelf();
        return n;
    }
};
}  // namespace

TEST_F(LevelScene, EveryLevelSceneLoadsItsLevel) {
    for (int n = 1; n <= kLevelCount; ++n) {
        ASSERT_TRUE(engine::SceneManager::LoadNow("Level " + std::to_string(n)));
        ASSERT_NE(LevelManager::Me, nullptr);
        const LevelManager& lm = *LevelManager::Me;
        EXPECT_EQ(lm.LevelNo, n);
        EXPECT_EQ(lm.WeatherPacks.size(), 3u);
        // Level 7 is expected to have no terrain tiles, so the loop below does nothing for it.
        EXPECT_EQ(lm.MainTerrains.size(), n == 7 ? 0u : 4u);
        for (StaticTerrain* t : lm.MainTerrains) {
            auto* r = t->GetComponent<engine::MeshRenderer>();
            ASSERT_NE(r, nullptr);
            ASSERT_NE(r->Instance(), nullptr);
            // A grid has one more point than cells along each side: 2 x 3 cells give 3 x 4 = 12
            // vertices. The cast comes first so that the product is computed as size_t.
            EXPECT_EQ(r->Mesh()->VertexCount(), std::size_t(t->xSize + 1) * (t->zSize + 1));
            EXPECT_NE(t->MatTerrain->GetTexture("_MainTex"), nullptr) << "built-in texture";
        }
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(LevelScene, TilesMatchTheGroundHeight) {
    ASSERT_TRUE(engine::SceneManager::LoadNow("Level 3"));
    const LevelManager& lm = *LevelManager::Me;
    StaticTerrain* tile = lm.MainTerrains[3];
    const engine::Mesh& mesh = *tile->GetComponent<engine::MeshRenderer>()->Mesh();
    const Vec3 origin = tile->transform()->Position();
    // Samples every 97th vertex, starting with the first, rather than the whole mesh.
    for (std::size_t i = 0; i < mesh.positions.size(); i += 97) {
        // Mesh positions are relative to the tile. Adding the origin alone gives world positions
        // only while the tile is neither rotated nor scaled.
        const Vec3 p = origin + mesh.positions[i];
        EXPECT_NEAR(p.y, lm.GridHeight(p.x, p.z), 0.05f);
    }
}

TEST_F(LevelScene, TilesDrawAsChunksThatCoverThemOnTheGround) {
    ASSERT_TRUE(engine::SceneManager::LoadNow("Level 3"));
    const LevelManager& lm = *LevelManager::Me;
    engine::RenderBridge::Get().Frame(0.f, 0.f);
    for (StaticTerrain* tile : lm.MainTerrains) {
        // The whole tile is kept, not drawn; its chunks are drawn and counted as terrain.
        const auto* whole = tile->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(whole->Instance(), nullptr);
        EXPECT_FALSE(whole->Instance()->visible);
        // Division rounded up, so a partly filled last chunk still counts: 33 cells in chunks of
        // 16 give (33 + 15) / 16 = 3. Squaring it below assumes the tile needs as many chunks
        // along z as along x.
        const int perSide = (tile->xSize + StaticTerrain::ChunkCells - 1) / StaticTerrain::ChunkCells;
        ASSERT_EQ(tile->Chunks().size(), std::size_t(perSide * perSide));
        const Vec3 origin = tile->transform()->Position();
        std::size_t surface = 0;
        for (const engine::MeshRenderer* c : tile->Chunks()) {
            ASSERT_NE(c->Instance(), nullptr);
            EXPECT_TRUE(c->Instance()->visible);
            EXPECT_TRUE(c->Instance()->terrain);
            // The renderer's own mesh is the first level, so the list holds one fewer than
            // ChunkLevels.
            EXPECT_EQ(c->Lods().size(), std::size_t(StaticTerrain::ChunkLevels - 1));
            const engine::Mesh& m = *c->Mesh();
            const std::size_t points = std::size_t(StaticTerrain::ChunkCells + 1) * (StaticTerrain::ChunkCells + 1);
            // Counts a full chunk, two triangles per cell (16 x 16 cells would give 512). The
            // total can equal the tile's triangle count only when chunks divide the tile evenly.
            surface += std::size_t(StaticTerrain::ChunkCells) * StaticTerrain::ChunkCells * 2;
            // The first points are the surface, on the ground; the rest hang below it.
            for (std::size_t i = 0; i < m.positions.size(); i += 7) {
                const Vec3 p = origin + m.positions[i];
                if (i < points) {
                    EXPECT_NEAR(p.y, lm.GridHeight(p.x, p.z), 0.05f);
                } else {
                    EXPECT_LT(p.y, lm.GridHeight(p.x, p.z));
                }
            }
        }
        // Together the chunks' surfaces are the tile's triangles, no more and no fewer.
        EXPECT_EQ(surface, whole->Mesh()->TriangleCount());
    }
}

TEST_F(LevelScene, WeatherShowsExactlyItsPackAndSetsFogSkyAndBuildingLights) {
    ASSERT_TRUE(engine::SceneManager::LoadNow("Level 2"));
    LevelManager& lm = *LevelManager::Me;
    ASSERT_TRUE(lm.SetWeather(WeatherCondition::Night));
    EXPECT_EQ(ActivePacks(lm), 1);
    const WeatherPack* night = nullptr;
    for (auto* p : lm.WeatherPacks)
        if (p->Weather == WeatherCondition::Night) night = p;
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(night->gameObject()->ActiveSelf());
    EXPECT_EQ(lm.PlayerLight, night->PlayerLight);
    EXPECT_TRUE(W().fog.enabled);
    EXPECT_EQ(W().fog.mode, engine::FogMode::Linear);
    EXPECT_FLOAT_EQ(W().fog.density, 0.005f);
    EXPECT_FLOAT_EQ(W().fog.start, night->FogDistance.x);
    EXPECT_FLOAT_EQ(W().fog.end, night->FogDistance.y);
    EXPECT_EQ(W().sky.material, night->skyMain);
    EXPECT_FLOAT_EQ(lm.SunIntensity, night->LensDirtIntensity);
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(lm.MatBuildings.empty());
    for (auto& m : lm.MatBuildings) EXPECT_FLOAT_EQ(m->GetFloat("_Lights"), night->BuildingLights);

    // A weather without a pack: every pack hidden, fog and sky left alone.
    engine::GameObject* rain = nullptr;
    for (auto* p : lm.WeatherPacks)
        if (p->Weather == WeatherCondition::Rain) rain = p->gameObject();
    ASSERT_NE(rain, nullptr);
    rain->GetComponent<WeatherPack>()->Weather = WeatherCondition::Night;  // now two Night packs, no Rain
    // A copy, not a reference: the live fog could change in the call below and would then be
    // compared with itself.
    const engine::Fog before = W().fog;
    EXPECT_FALSE(lm.SetWeather(WeatherCondition::Rain));
    EXPECT_EQ(ActivePacks(lm), 0);
    EXPECT_FLOAT_EQ(W().fog.end, before.end);
    EXPECT_EQ(W().sky.material, night->skyMain);
    // Two packs of one weather: only the first is shown.
    ASSERT_TRUE(lm.SetWeather(WeatherCondition::Night));
    EXPECT_EQ(ActivePacks(lm), 1);
}

TEST_F(LevelScene, KeyLightTakesItsCinematicPoseAndGetsItsFlightPoseBack) {
    ASSERT_TRUE(engine::SceneManager::LoadNow("Level 1"));
    LevelManager& lm = *LevelManager::Me;
    const engine::Quat player = QuatUtil::Euler(0.f, 90.f, 0.f);
    LevelManager::PlayerRotation = [&] { return player; };
    // Starts at a value that shows whether the handler ran: if it is not called, -1 is what gets
    // compared with SunIntensity.
    float dirtIntensity = -1.f;
    LevelManager::LensDirtHandler = [&](float intensity, float, const std::string&) { dirtIntensity = intensity; };
    lm.LevelCinematicBegins(WeatherCondition::Sunny);
    ASSERT_NE(lm.PlayerLight, nullptr);
    // Read after the cinematic has begun, when these fields hold the flight pose that
    // LevelStrikeBegins is expected to put back.
    const float flightIntensity = lm.StrikePlayerLightIntensity;
    const engine::Quat flightRot = lm.StrikePlayerLightRot;
    EXPECT_FLOAT_EQ(lm.PlayerLight->intensity, lm.BeginPlayerLightIntensity);
    // The cinematic angles are relative to the player: the product applies the local rotation
    // first, then the player's 90 degree turn about y.
    const engine::Quat expected = player * QuatUtil::Euler(lm.BeginPlayerLightLocalRot);
    // A quaternion and its negative are the same rotation, so a dot product of 1 or -1 both mean a
    // match.
    EXPECT_NEAR(std::abs(glm::dot(lm.PlayerLight->transform()->Rotation(), expected)), 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(dirtIntensity, lm.SunIntensity);
    lm.LevelStrikeBegins();
    EXPECT_FLOAT_EQ(lm.PlayerLight->intensity, flightIntensity);
    EXPECT_NEAR(std::abs(glm::dot(lm.PlayerLight->transform()->Rotation(), flightRot)), 1.f, 1e-5f);
}

TEST_F(LevelScene, MissingPackFallsBackToSunnyAndNoKeyLightIsSkipped) {
    ASSERT_TRUE(engine::SceneManager::LoadNow("Level 4"));
    LevelManager& lm = *LevelManager::Me;
    // Retagging the Night pack leaves the Night request below without a match, which forces the
    // fallback.
    for (auto* p : lm.WeatherPacks)
        if (p->Weather == WeatherCondition::Night) p->Weather = WeatherCondition::Rain;
    // Cleared on all packs, so the fallback pack has no key light to offer either.
    for (auto* p : lm.WeatherPacks) p->PlayerLight = nullptr;
    lm.LevelCinematicBegins(WeatherCondition::Night);
    EXPECT_TRUE(Reported({"no weather pack for Night", "Sunny"}));
    EXPECT_EQ(lm.PlayerLight, nullptr);
    lm.LevelStrikeBegins();  // nothing to restore, nothing touched
    // The fallback pack is still the one showing after the strike begins.
    EXPECT_EQ(ActivePacks(lm), 1);
}
