// The drag surface under the screens: taps where no button is toggle the free
// hangar view, drags and the wheel reach the hangar only on its screens, and
// the endless map pans within its limits and selects the icon nearest a tap.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "engine/ui/UIRoot.h"
#include "menus/GUIFreeTouch.h"
#include "menus/HangarView.h"
#include "menus/WidgetEndlessSelectMission.h"

namespace {

// Replaces the hangar's two camera hooks with adders into its own members, so a test sees how much
// drag or wheel reached the hangar without any camera.
class FreeTouch : public menutest::HangarSpendingTest {
protected:
    void SetUp() override {
        HangarSpendingTest::SetUp();
        HangarView::Orbit = [this](engine::Vec2 a) { orbit += a; };
        HangarView::Zoom = [this](float d) { zoom += d; };
    }
    void TearDown() override {
        // The hooks hold this fixture's address, so they are dropped before the menus below them
        // go.
        HangarView::Clear();
        HangarSpendingTest::TearDown();
    }
    // Press and release get a frame each, so the menus see both phases. The 0.8 seconds afterwards
    // let a section change finish before the test looks at it.
    void Tap(engine::Vec2 at) {
        input.InjectTouch(0, engine::TouchPhase::Began, at);
        Frame();
        input.InjectTouch(0, engine::TouchPhase::Ended, at);
        Frame();
        Run(0.8f);
    }
    // Each position is counted from the start, so step is the movement per frame: {8, 0} over 10
    // frames ends 80 to the right. The release repeats the last position and adds no movement.
    void Drag(engine::Vec2 from, engine::Vec2 step, int frames) {
        input.InjectTouch(0, engine::TouchPhase::Began, from);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            input.InjectTouch(0, engine::TouchPhase::Moved, from + step * float(i));
            Frame();
        }
        input.InjectTouch(0, engine::TouchPhase::Ended, from + step * float(frames));
        Frame();
    }
    engine::Vec2 orbit{0, 0};
    float zoom = 0;
};

TEST_F(FreeTouch, TapOnTheBareHangarTogglesTheFreeViewAndButtonsKeepTheirTaps) {
    Tap({640, 250});  // between the fighter arrows, below the carousel: no button there
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::FreeHangarCam);
    Tap({640, 250});
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Home);
    Tap({1205, 678});  // the top bar's Settings button
    EXPECT_NE(GUIManager::CurrentSection(), SECTION::FreeHangarCam);
}

TEST_F(FreeTouch, DragOrbitsTheHangarOnlyOnItsScreens) {
    Drag({500, 300}, {8, 0}, 10);
    // Only the direction is checked, not the scale: a purely horizontal drag gives a positive x
    // and leaves y at exactly zero.
    EXPECT_GT(orbit.x, 0.f);
    EXPECT_FLOAT_EQ(orbit.y, 0.f);
    // Whatever the first drag still causes after its release has to land before the sum is
    // cleared, or it would count against the mission screen.
    Run(2.f);
    orbit = {0, 0};
    GUIManager::GoToSection(SECTION::SelectMissionCareer);
    Run(1.f);
    Drag({640, 400}, {8, 0}, 10);
    Run(2.f);
    EXPECT_EQ(orbit, engine::Vec2(0, 0));
}

TEST_F(FreeTouch, WheelZoomsOnlyWhileNoDialogIsOpen) {
    input.InjectWheel(1);
    Frame();
    EXPECT_GT(zoom, 0.f);
    zoom = 0;
    GUIManager::ShowPopupMessage(POPUP::Ranking);
    Run(0.6f);
    input.InjectWheel(1);
    Frame();
    EXPECT_FLOAT_EQ(zoom, 0.f);
}

TEST_F(FreeTouch, EndlessMapPansWithinItsLimitsAndTapsPickTheNearestIcon) {
    GUIManager::GoToSection(SECTION::SelectMissionEndless);
    Run(1.f);
    auto* map = GUIManager::Section<WidgetEndlessSelectMission>();
    ASSERT_TRUE(Active(map));
    auto* sprMap = engine::FindWidget<engine::Widget>(map->gameObject(), "sprMap");
    ASSERT_NE(sprMap, nullptr);
    const engine::Vec2 home = sprMap->Position();
    const float scale = g->_UIRoot->ScaleFactor();
    // DragMap takes screen units while the map's position is in UI units, hence the factor: at a
    // scale of 2 the drag is (40, -20) and the map moves by (20, -10).
    map->DragMap({20.f * scale, -10.f * scale});
    EXPECT_NEAR(sprMap->Position().x, home.x + 20.f, 1e-3);
    EXPECT_NEAR(sprMap->Position().y, home.y - 10.f, 1e-3);
    // A drag far beyond the map stops at exactly MapPan from the home position, not from where the
    // previous drag left it.
    map->DragMap({1e5f, 1e5f});
    EXPECT_NEAR(sprMap->Position().x, home.x + map->MapPan.x, 1e-3);
    EXPECT_NEAR(sprMap->Position().y, home.y + map->MapPan.y, 1e-3);

    auto* icon = engine::FindWidget<engine::Widget>(map->gameObject(), "MissionIcon1");
    ASSERT_NE(icon, nullptr);
    // The matrix carries the icon's origin to UI coordinates, including the pan just made. The tap
    // then misses that point by (12, -8), so only a nearest-icon search finds it.
    const engine::Vec2 iconUi(icon->RootMatrix() * engine::Vec4(0, 0, 0, 1));
    map->MapTap(g->_UIRoot->UIToScreen(iconUi + engine::Vec2(12, -8)));
    Run(0.6f);
    EXPECT_EQ(GUIManager::CurrentPopup(), POPUP::EndlessInfo);
    // rfind from position 0 matches only at the start, so the entry must name the popup and
    // mission 1, while the data after the # is left open.
    EXPECT_EQ(GUIManager::History().back().rfind("popup:EndlessInfo:1#", 0), 0u) << GUIManager::History().back();
}

TEST_F(FreeTouch, ATapFarFromEveryIconSelectsNothing) {
    GUIManager::GoToSection(SECTION::SelectMissionEndless);
    Run(1.f);
    auto* map = GUIManager::Section<WidgetEndlessSelectMission>();
    // A section or popup that opened would add to the history, so an equal size shows that the tap
    // led nowhere.
    const std::size_t before = GUIManager::History().size();
    map->TapRadius = 1.f;
    map->MapTap({5, 5});
    Run(0.3f);
    EXPECT_EQ(GUIManager::History().size(), before);
}

}  // namespace
