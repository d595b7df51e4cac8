// The menus' large pictures: every one a screen, level or mission names is
// shipped and decodes at the shape its screen lays it out in, each request
// finds its level's picture, and a missing or broken file falls back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "HangarFixture.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/UILayout.h"
#include "menus/ScreenArt.h"
#include "menus/WidgetCareerSelectMission.h"
#include "menus/WidgetEndlessInfo.h"
#include "menus/WidgetEndlessSelectMission.h"
#include "menus/WidgetLoadScene.h"
#include "menus/WidgetOperations.h"

namespace {

using menutest::HangarSpendingTest;

// Walks a layout's JSON to any depth and adds each string stored under "texture". Values of
// another type under that key are not added, and the set drops repeats. A text that could not be
// parsed arrives as a discarded value, neither object nor array, and adds nothing.
void CollectTextures(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.is_object()) {
        if (node.contains("texture") && node["texture"].is_string()) out.insert(node["texture"].get<std::string>());
        for (const auto& [key, child] : node.items()) CollectTextures(child, out);
    } else if (node.is_array()) {
        for (const auto& child : node) CollectTextures(child, out);
    }
}

// The level numbers the shipped levels have.
std::set<int> ShippedLevels() {
    std::set<int> out;
    for (const auto& e : std::filesystem::directory_iterator(engine::AssetPath("levels"))) {
        const std::string n = e.path().filename().string();
        // Takes names like Level12.json and leaves out any with a dash. stoi reads the digits
        // after the five letters and stops at the dot, giving 12; it throws if no number follows
        // "Level", so another file named that way would break the tests using this.
        if (n.rfind("Level", 0) == 0 && e.path().extension() == ".json" && n.find('-') == std::string::npos)
            out.insert(std::stoi(n.substr(5)));
    }
    return out;
}

// Gives null for a null root, for a name not found and for an object without a picture widget, so
// callers can pass what they have without checking it first.
const engine::TextureWidget* Picture(engine::GameObject* root, const std::string& name) {
    engine::GameObject* go = root ? root->FindDeep(name) : nullptr;
    return go ? go->GetComponent<engine::TextureWidget>() : nullptr;
}

// The asset path of the picture on show, or an empty string if the widget is missing, switched off
// or without a texture. Only the widget's own switch counts: a hidden parent does not make the
// result empty.
std::string Shown(engine::GameObject* root, const std::string& name) {
    const engine::TextureWidget* w = Picture(root, name);
    if (!w || !w->gameObject()->ActiveSelf() || !w->GetTexture()) return "";
    return w->GetTexture()->name;
}

// Gathers paths from four sides, the layouts, the level files, the mission tables and the fixed
// pictures, into one set, then loads each path once. A new mission or level is covered without a
// change here.
TEST_F(HangarSpendingTest, EveryPictureAScreenOrLevelNamesIsShippedAndDecodes) {
    std::set<std::string> named;
    for (const auto& e : std::filesystem::directory_iterator(engine::UILayouts::Directory())) {
        if (e.path().extension() != ".json") continue;
        std::string text;
        ASSERT_TRUE(engine::fileops::ReadAll(e.path().string(), text)) << e.path();
        // The false turns off the parser's exceptions, so a malformed layout yields a discarded
        // value instead of ending the test.
        CollectTextures(nlohmann::json::parse(text, nullptr, false), named);
    }
    const std::set<int> levels = ShippedLevels();
    // An empty list would let the loop below pass without checking a single level.
    ASSERT_FALSE(levels.empty());
    for (int level : levels) named.insert(ScreenArt::LoadingPicture(level));
    for (const MissionData& m : CommonDB::CareerMissions) named.insert(ScreenArt::LoadingPicture(m.SceneNo));
    for (const MissionData& m : CommonDB::EndlessMissions) named.insert(ScreenArt::LoadingPicture(m.SceneNo));
    // Starts at 1, unlike the endless loop below: entry 0 of the career table has no map, and the
    // career list likewise shows one item fewer than the table holds.
    for (int n = 1; n < int(CommonDB::CareerMissions.size()); ++n) named.insert(ScreenArt::CareerMissionMap(n));
    for (int n = 0; n < int(CommonDB::EndlessMissions.size()); ++n) named.insert(ScreenArt::EndlessMissionPicture(n));
    for (int op = 0; op < int(CommonDB::Operations.size()); ++op) named.insert(ScreenArt::OperationPicture(op));
    named.insert(ScreenArt::HangarPicture());
    named.insert(ScreenArt::WorldMap());
    for (const std::string& path : named) {
        auto t = engine::Textures::Load(engine::AssetPath(path));
        ASSERT_NE(t, nullptr) << path;
        EXPECT_FALSE(t->placeholder) << path << " is missing or does not decode";
    }
}

