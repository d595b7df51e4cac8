// The career list is made at the game's start, before the database is loaded:
// its items must appear once the missions are known, one per mission after
// the tutorial, each with its own name.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "engine/ui/Label.h"
#include "menus/WidgetCareerSelectMission.h"

namespace {

class CareerList : public menutest::MenuFixture {};

TEST_F(CareerList, ItemsAppearWhenTheMissionsArriveAfterTheScreenWasMade) {
    Cipher::SetPassPhrase("career-test");
    WireGameHooks();
    CommonDB::CareerMissions.clear();  // as at the start: no database yet
    GameClient::ResetDefaultClient();
    GameManager::Client = std::make_unique<GameClient>();
    GUIManager* g = MakeMenus();
    ASSERT_NE(g, nullptr);
    Run(0.5f);

    CommonDB::Game.Version = 1 << 30;
    std::string error;
    ASSERT_EQ(CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error), CommonDB::LoadOutcome::Loaded) << error;
    ASSERT_GT(CommonDB::CareerMissions.size(), 2u);
    GUIManager::GoToSection(SECTION::SelectMissionCareer);
    Run(1.f);
    auto* w = GUIManager::Section<WidgetCareerSelectMission>();
    ASSERT_TRUE(Active(w));
    const int missions = int(CommonDB::CareerMissions.size()) - 1;
    EXPECT_EQ(w->ItemCount(), missions);
    for (int k : {0, 1, missions - 1}) {
        engine::GameObject* item = w->gameObject()->FindDeep("Item" + std::to_string(k));
        ASSERT_NE(item, nullptr) << k;
        EXPECT_TRUE(item->ActiveInHierarchy()) << k;
        auto* name = engine::FindWidget<engine::Label>(item, "lblMission");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->Text(), GameDic::db(CommonDB::CareerMissions[std::size_t(k + 1)].Name)) << k;
    }
    GameManager::Client.reset();
}

}  // namespace
