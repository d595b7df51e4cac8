// The home screen driven by the mouse, as a player in a window would: a click
// on a hangar button opens its dialog, the dialog's close button and the back
// key go back, and a toast shows over it all. Also: every button of every
// shipped screen that opens a section or a popup names one that exists.
#include <gtest/gtest.h>

#include <filesystem>

#include "MenuFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRoot.h"
#include "menus/GUIPopupButton.h"
#include "menus/GUISectionButton.h"
#include "menus/WidgetToast.h"

namespace {
using menutest::MenuFixture;

class HomeScreenTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        g = MakeMenus();
        g->_UIRoot->SetScreenSize(1280, 720);
        Run(1.f);  // the start-up hides every screen
        GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
        home = GUIManager::SectionWidget(SECTION::Home);
        ASSERT_TRUE(Active(home));
    }
    // The centre of a widget in screen pixels, from the last layout.
    engine::Vec2 ScreenCentre(engine::Widget* w) {
        const engine::UIRect r = w->LocalRect();
        const engine::Vec4 c = w->RootMatrix() * engine::Vec4(r.Center().x, r.Center().y, 0.f, 1.f);
        return g->_UIRoot->UIToScreen({c.x, c.y});
    }
    // A left-button click: press in one frame, release in the next.
    void Click(engine::GameObject* screen, const char* path) {
        auto* w = engine::FindWidget<engine::Widget>(screen, path);
        ASSERT_NE(w, nullptr) << path;
        g->_UIRoot->Layout();
        const engine::Vec2 at = ScreenCentre(w);
        ASSERT_EQ(g->_UIRoot->HitTest(at), w) << path << " is covered at " << at.x << "," << at.y;
        input.InjectTouch(0, engine::TouchPhase::Began, at);
        Frame();
        input.InjectTouch(0, engine::TouchPhase::Ended, at);
        Frame();
    }
    // Closes an open dialog with one of its buttons and checks the home screen is back.
    void CloseWith(MenuWidget* dialog, const char* path) {
        Run(0.6f);  // shown in full
        Click(dialog->gameObject(), path);
        Run(0.6f);
        EXPECT_FALSE(Active(dialog)) << path;
        EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Home);
        EXPECT_TRUE(Active(home));
    }
    GUIManager* g = nullptr;
    MenuWidget* home = nullptr;
};

TEST_F(HomeScreenTest, ClickOpensADialogAndItsCloseButtonGoesBack) {
    Click(home->gameObject(), "btnLeaderBoard");
    EXPECT_EQ(GUIManager::CurrentPopup(), POPUP::Ranking);
    MenuWidget* ranking = GUIManager::PopupWidget(POPUP::Ranking);
    ASSERT_TRUE(Active(ranking));
    CloseWith(ranking, "Box/btnClose");
}

TEST_F(HomeScreenTest, BackKeyOnHomeAsksToExitAndNoClosesTheQuestion) {
    input.InjectButton("Pause", true);
    Frame();
    input.InjectButton("Pause", false);
    Frame();
    MenuWidget* exit = GUIManager::PopupWidget(POPUP::Exit);
    ASSERT_TRUE(Active(exit));
    CloseWith(exit, "Box/btnNo");
}

TEST_F(HomeScreenTest, SlotButtonOpensTheShowcaseWithItsSlotAndBackReturnsHome) {
    Click(home->gameObject(), "btnMissileSlot2");
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Missiles);
    EXPECT_EQ(GUIManager::CurrentSectionData(), "1#5#9");
    Run(1.f);
    MenuWidget* missiles = GUIManager::SectionWidget(SECTION::Missiles);
    ASSERT_TRUE(Active(missiles));
    EXPECT_FALSE(Active(home));
    Click(missiles->gameObject(), "btnBack");
    Run(1.f);
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Home);
    EXPECT_TRUE(Active(home));
    EXPECT_FALSE(Active(missiles));
}

TEST_F(HomeScreenTest, ToastShowsOverADialogAndLeavesOnItsOwn) {
    Click(home->gameObject(), "btnSpecialPrize");  // the wheel, or the consent question before it
    ASSERT_FALSE(GUIManager::OpenPopups().empty());
    GUIManager::ShowToast("hello pilot", 1.f);
    Run(0.4f);
    WidgetToast* toast = g->ToastScreen;
    ASSERT_TRUE(Active(toast));
    auto* label = engine::FindWidget<engine::Label>(toast->gameObject(), "lblToast");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "hello pilot");
    auto* box = engine::FindWidget<engine::Widget>(toast->gameObject(), "Center Container");
    EXPECT_GT(box->alpha, 0.9f);
    // Drawn after (over) the open dialog.
    g->_UIRoot->Layout();
    const auto& order = g->_UIRoot->DrawOrder();
    auto index = [&](engine::Widget* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    auto* dialog = GUIManager::PopupWidget(GUIManager::OpenPopups().back())->gameObject()->GetComponent<engine::Widget>();
    EXPECT_GT(index(box), index(dialog));
    Run(1.f);
    EXPECT_FALSE(Active(toast));
    EXPECT_FALSE(GUIManager::OpenPopups().empty()) << "the toast leaves the dialog open";
}

// A typo in a layout's target would make its button silently do nothing.
TEST_F(MenuFixture, EveryNavigationButtonNamesAScreen) {
    GUIManager* g = MakeMenus();
    int buttons = 0;
    for (const auto& entry : std::filesystem::directory_iterator(engine::UILayouts::Directory())) {
        if (entry.path().extension() != ".json") continue;
        engine::GameObject* go = engine::UILayouts::Load(entry.path().stem().string(), g->_UIRoot->transform());
        ASSERT_NE(go, nullptr) << entry.path().filename();
        for (GUISectionButton* b : go->GetComponentsInChildren<GUISectionButton>(true)) {
            SECTION s = SECTION::None;
            EXPECT_TRUE(ParseSection(b->SectionName, s) && s != SECTION::None)
                << entry.path().filename() << ": " << b->gameObject()->Name() << " -> " << b->SectionName;
            ++buttons;
        }
        for (GUIPopupButton* b : go->GetComponentsInChildren<GUIPopupButton>(true)) {
            POPUP p = POPUP::None;
            EXPECT_TRUE(ParsePopup(b->PopupName, p) && p != POPUP::None && GUIManager::PopupWidget(p))
                << entry.path().filename() << ": " << b->gameObject()->Name() << " -> " << b->PopupName;
            ++buttons;
        }
        engine::GameObject::Destroy(go);
        Frame();
    }
    EXPECT_GT(buttons, 10);
}
}  // namespace
