#pragma once
// Shared set-up for the localization tests: a clean GameDic, an in-memory
// store as the kernel's storage, a known cipher phrase and a log recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/GameDic.h"
#include "database/Localizable.h"
#include "engine/app/Services.h"
#include "engine/base/Log.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/text/RtlShaper.h"
#include "core/Cipher.h"

class LocFixture : public ::testing::Test {
protected:
    engine::MemoryStorage store;
    // Grows until a test clears it, so a test that checks one step clears it just before that
    // step.
    std::vector<std::string> logLines;
    int listener = 0;

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // The callback holds a pointer to this fixture, so TearDown must remove it before the
        // object goes away. The line arrives as a view and is stored as a copy.
        listener = engine::Log::AddListener([this](engine::LogLevel, std::string_view line) { logLines.emplace_back(line); });
        // The kernel gets a plain pointer to a member and does not own it, hence the null in
        // TearDown.
        engine::Kernel().storage = &store;
        // Encrypting in a test and decrypting in Init must happen under the same phrase.
        Cipher::SetPassPhrase("loc-test-phrase");
        // GameDic is static, so it is reset both before and after a test to keep a selected
        // language from leaking either way.
        GameDic::Reset();
        engine::RtlShaper::ResetCounters();
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener);
        engine::Kernel().storage = nullptr;
        GameDic::Reset();
    }
    // Matches part of any recorded line, so callers need not know the full message.
    bool Logged(std::string_view part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // A five-line dictionary with one entry per table.
    static std::string Dictionary(const std::string& tag) {
        // The tag closes each value, which lets a test read the origin from the last letter. It
        // goes into the JSON unescaped, so it must hold no quote or backslash. The final line feed
        // matters to code that splits on line ends.
        return "[{\"Name\":\"%title%\",\"Value\":\"St " + tag + "\"}]\n" +
               "[{\"Name\":\"%sys_ok%\",\"Value\":\"Dy " + tag + "\"}]\n" +
               "[{\"Name\":\"Swift\",\"Value\":\"Db " + tag + "\"}]\n" +
               "[{\"Name\":\"%tut_1%\",\"Value\":\"Tut " + tag + "\"}]\n" +
               "[{\"Name\":\"%m1_d1%\",\"Value\":\"Car " + tag + "\"}]\n";
    }
};

// An interface made of plain records, to watch what GameLang rewrites.
struct FakeLabel : ILocalizedLabel {
    std::string font, scene, text;
    LabelAlign align = LabelAlign::Left;
    // Counts writes, so a label set to an empty or equal text can be told from one left alone.
    int sets = 0;
    // Members are initialized in their declared order, so text copies the scene field after that
    // is filled. Declaring text before scene would break this.
    FakeLabel(std::string f, std::string s) : font(std::move(f)), scene(std::move(s)), text(scene) {}
    std::string FontName() const override { return font; }
    void SetFontName(const std::string& f) override { font = f; }
    std::string SceneText() const override { return scene; }
    // The scene text stays as it was, so a second rewrite starts again from the key and not from
    // the shown text.
    void SetText(const std::string& t) override { text = t, ++sets; }
    void SetAlignment(LabelAlign a) override { align = a; }
};
// Keeps no original name: a second rewrite sees the name the first one put in.
struct FakeSprite : ILocalizedSprite {
    std::string name;
    explicit FakeSprite(std::string n) : name(std::move(n)) {}
    std::string SpriteName() const override { return name; }
    void SetSpriteName(const std::string& n) override { name = n; }
};
struct FakeButton : ILocalizedButton {
    // Indexed by the number of the enum value, so each state used must lie below
    // ButtonSpriteCount.
    std::string sprites[ButtonSpriteCount];
    std::string StateSprite(ButtonSprite s) const override { return sprites[int(s)]; }
    void SetStateSprite(ButtonSprite s, const std::string& n) override { sprites[int(s)] = n; }
};
struct FakeScene : ILocalizableScene {
    std::vector<FakeLabel> labels;
    std::vector<FakeSprite> sprites;
    std::vector<FakeButton> buttons;
    std::vector<std::pair<std::string, bool>> activations;
    void ForEachLabel(const std::function<void(ILocalizedLabel&)>& f) override {
        // Passes the stored record itself. The callback must not add or remove labels, as that
        // would upset the running loop.
        for (auto& l : labels) f(l);
    }
    void ForEachSprite(const std::function<void(ILocalizedSprite&)>& f) override {
        for (auto& s : sprites) f(s);
    }
    void ForEachButton(const std::function<void(ILocalizedButton&)>& f) override {
        for (auto& b : buttons) f(b);
    }
    // Notes the requests in the order they come and reports success for any name.
    bool SetObjectActive(const std::string& n, bool a) override {
        activations.emplace_back(n, a);
        return true;
    }
};
