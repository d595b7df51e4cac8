// Persian reads the operation cards from the right; the profile page's level
// bar carries its figures from the first point of experience; the developer's
// editors stay out of reach in a release build.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "menus/HangarRules.h"
#include "menus/WidgetCareerSelectMission.h"
#include "menus/WidgetFighterNeeded.h"
#include "menus/WidgetChangeName.h"
#include "menus/WidgetOperations.h"
#include "menus/WidgetSetting.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

namespace {

class OperationsMirror : public menutest::HangarSpendingTest {
protected:
    // These switches are static and outlive the fixture, so they go back to release values before
    // the base tears down.
    void TearDown() override {
        TarvikDebug::DevelopmentBuild = false;
        TarvikDebug::CurrentMode = DebugMODE::NoDebug;
        HangarSpendingTest::TearDown();
    }
    // Takes a name or "parent/child": "btnOperation0/objBadge" finds the card first and then the
    // badge inside it, since each card may hold a child of that name. The result is the widget's
    // own Position, not a sum over its parents. A missing widget fails the test and yields 0, so
    // the caller can go on without a null pointer.
    static float X(MenuWidget* w, const std::string& path) {
        const auto slash = path.find('/');
        engine::GameObject* at = w->gameObject()->FindDeep(path.substr(0, slash));
        if (at && slash != std::string::npos) at = at->FindDeep(path.substr(slash + 1));
        auto* wd = at ? at->GetComponent<engine::Widget>() : nullptr;
        EXPECT_NE(wd, nullptr) << path;
        return wd ? wd->Position().x : 0.f;
    }
    // The language is selected before the dialog opens, so the layout under test is the one it
    // takes on opening.
    WidgetOperations* Operations(const std::string& lang) {
        SelectLanguage(lang);
        return Open<WidgetOperations>(POPUP::Operations, "");
    }
    void Close() {
        // Going back only starts the hide; the second of frames lets the animation finish before
        // the next screen opens.
        GUIManager::GoBacK();
        Run(1.f);
    }
};

TEST_F(OperationsMirror, PersianPutsTheCareerAtTheRightAndEnglishGetsItsOrderBack) {
    std::vector<float> english;
    WidgetOperations* w = Operations("en");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Mirrored());
    for (int i = 0; i + 1 < WidgetOperations::OperationCount; ++i)
        EXPECT_LT(X(w, "btnOperation" + std::to_string(i)), X(w, "btnOperation" + std::to_string(i + 1))) << i;
    // The English positions are kept to compare after the Persian pass. A mirror that was not
    // undone, or was applied to already mirrored positions, would show as a difference.
    for (int i = 0; i < WidgetOperations::OperationCount; ++i)
        english.push_back(X(w, "btnOperation" + std::to_string(i)));
    const float badge = X(w, "btnOperation0/objBadge");
    Close();

    w = Operations("fa");
    EXPECT_TRUE(w->Mirrored());
    for (int i = 0; i + 1 < WidgetOperations::OperationCount; ++i)
        EXPECT_GT(X(w, "btnOperation" + std::to_string(i)), X(w, "btnOperation" + std::to_string(i + 1))) << i;
    // The badge moves to the card's other top corner, where a right-to-left reader looks first.
    EXPECT_FLOAT_EQ(X(w, "btnOperation0/objBadge"), -badge);
    Close();

    w = Operations("en");
    EXPECT_FALSE(w->Mirrored());
    for (int i = 0; i < WidgetOperations::OperationCount; ++i)
        EXPECT_FLOAT_EQ(X(w, "btnOperation" + std::to_string(i)), english[std::size_t(i)]) << i;
    EXPECT_FLOAT_EQ(X(w, "btnOperation0/objBadge"), badge);
}