// A backdrop drawn for another shape is stretched, and what was painted under an
// icon or a tile is no longer under it (a mission added without new art, say).
TEST_F(HangarSpendingTest, MapsHaveTheShapeTheirScreensLayThemOutIn) {
    // The strip's width follows the number of missions: one step for each listed mission plus 100.
    // If the table had 11 entries set 200 apart, it would be 10 * 200 + 100 = 2100 units, so
    // adding a mission changes the shape the map must have.
    const float strip = float(CommonDB::CareerMissions.size() - 1) * WidgetCareerSelectMission().ItemDistant + 100.f;
    struct Case {
        std::string path;
        float width, height;  // the layout's, in interface units
    } cases[] = {
        {ScreenArt::EndlessMap(), 940, 600},        {ScreenArt::CareerMap(), strip, 460},
        {ScreenArt::HangarPicture(), 1280, 720},    {ScreenArt::LoadingPicture(1), 1280, 720},
        {ScreenArt::OperationPicture(0), 128, 244},
    };
    for (const Case& c : cases) {
        auto t = ScreenArt::Load(c.path);
        ASSERT_NE(t, nullptr) << c.path;
        // Compares width over height, not pixel sizes, so art in a higher resolution passes. 1280
        // by 720 is 1.778 and a 1280 by 800 picture, at 1.6, fails. For the career strip, 460
        // high, the tolerance of 0.01 allows about 4.6 units of width.
        EXPECT_NEAR(float(t->width) / float(t->height), c.width / c.height, 0.01f) << c.path;
        EXPECT_GE(float(t->width), c.width) << c.path << " would be blurred at 1280 x 720";
    }
}

