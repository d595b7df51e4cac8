// Every start says what it spends, and the exit dialog always has a picture.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextureWidget.h"

namespace {

class StartCosts : public menutest::HangarSpendingTest {};

TEST_F(StartCosts, OperationsShowTheEnergyEachStartSpends) {
    SelectLanguage("en");
    GUIManager::ShowPopupMessage(POPUP::Operations);
    Run(0.8f);
    MenuWidget* ops = GUIManager::PopupWidget(POPUP::Operations);
    ASSERT_TRUE(Active(ops));
    const std::string cost = GameDic::tr("energy_cost"), free = GameDic::tr("energy_free");
    ASSERT_NE(cost, "%energy_cost%");
    ASSERT_NE(free, "%energy_free%");
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* card = ops->gameObject()->FindDeep("btnOperation" + std::to_string(i));
        ASSERT_NE(card, nullptr) << i;
        auto* l = engine::FindWidget<engine::Label>(card, "lblEnergyCost");
        ASSERT_NE(l, nullptr) << i;
        EXPECT_EQ(l->Text(), i == 0 ? free : cost) << i;
    }
}

TEST_F(StartCosts, TheExitDialogShowsOurPictureWhenNoGameIsPromoted) {
    ASSERT_TRUE(CommonDB::OurGames.empty());
    GUIManager::GoBacK();  // on Home: the exit dialog
    Run(0.8f);
    MenuWidget* exit = GUIManager::PopupWidget(POPUP::Exit);
    ASSERT_TRUE(Active(exit));
    auto* picture = engine::FindWidget<engine::TextureWidget>(exit->gameObject(), "objPlain");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->gameObject()->ActiveInHierarchy());
    ASSERT_TRUE(picture->GetTexture());
    EXPECT_FALSE(picture->GetTexture()->placeholder);
    EXPECT_FALSE(engine::FindWidget<engine::Widget>(exit->gameObject(), "objPromo")->gameObject()->ActiveSelf());
}

}  // namespace
