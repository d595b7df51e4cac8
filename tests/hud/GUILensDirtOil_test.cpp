// The oil on the lens: shown by a close explosion, sliding off and fading, gone after its life.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/AppFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/ui/TextureWidget.h"
#include "hud/GUILensDirtOil.h"

namespace {
class LensOilTest : public testsupport::AppFixture {};
}  // namespace

TEST_F(LensOilTest, SmearsSlideOffAlongTheirSlantFadeAndHideAfterTheirLife) {
    engine::GameObject* root = engine::GameObject::Create("HudRoot");
    GUILensDirtOil* oil = GUILensDirtOil::Build(root->transform());
    ASSERT_FALSE(oil->dirts.empty());
    EXPECT_FALSE(oil->gameObject()->ActiveSelf());
    oil->ShowEffect();
    EXPECT_TRUE(oil->gameObject()->ActiveInHierarchy());
    for (const auto& d : oil->dirts) {
        EXPECT_GE(d.sprOil->alpha, 0.8f);
        EXPECT_LE(d.sprOil->alpha, 1.f);
        EXPECT_GE(d.Speed, 20.f);
        EXPECT_LE(d.Speed, 80.f);
    }
    const auto first = oil->dirts.front();
    const float startAlpha = first.sprOil->alpha;
    Frames(60, 1.0 / 60);
    // One second: back along its rotated right by its speed, the opacity down by about 1.5 / 5.
    const float a = engine::Mathf::Deg2Rad * first.sprOil->ZRotation();
    const engine::Vec2 expected = first.InitPos - engine::Vec2(std::cos(a), std::sin(a)) * first.Speed;
    EXPECT_NEAR(first.sprOil->Position().x, expected.x, 0.5f);
    EXPECT_NEAR(first.sprOil->Position().y, expected.y, 0.5f);
    EXPECT_NEAR(first.sprOil->alpha, startAlpha * std::pow(1 - 1.5f / 60 / 5, 60), 1e-3f);
    Frames(250, 1.0 / 60);
    EXPECT_FALSE(oil->gameObject()->ActiveSelf());
    // Shown again, every smear starts from where it first was.
    oil->ShowEffect();
    EXPECT_EQ(first.sprOil->Position(), first.InitPos);
}
