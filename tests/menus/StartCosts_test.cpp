// Every start says what it spends, every endless mission can be chosen, and the exit dialog always has a picture.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextureWidget.h"
#include "menus/WidgetEndlessSelectMission.h"

namespace {

// Opens three menu screens on the hangar fixture and checks what the player sees: the energy label
// of five operation cards, the exit dialog's picture, and the icon and button of each endless
// mission. Each test opens its screen through GUIManager and runs the menu for about a second
// before it looks. Parts are then found by object name in the widget tree, so renaming one in a
// layout breaks these tests.
class StartCosts : public menutest::HangarSpendingTest {};

TEST_F(StartCosts, OperationsShowTheEnergyEachStartSpends) {
    SelectLanguage("en");
    GUIManager::ShowPopupMessage(POPUP::Operations);
    Run(0.8f);
    MenuWidget* ops = GUIManager::PopupWidget(POPUP::Operations);
    ASSERT_TRUE(Active(ops));
    const std::string cost = GameDic::tr("energy_cost"), free = GameDic::tr("energy_free");
    // Text still between percent signs is an untranslated key. Without these two checks, missing
    // texts could match equally untranslated labels below.
    ASSERT_NE(cost, "%energy_cost%");
    ASSERT_NE(free, "%energy_free%");
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* card = ops->gameObject()->FindDeep("btnOperation" + std::to_string(i));
        ASSERT_NE(card, nullptr) << i;
        auto* l = engine::FindWidget<engine::Label>(card, "lblEnergyCost");
        ASSERT_NE(l, nullptr) << i;
        // Card 0 is the free one; cards 1 to 4 show the cost.
        EXPECT_EQ(l->Text(), i == 0 ? free : cost) << i;
    }
}

TEST_F(StartCosts, TheExitDialogShowsOurPictureWhenNoGameIsPromoted) {
    // The plain picture is expected only while no game is promoted, so the list must be empty
    // first.
    ASSERT_TRUE(CommonDB::OurGames.empty());
    GUIManager::GoBacK();  // on Home: the exit dialog
    Run(0.8f);
    MenuWidget* exit = GUIManager::PopupWidget(POPUP::Exit);
    ASSERT_TRUE(Active(exit));
    auto* picture = engine::FindWidget<engine::TextureWidget>(exit->gameObject(), "objPlain");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->gameObject()->ActiveInHierarchy());
    ASSERT_TRUE(picture->GetTexture());
    // A texture can be present and still be only a placeholder.
    EXPECT_FALSE(picture->GetTexture()->placeholder);
    EXPECT_FALSE(engine::FindWidget<engine::Widget>(exit->gameObject(), "objPromo")->gameObject()->ActiveSelf());
}

// Each endless mission the database holds has its icon on the map and its button, named after it.
TEST_F(StartCosts, EveryEndlessMissionCanBeChosen) {
    SelectLanguage("en");
    GUIManager::GoToSection(SECTION::SelectMissionEndless);
    Run(1.f);
    MenuWidget* map = GUIManager::Section<WidgetEndlessSelectMission>();
    ASSERT_TRUE(Active(map));
    // An empty list would skip the loop and pass with nothing checked.
    ASSERT_GT(CommonDB::EndlessMissions.size(), 0u);
    for (std::size_t i = 0; i < CommonDB::EndlessMissions.size(); ++i) {
        engine::GameObject* icon = map->gameObject()->FindDeep("MissionIcon" + std::to_string(i));
        engine::GameObject* button = map->gameObject()->FindDeep("btnMission" + std::to_string(i));
        ASSERT_NE(icon, nullptr) << i;
        ASSERT_NE(button, nullptr) << i;
        EXPECT_TRUE(icon->ActiveInHierarchy()) << i;
        EXPECT_TRUE(button->ActiveInHierarchy()) << i;
        auto* name = engine::FindWidget<engine::Label>(button, "lblName");
        ASSERT_NE(name, nullptr) << i;
        EXPECT_EQ(name->Text(), GameDic::db(CommonDB::EndlessMissions[i].Name)) << i;
    }
}

}  // namespace