// Checks how a request's two parts become a list of pictures to try. Kinds 0 and 1 use the number
// as an index into the career and endless tables and take the level from there, while 2 and 4 use
// it as the level itself. The hangar's picture ends every list as the last resort.
TEST_F(HangarSpendingTest, EachRequestShowsItsLevelsPicture) {
    auto level = [](int scene) { return ScreenArt::LoadingPicture(scene); };
    const int career4 = CommonDB::CareerMissions[4].SceneNo, endless3 = CommonDB::EndlessMissions[3].SceneNo;
    // If both missions used one level, looking in the wrong table would give the right picture and
    // go unnoticed.
    ASSERT_NE(career4, endless3) << "the table below needs two different levels";
    struct Case {
        std::string kind, number;
        std::vector<std::string> candidates;
    } cases[] = {
        {"Hangar", "Home", {ScreenArt::HangarPicture()}},
        {"0", "4", {level(career4), ScreenArt::HangarPicture()}},
        {"1", "3", {level(endless3), ScreenArt::HangarPicture()}},
        {"2", "6", {level(6), ScreenArt::HangarPicture()}},
        {"4", "7", {level(7), ScreenArt::HangarPicture()}},
        // Out of range or unreadable: the hangar's picture, never another level's.
        {"0", "99", {ScreenArt::HangarPicture()}},
        {"1", "-1", {ScreenArt::HangarPicture()}},
        {"3", "8", {ScreenArt::HangarPicture()}},
        {"3", "0", {ScreenArt::HangarPicture()}},
        {"x", "1", {ScreenArt::HangarPicture()}},
        {"0", "", {ScreenArt::HangarPicture()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenArt::LoadingCandidates(c.kind, c.number), c.candidates) << c.kind << "#" << c.number;
}

// Builds a root with a single picture widget and gives it lists of candidates. The first one that
// loads is shown; if none does, the widget is switched off and its texture dropped.
TEST_F(HangarSpendingTest, AMissingOrBrokenPictureFallsBackAndIsLogged) {
    engine::GameObject* root = engine::GameObject::Create("ArtRoot");
    engine::GameObject* pic = engine::GameObject::Create("texPicture");
    pic->transform()->SetParent(root->transform(), false);
    pic->AddComponent<engine::TextureWidget>();
    // Two kinds of failure: a path with no file, and a file that is there but holds JSON.
    const std::string missing = "ui/art/none.jpg", notAPicture = "ui/menus.json";
    // Without this file the second kind would quietly turn into the first.
    ASSERT_TRUE(std::filesystem::exists(engine::AssetPath(notAPicture)));
    struct Case {
        std::vector<std::string> candidates;
        std::string shown;  // empty: the widget hides and the flat colour under it shows
    } cases[] = {
        {{ScreenArt::HangarPicture()}, ScreenArt::HangarPicture()},
        {{missing, ScreenArt::HangarPicture()}, ScreenArt::HangarPicture()},
        {{notAPicture, ScreenArt::LoadingPicture(2)}, ScreenArt::LoadingPicture(2)},
        {{missing}, ""},
        {{missing, notAPicture}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // A picture is put up before each case, so an empty result has to come from clearing the
        // widget and not from its never having shown anything.
        ScreenArt::Show(root, "texPicture", {ScreenArt::LoadingPicture(3)});  // something shown before
        // Taken after the picture above is shown, so only warnings from the case itself are
        // counted.
        const std::size_t warnings = engine::Log::WarningCount();
        EXPECT_EQ(ScreenArt::Show(root, "texPicture", c.candidates), !c.shown.empty());
        EXPECT_EQ(Shown(root, "texPicture"), c.shown);
        if (c.shown.empty()) {
            EXPECT_FALSE(pic->ActiveSelf());
            EXPECT_EQ(Picture(root, "texPicture")->GetTexture(), nullptr) << "no stale picture stays behind";
        }
        // If the first candidate is not what ended up on show, at least that one failed and a
        // warning is due. An empty list has tried nothing and must stay silent. The same missing
        // path is used in several cases, so the warning has to come each time and not just once.
        const bool failedOne = c.candidates.size() > 0 && c.candidates.front() != c.shown;
        EXPECT_EQ(engine::Log::WarningCount() > warnings, failedOne);
    }
    // An unknown widget name or a null root is answered with false and does not crash.
    EXPECT_FALSE(ScreenArt::Show(root, "texNowhere", {ScreenArt::HangarPicture()}));
    EXPECT_FALSE(ScreenArt::Show(nullptr, "texPicture", {ScreenArt::HangarPicture()}));
}

// Goes through the screens as a player would and reads which picture each one holds. The parts
// share one running set of menus, so each closes its popup or changes section before the next
// begins.
TEST_F(HangarSpendingTest, TheScreensShowThePicturesOfWhatIsChosen) {
    auto saved = WidgetLoadScene::Loads;
    // Four functions that do nothing take the place of the real loads, so visiting the loading
    // screen shows its picture without starting a level. Loads is static, hence the copy taken
    // first and put back after the loop.
    WidgetLoadScene::Loads = {[](bool) {}, [](int, int) {}, [](int) {}, [](int, int) {}};
    struct Case {
        std::string data, picture;
    } cases[] = {
        {"0#5#0", ScreenArt::LoadingPicture(CommonDB::CareerMissions[5].SceneNo)},
        {"1#2", ScreenArt::LoadingPicture(CommonDB::EndlessMissions[2].SceneNo)},
        {"3#4", ScreenArt::LoadingPicture(4)},
        {"Hangar#Home", ScreenArt::HangarPicture()},
    };
    // Returns to Home each time, so every request enters the loading screen anew. The part before
    // the first # is the kind and the next one the number: "0#5#0" is career mission 5.
    for (const Case& c : cases) {
        GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
        GUIManager::GoToSection(SECTION::LoadScene, c.data);
        Run(0.2f);
        EXPECT_EQ(Shown(g->LoadMissionScreen->gameObject(), "texPicture"), c.picture) << c.data;
    }
    WidgetLoadScene::Loads = saved;

    GUIManager::GoToSection(SECTION::Home);
    Run(1.f);
    GUIManager::ShowPopupMessage(POPUP::Operations, "");
    Run(0.6f);
    auto* ops = GUIManager::Popup<WidgetOperations>();
    ASSERT_TRUE(Active(ops));
    for (int op = 0; op < WidgetOperations::OperationCount; ++op) {
        engine::GameObject* card = ops->gameObject()->FindDeep("btnOperation" + std::to_string(op));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(Shown(card, "texPicture"), ScreenArt::OperationPicture(op)) << op;
        EXPECT_FALSE(card->FindDeep("sprIcon")->ActiveSelf()) << "the picture stands in for the icon";
    }
    // The world map behind the cards drifts left and starts over at each showing.
    auto* world = Picture(ops->gameObject(), "texWorldMap");
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->GetTexture(), nullptr);
    EXPECT_EQ(world->GetTexture()->name, ScreenArt::WorldMap());
    EXPECT_EQ(world->GetTexture()->wrap, engine::TextureWrap::Repeat) << "it runs on past its edge";
    // Drifting left means that the left edge of the part shown falls, so xMin must be smaller two
    // seconds later while the width stays the same.
    const float before = world->UVRect().xMin;
    Run(2.f);
    EXPECT_LT(world->UVRect().xMin, before);
    EXPECT_NEAR(world->UVRect().Width(), 0.57f, 1e-4f) << "the part shown keeps its width";
    GUIManager::GoBacK();
    Run(0.6f);
    // Opens the popup again and goes on using the same world pointer, which relies on the popup
    // being hidden and shown, not rebuilt.
    GUIManager::ShowPopupMessage(POPUP::Operations, "");
    Run(0.1f);
    // The bound works out at -0.002: 0.1 seconds into the second showing the map has to be close
    // to its start again, not where the first showing left it.
    EXPECT_GT(world->UVRect().xMin, -0.004f * 0.5f);
    GUIManager::GoBacK();
    Run(0.6f);

    GUIManager::GoToSection(SECTION::SelectMissionCareer);
    Run(1.f);
    auto* career = GUIManager::Section<WidgetCareerSelectMission>();
    ASSERT_TRUE(Active(career));
    // The menus were made before this database was loaded: the list still gets every mission.
    ASSERT_EQ(career->ItemCount(), int(CommonDB::CareerMissions.size()) - 1);
    EXPECT_EQ(Shown(career->gameObject(), "texBackdrop"), ScreenArt::CareerMap());
    // The first and the last item are enough to catch a list that is shifted or cut short.
    for (int k : {0, career->ItemCount() - 1}) {
        engine::GameObject* item = career->gameObject()->FindDeep("Item" + std::to_string(k));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->ActiveInHierarchy()) << k;
        // Item 0 stands for mission 1, since entry 0 of the table has no item; hence k + 1.
        EXPECT_EQ(Shown(item, "texMap"), ScreenArt::CareerMissionMap(k + 1)) << k;
        EXPECT_TRUE(item->FindDeep("Shade")->ActiveSelf()) << "the texts over the map sit on its shade";
    }

    GUIManager::GoToSection(SECTION::SelectMissionEndless);
    Run(1.f);
    auto* endless = GUIManager::Section<WidgetEndlessSelectMission>();
    ASSERT_TRUE(Active(endless));
    EXPECT_EQ(Shown(endless->gameObject(), "texMap"), ScreenArt::EndlessMap());
    // A new player's map opens the first mission's info by itself; the player then picks the third.
    for (int pick : {2, 4}) {
        // An info popup that is still open is closed before the next pick, both the one that
        // opened by itself and the one left from the previous round.
        if (GUIManager::Popup<WidgetEndlessInfo>()) GUIManager::GoBacK();
        Run(0.6f);
        endless->Select(pick);
        Run(0.6f);
        auto* info = GUIManager::Popup<WidgetEndlessInfo>();
        ASSERT_TRUE(Active(info));
        EXPECT_EQ(Shown(info->gameObject(), "texPicture"), ScreenArt::EndlessMissionPicture(pick));
    }
}

}  // namespace

namespace {
// The start decodes the menus' pictures one a frame; afterwards a first tap finds them decoded.
TEST_F(HangarSpendingTest, TheMenusPicturesAreDecodedAheadOneAFrame) {
    const std::vector<std::string> pictures = ScreenArt::MenuPictures();
    // There must be at least one picture for each mission entry, which also keeps the loops below
    // from passing on an empty list.
    ASSERT_GE(pictures.size(), CommonDB::CareerMissions.size() + CommonDB::EndlessMissions.size());
    // Counts the calls that still did work. More calls than pictures means that one was done
    // twice, and the assertion then also ends a loop that would never finish.
    std::size_t steps = 0;
    while (ScreenArt::PreloadStep()) ASSERT_LE(++steps, pictures.size()) << "one picture a call";
    for (const std::string& path : pictures) {
        EXPECT_TRUE(ScreenArt::Kept(path)) << path;
        // Compares the pointers of two loads: equal ones mean the kept texture was handed out and
        // not a new copy.
        EXPECT_EQ(ScreenArt::Load(path), ScreenArt::Load(path)) << path << " is decoded once";
    }
    EXPECT_FALSE(ScreenArt::PreloadStep()) << "nothing is decoded twice";
}
}  // namespace
