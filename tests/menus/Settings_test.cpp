// The settings a desktop player expects: the volume sliders drive the mixer,
// window mode and resolution are stored, and the key panel rebinds a key by
// the next key pressed, leaving Escape to cancel and then to close the panel.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "core/KeyBindings.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/Slider.h"
#include "menus/DesktopSettings.h"
#include "menus/WidgetSetting.h"

namespace {

// Each test starts with the settings page already open and its widget in w, so it can call the
// widget directly. The mixer's volumes are static and would outlive a test, so they are reset both
// before the page opens and after the test ends.
class Settings : public menutest::HangarSpendingTest {
protected:
    void SetUp() override {
        HangarSpendingTest::SetUp();
        engine::AudioMixer::Reset();
        GUIManager::GoToSection(SECTION::Profile, "Setting");
        // The section change needs some frames to finish; the widget is looked up and required to
        // be active only after them.
        Run(1.f);
        w = GUIManager::Section<WidgetSetting>();
        ASSERT_TRUE(Active(w));
    }
    void TearDown() override {
        engine::AudioMixer::Reset();
        HangarSpendingTest::TearDown();
    }
    // Press and release each get a frame of their own, so the menu sees the key go down before it
    // comes up again. Both have been handled when this returns.
    void Key(const char* name) {
        input.InjectKey(name, true);
        Frame();
        input.InjectKey(name, false);
        Frame();
    }
    WidgetSetting* w = nullptr;
};

TEST_F(Settings, VolumeSlidersSetTheMixerAndAreKept) {
    auto* music = engine::FindWidget<engine::Slider>(w->gameObject(), "sldMusicVolume");
    auto* effects = engine::FindWidget<engine::Slider>(w->gameObject(), "sldEffectsVolume");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(effects, nullptr);
    music->SetValue(0.25f);
    effects->SetValue(0.5f);
    EXPECT_FLOAT_EQ(engine::AudioMixer::Volume(engine::AudioBus::Music), 0.25f);
    EXPECT_FLOAT_EQ(engine::AudioMixer::Volume(engine::AudioBus::Effects), 0.5f);
    // The interface bus has no slider here: it follows the effects slider, scaled by this factor.
    // With the default, 0.5 * 0.5 gives 0.25.
    const float gui = GameManager::Me ? GameManager::Me->GUIVolume : 0.5f;  // the database's, else its default
    EXPECT_FLOAT_EQ(engine::AudioMixer::Volume(engine::AudioBus::Interface), 0.5f * gui);
    // The fallback of 1 differs from the expected 0.25, so a tag that was never stored fails the
    // check.
    EXPECT_FLOAT_EQ(TarvikAnalytics::GetTagFloat("MusicVolume", 1), 0.25f);
    w->ToggleMusic();  // music off silences its bus, its volume stays for later
    EXPECT_FLOAT_EQ(engine::AudioMixer::Volume(engine::AudioBus::Music), 0.f);
    w->ToggleMusic();
    EXPECT_FLOAT_EQ(engine::AudioMixer::Volume(engine::AudioBus::Music), 0.25f);
}

TEST_F(Settings, WindowModeAndResolutionCycleAndAreStored) {
    EXPECT_FALSE(DesktopSettings::Fullscreen());
    w->ToggleWindowMode();
    EXPECT_TRUE(DesktopSettings::Fullscreen());
    EXPECT_EQ(TarvikAnalytics::GetTagInt("Fullscreen", 0), 1);
    const int first = DesktopSettings::Resolution();
    // The levels run from 1 to 3 and index the array directly, so slot 0 stays unused.
    int seen[4] = {};
    for (int i = 0; i < 3; ++i) {
        w->CycleResolution();
        seen[DesktopSettings::Resolution()]++;
    }
    // Three steps through three levels must end where they began, with each level met once. A
    // total of 3 over slots 1 to 3 also shows that no step landed on 0.
    EXPECT_EQ(DesktopSettings::Resolution(), first);
    EXPECT_EQ(seen[1] + seen[2] + seen[3], 3);
    EXPECT_TRUE(seen[1] == 1 && seen[2] == 1 && seen[3] == 1);
    store.SetInt("Resolution", 9);  // out of range reads as the middle level
    EXPECT_EQ(DesktopSettings::Resolution(), 2);
}

TEST_F(Settings, TheNextKeyPressedRebindsAndTheEngineFollows) {
    w->OpenKeys(true);
    Frame();
    const int missile = 7;  // the rows follow the actions' order
    ASSERT_STREQ(KeyBindings::Actions()[missile].Name, "Missile");
    w->RebindKey(missile);
    EXPECT_TRUE(w->CapturesKeys());
    Frame();
    Key("m");
    EXPECT_FALSE(w->CapturesKeys());
    EXPECT_EQ(KeyBindings::KeyFor("Missile"), "m");
    // Only the keyboard key is replaced; the pad button bound to the same action stays behind it
    // in the list.
    EXPECT_EQ(input.BoundKeys("Missile"), (std::vector<std::string>{"m", "pad:x"}));
}

TEST_F(Settings, EscapeCancelsTheWaitThenClosesThePanelAndOnlyThenLeaves) {
    w->OpenKeys(true);
    w->RebindKey(0);
    Frame();
    Key("escape");
    EXPECT_FALSE(w->CapturesKeys());
    // Row 0 is PitchUp, and the cancelled wait must leave its key as it was.
    EXPECT_EQ(KeyBindings::KeyFor("PitchUp"), "w");
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Profile);
    engine::GameObject* keys = w->gameObject()->FindDeep("objKeys");
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->ActiveSelf());
    // The first Escape was used up by the wait, so the panel was still open; this one closes the
    // panel and the section stays.
    Key("escape");
    EXPECT_FALSE(keys->ActiveSelf());
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Profile);
    Key("escape");
    Run(0.5f);
    EXPECT_NE(GUIManager::CurrentSection(), SECTION::Profile);
}

TEST_F(Settings, AReservedKeyKeepsWaitingAndChangesNothing) {
    w->OpenKeys(true);
    w->RebindKey(6);  // Fire
    Frame();
    Key("tab");
    EXPECT_TRUE(w->CapturesKeys());
    EXPECT_EQ(KeyBindings::KeyFor("Fire"), "j");
    // The wait begun by the single RebindKey call is still running after the refused tab, so the
    // next allowed key completes it.
    Key("h");
    EXPECT_EQ(KeyBindings::KeyFor("Fire"), "h");
}

}  // namespace