TEST_F(OperationsMirror, ALockedOperationNamesTheFighterItNeeds) {
    // With the first fighter chosen at least one operation must be locked; the loop below stops at
    // the first one and leaves -1 if there is none.
    c->fighter_id = 0;
    WidgetOperations* w = Operations("en");
    ASSERT_NE(w, nullptr);
    int locked = -1;
    for (int i = 0; i < WidgetOperations::OperationCount && locked < 0; ++i)
        if (WidgetOperations::Locked(i)) locked = i;
    ASSERT_GE(locked, 0) << "the first fighter should not reach every operation";
    w->BtnMain_Clicked(locked);
    Run(1.f);
    auto* needed = GUIManager::Popup<WidgetFighterNeeded>();
    ASSERT_TRUE(Active(needed));
    const std::string name = GameDic::db(CommonDB::Fighters[WidgetOperations::NeededFighter(locked)].Name);
    const auto* message = engine::FindWidget<engine::Label>(needed->gameObject(), "lblMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->Text().find(name), std::string::npos) << message->Text();
    EXPECT_TRUE(Active(w)) << "a locked card starts nothing";
    // Both dialogs share a depth: the one opened last must be the one on top.
    engine::Transform* parent = w->transform()->Parent();
    // Child indexes can be compared only between siblings, so the shared parent is checked before
    // the order.
    ASSERT_EQ(needed->transform()->Parent(), parent);
    const auto& kids = parent->Children();
    const auto at = [&](MenuWidget* m) { return std::find(kids.begin(), kids.end(), m->transform()) - kids.begin(); };
    EXPECT_GT(at(needed), at(w));
}

TEST_F(OperationsMirror, TheNextLevelBeginsWhereTheLevelReallyChanges) {
    // The values sit on both sides of the level boundaries near 50 and 150, with a negative one
    // that must count as 0.
    for (int xp : {-5, 0, 1, 49, 50, 51, 149, 150, 151, 2'000, 123'456}) {
        const int next = HangarRules::NextLevelXP(xp);
        const int own = CommonDB::XPtoLevel(std::max(0, xp));
        EXPECT_GT(next, std::max(0, xp)) << xp;
        // These two checks pin the exact boundary: the returned figure already has the next level,
        // and one point less still has the present one. A result that is merely larger than xp
        // would not pass.
        EXPECT_EQ(CommonDB::XPtoLevel(next), own + 1) << xp;
        EXPECT_EQ(CommonDB::XPtoLevel(next - 1), own) << xp;
    }
}

TEST_F(OperationsMirror, TheLevelBarShowsItsFiguresFromZeroExperience) {
    struct Case {
        int xp;
        const char* lang;
        std::string text;
        float fill;
    };
    // The label's second figure is the first point of the next level, while the fill is measured
    // between the level's boundaries. So 25 shows "25 / 51" but fills 25 / 50 = 0.5, and 1,200
    // fills 150 / 350, about 0.43. In Persian the figures swap places, so that read from the right
    // the current experience still comes first.
    const Case cases[] = {
        {0, "en", "0 / 1", 0.f},
        {0, "fa", "1 / 0", 0.f},
        {25, "en", "25 / 51", 0.5f},
        {1'200, "en", "1,200 / 1,401", (1'200.f - 1'050.f) / (1'400.f - 1'050.f)},
    };
    for (const Case& k : cases) {
        c->xp = k.xp;
        SelectLanguage(k.lang);
        GUIManager::GoToSection(SECTION::Profile, "Profile");
        Run(1.f);
        auto* w = GUIManager::Section<WidgetSetting>();
        ASSERT_TRUE(Active(w));
        auto* label = engine::FindWidget<engine::Label>(w->gameObject(), "lblLevelValue");
        auto* bar = engine::FindWidget<engine::ProgressBar>(w->gameObject(), "barLevel");
        ASSERT_NE(label, nullptr);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(label->Text(), k.text) << k.xp << " " << k.lang;
        EXPECT_NEAR(bar->Value(), k.fill, 1e-4f) << k.xp;
        EXPECT_EQ(bar->FromRight(), std::string(k.lang) == "fa") << "the bar fills from the reading start";
        Close();
    }
}

TEST_F(OperationsMirror, TheDevelopersEditorsAreHiddenAndInertInAReleaseBuild) {
    for (const bool development : {false, true}) {
        TarvikDebug::DevelopmentBuild = development;
        // Set again on each pass, so that both builds start from the same score.
        c->mm_score = 40;
        WidgetOperations* w = Operations("en");
        ASSERT_NE(w, nullptr);
        auto* mm = engine::FindWidget<engine::TextInput>(w->gameObject(), "txtMMScore");
        ASSERT_NE(mm, nullptr);
        EXPECT_EQ(w->gameObject()->FindDeep("objMMScore")->ActiveInHierarchy(), development);
        // The handler is called directly, past the hidden field. It must be present in both
        // builds, and in a release build it must refuse the value itself, because hiding the box
        // does not stop a call.
        ASSERT_TRUE(mm->onSubmit);
        mm->onSubmit("75");
        EXPECT_EQ(c->mm_score, development ? 75 : 40) << development;
        // A negative score is clamped to 0 in a development build; in a release build the 40
        // stays.
        mm->onSubmit("-3");
        EXPECT_EQ(c->mm_score, development ? 0 : 40) << development;
        Close();

        GUIManager::GoToSection(SECTION::SelectMissionCareer);
        Run(1.f);
        auto* career = GUIManager::Section<WidgetCareerSelectMission>();
        ASSERT_TRUE(Active(career));
        EXPECT_EQ(career->gameObject()->FindDeep("objCheckpoint")->ActiveInHierarchy(), development);
        auto* box = engine::FindWidget<engine::TextInput>(career->gameObject(), "txtCheckpoint");
        ASSERT_NE(box, nullptr);
        // The same rule for the checkpoint box: its value counts in a development build, and
        // DebugCheckpoint gives 0 otherwise.
        box->SetValue("2");
        EXPECT_EQ(career->DebugCheckpoint(), development ? 2 : 0) << development;
        GUIManager::GoBacK();
        Run(1.f);
    }
}

TEST_F(OperationsMirror, ADownloadedDatabaseTurnsDebugToastsOnOnlyInADevelopmentBuild) {
    std::vector<std::string> toasts;
    for (const bool development : {false, true}) {
        TarvikDebug::DevelopmentBuild = development;
        TarvikDebug::CurrentMode = DebugMODE::NoDebug;
        // The database calls this hook to ask for debug mode; the test calls it by hand, after the
        // mode has been set to NoDebug, so only the hook can turn toasts on.
        ASSERT_TRUE(CommonDB::Game.SwitchDebugOn);
        CommonDB::Game.SwitchDebugOn();
        // Cleared after the switch, because on the second pass the hook from the first is still
        // set and could have caught a toast. Only the log line below may count.
        toasts.clear();
        TarvikPlugin::ToastHook = [&](const std::string& t) { toasts.push_back(t); };
        TarvikDebug::Log("sync done");
        EXPECT_EQ(toasts.size(), development ? 1u : 0u) << development;
    }
}

TEST_F(OperationsMirror, TheProfilePageShowsANewNameAsSoonAsItIsChanged) {
    GUIManager::GoToSection(SECTION::Profile, "Profile");
    Run(1.f);
    auto* page = GUIManager::Section<WidgetSetting>();
    ASSERT_TRUE(Active(page));
    auto* shown = engine::FindWidget<engine::Label>(page->gameObject(), "lblName");
    ASSERT_NE(shown, nullptr);
    // The dialog opens over the profile page, and the label found earlier is read again afterwards
    // without reopening the page. The new name must therefore reach a screen that is already open.
    auto* dialog = Open<WidgetChangeName>(POPUP::ChangeName, "");
    ASSERT_NE(dialog, nullptr);
    auto* box = engine::FindWidget<engine::TextInput>(dialog->gameObject(), "txtName");
    ASSERT_NE(box, nullptr);
    box->SetValue("Ava Hawk");
    dialog->btnOK_Clicked();
    Run(1.f);
    EXPECT_EQ(c->name, "Ava Hawk");
    // The career keeps the name as typed, while the label holds it after LangFix, so the two are
    // compared with different texts.
    EXPECT_EQ(shown->Text(), GUIManager::LangFix("Ava Hawk"));
}

TEST_F(OperationsMirror, SettingsAreStoredWhicheverWayTheScreenIsLeft) {
    struct Case {
        const char* name;
        bool viaBack;
    };
    for (const Case& k : {Case{"back", true}, Case{"another section", false}}) {
        SCOPED_TRACE(k.name);
        // Written before each pass: the first pass leaves 1 behind, which would hide a second pass
        // that stored nothing. From 0, one toggle must give 1.
        TarvikAnalytics::SetTag("InvertAxis", 0);
        GUIManager::GoToSection(SECTION::Profile, "Setting");
        Run(1.f);
        auto* page = GUIManager::Section<WidgetSetting>();
        ASSERT_TRUE(Active(page));
        page->ToggleInvert();
        if (k.viaBack) GUIManager::GoBacK();
        else GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
        EXPECT_FALSE(Active(page));
        EXPECT_EQ(TarvikAnalytics::GetTagInt("InvertAxis", 0), 1);
    }
}

}  // namespace
