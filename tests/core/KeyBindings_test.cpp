// The rebindable keys: what is stored, what the engine's input then answers
// to, swaps between actions, refused keys and the extras that stay.
#include <gtest/gtest.h>

#include "core/KeyBindings.h"
#include "engine/platform/InputState.h"
#include "services/TarvikAnalytics.h"

namespace {

// Each test gets its own fixture object, so key state and the clock t start fresh. Stored bindings
// live in static TarvikAnalytics state, which is why it is reset both before and after each test.
class Bindings : public ::testing::Test {
protected:
    void SetUp() override {
        TarvikAnalytics::Reset();
        // Encrypt and Decrypt pass text through unchanged, so a stored tag can be compared
        // directly with plain text such as "m".
        TarvikAnalytics::Encrypt = [](const std::string& s) -> std::optional<std::string> { return s; };
        TarvikAnalytics::Decrypt = [](const std::string& s) -> std::optional<std::string> { return s; };
    }
    void TearDown() override { TarvikAnalytics::Reset(); }
    // Holds a key for one frame and reads a button.
    bool Drives(const std::string& key, const char* button) {
        // The button is read while the key is down. The second frame delivers the release, so the
        // next call starts with the key up.
        input.InjectKey(key, true);
        input.BeginFrame(t += 0.02);
        const bool on = input.GetButton(button);
        input.InjectKey(key, false);
        input.BeginFrame(t += 0.02);
        return on;
    }
    // Holds a key for a few frames and reads an axis.
    float Axis(const std::string& key, const char* axis) {
        input.InjectKey(key, true);
        // Twenty frames of 0.02 give 0.4 s of holding before the axis is read, and forty more
        // after the release give it 0.8 s to settle before another key is tried.
        for (int i = 0; i < 20; ++i) input.BeginFrame(t += 0.02);
        const float v = input.GetAxis(axis);
        input.InjectKey(key, false);
        for (int i = 0; i < 40; ++i) input.BeginFrame(t += 0.02);
        return v;
    }
    engine::Input input;
    double t = 0;
};

TEST_F(Bindings, DefaultsDriveTheSameButtonsAsBefore) {
    KeyBindings::Apply(input);
    struct Case {
        const char* key;
        const char* button;
    } cases[] = {{"j", "Fire"},       {"left ctrl", "Fire"},        {"k", "Missile"},    {"l", "Salvo"}, {"f", "Flare"},
                 {"g", "Support"},    {"left shift", "Accelerate"}, {"e", "Accelerate"}, {"q", "Brake"}, {"z", "Brake"},
                 {"pad:x", "Missile"}};
    for (const Case& c : cases) EXPECT_TRUE(Drives(c.key, c.button)) << c.key;
    EXPECT_GT(Axis("w", "Vertical"), 0.5f);
    EXPECT_LT(Axis("left", "Horizontal"), -0.5f);
}

TEST_F(Bindings, ARebindIsStoredAndTheOldKeyLetsGo) {
    ASSERT_TRUE(KeyBindings::Set("Missile", "M"));
    // Set was given "M" but the lower-case form is what is kept and read back.
    EXPECT_EQ(KeyBindings::KeyFor("Missile"), "m");
    EXPECT_EQ(TarvikAnalytics::GetTagString("KeyMissile", ""), "m");
    KeyBindings::Apply(input);
    EXPECT_TRUE(Drives("m", "Missile"));
    EXPECT_FALSE(Drives("k", "Missile"));
    EXPECT_TRUE(Drives("pad:x", "Missile"));  // the controller keeps its button
}

TEST_F(Bindings, TakingAnotherActionsKeySwapsTheTwo) {
    // Before this call Fire has j and PitchDown has s. PitchDown takes j, and Fire receives s in
    // exchange, so neither action is left without a key.
    ASSERT_TRUE(KeyBindings::Set("PitchDown", "j"));
    EXPECT_EQ(KeyBindings::KeyFor("PitchDown"), "j");
    EXPECT_EQ(KeyBindings::KeyFor("Fire"), "s");
    KeyBindings::Apply(input);
    EXPECT_TRUE(Drives("s", "Fire"));
    EXPECT_FALSE(Drives("j", "Fire"));
    EXPECT_LT(Axis("j", "Vertical"), -0.5f);
    EXPECT_LT(Axis("down", "Vertical"), -0.5f);  // the arrow stays
}

TEST_F(Bindings, AnExtraKeyGivenToAnotherActionLeavesItsOwner) {
    // Left ctrl is an extra key of Fire, not its main one, so Missile takes it without a swap.
    // Fire's other extra, right ctrl, still works.
    ASSERT_TRUE(KeyBindings::Set("Missile", "left ctrl"));
    KeyBindings::Apply(input);
    EXPECT_TRUE(Drives("left ctrl", "Missile"));
    EXPECT_FALSE(Drives("left ctrl", "Fire"));
    EXPECT_TRUE(Drives("right ctrl", "Fire"));
}

TEST_F(Bindings, MenuViewAndDeviceKeysAreRefused) {
    for (const char* key : {"escape", "return", "keypad enter", "space", "tab", "c", "v", "mouse left", "pad:a", ""}) {
        EXPECT_TRUE(KeyBindings::Reserved(key)) << key;
        EXPECT_FALSE(KeyBindings::Set("Fire", key)) << key;
        // A refused Set must leave the earlier binding in force, so Fire still answers j after
        // every round.
        EXPECT_EQ(KeyBindings::KeyFor("Fire"), "j") << key;
    }
    EXPECT_FALSE(KeyBindings::Set("NoSuchAction", "m"));
    EXPECT_EQ(KeyBindings::KeyFor("NoSuchAction"), "");
}

TEST_F(Bindings, ABadStoredKeyFallsBackAndResetRestoresEveryDefault) {
    // Writing the tag directly bypasses the check in Set, so KeyFor has to reject a reserved key
    // when it reads it.
    TarvikAnalytics::SetTag("KeyFire", std::string("escape"));
    EXPECT_EQ(KeyBindings::KeyFor("Fire"), "j");
    KeyBindings::Set("Brake", "x");
    KeyBindings::Set("RollLeft", "h");
    KeyBindings::ResetAll();
    for (const KeyAction& a : KeyBindings::Actions()) EXPECT_EQ(KeyBindings::KeyFor(a.Name), a.DefaultKey) << a.Name;
}

}  // namespace
