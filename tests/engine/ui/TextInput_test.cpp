// Text fields: focus by press, typing from the platform's text input,
// Backspace over multi-byte UTF-8, length limit, submit.
#include <gtest/gtest.h>

#include <algorithm>

#include "UIFixture.h"
#include "engine/platform/InputState.h"
#include "engine/render/Overlay2D.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Utf8.h"

using namespace engine;

namespace {
class TextInputTest : public uitest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        root->Bind(nullptr, &input);
        field = Widget::Create<TextInput>("inpName", root->transform());
        field->size = {300, 40};
    }
    // One frame: the queued text and keys become this frame's input.
    void Frame() {
        input.BeginFrame(t += 0.02);
        root->Update();
    }
    void Type(std::string_view s) {
        input.InjectText(s);
        Frame();
    }
    void Key(const char* name) {
        input.InjectKey(name, true);
        Frame();
        input.InjectKey(name, false);
        Frame();
    }
    Input input;
    TextInput* field = nullptr;
    double t = 0;
};

TEST_F(TextInputTest, TypingNeedsFocusAndPressingElsewhereDropsIt) {
    Type("abc");
    EXPECT_EQ(field->Value(), "");
    Tap({0, 0});
    EXPECT_TRUE(field->HasFocus());
    Type("ab");
    Type("c");
    EXPECT_EQ(field->Value(), "abc");
    Tap({500, 300});
    EXPECT_FALSE(field->HasFocus());
    Type("d");
    EXPECT_EQ(field->Value(), "abc");
}

TEST_F(TextInputTest, BackspaceRemovesWholeCodePoints) {
    root->SetFocus(field);
    Type("خلبان");  // two bytes per letter
    Type("✈");      // three bytes
    Type("😀");     // four bytes
    EXPECT_EQ(utf8::Length(field->Value()), 7u);
    Key("backspace");
    EXPECT_EQ(field->Value(), "خلبان✈");
    Key("backspace");
    EXPECT_EQ(field->Value(), "خلبان");
    Key("backspace");
    EXPECT_EQ(field->Value(), "خلبا");
    for (int i = 0; i < 6; ++i) Key("backspace");  // more than there is
    EXPECT_EQ(field->Value(), "");
}

TEST_F(TextInputTest, FastAndHeldBackspacesEachDeleteOne) {
    root->SetFocus(field);
    Type("abcdefgh");
    // Three taps between two frames delete three letters.
    for (int i = 0; i < 3; ++i) {
        input.InjectKey("backspace", true);
        input.InjectKey("backspace", false);
    }
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(field->Value(), "abcde");
    // Held: the press deletes one, then every auto-repeat one more.
    input.InjectKey("backspace", true);
    Frame();
    input.InjectKeyRepeat("backspace");
    input.InjectKeyRepeat("backspace");
    Frame();
    input.InjectKeyRepeat("backspace");
    Frame();
    EXPECT_EQ(field->Value(), "a");
    input.InjectKeyRepeat("backspace");
    input.InjectKeyRepeat("backspace");
    Frame();
    input.InjectKey("backspace", false);
    Frame();
    EXPECT_EQ(field->Value(), "");
}

TEST_F(TextInputTest, KeysAndLettersOfOneFrameApplyInTheOrderTyped) {
    struct Case {
        const char* name;
        bool backspaceFirst;
        const char* expected;
    };
    for (const Case& k :
         {Case{"backspace then a letter", true, "abX"}, Case{"a letter then backspace", false, "abc"}}) {
        SCOPED_TRACE(k.name);
        field->SetValue("abc");
        root->SetFocus(field);
        auto backspace = [&] {
            input.InjectKey("backspace", true);
            input.InjectKey("backspace", false);
        };
        if (k.backspaceFirst) backspace();
        input.InjectText("X");
        if (!k.backspaceFirst) backspace();
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(field->Value(), k.expected);
    }
}

TEST_F(TextInputTest, LengthLimitCountsCodePointsAndControlCharsAreIgnored) {
    field->maxLength = 4;
    root->SetFocus(field);
    Type("سلام دنیا");
    EXPECT_EQ(field->Value(), "سلام");
    field->SetValue("");
    Type("a\tb\x7f" "c");
    EXPECT_EQ(field->Value(), "abc");
}

TEST_F(TextInputTest, ReturnSubmitsOnceAndDropsFocus) {
    std::vector<std::string> submitted;
    field->onSubmit = [&](const std::string& v) { submitted.push_back(v); };
    root->SetFocus(field);
    Type("Ace");
    Key("return");
    EXPECT_EQ(submitted, (std::vector<std::string>{"Ace"}));
    EXPECT_FALSE(field->HasFocus());
}

TEST_F(TextInputTest, DisplayTransformShowsWithoutChangingTheValue) {
    field->displayTransform = [](const std::string& v) { return "<" + v + ">"; };
    field->SetValue("abc");
    root->Layout();
    EXPECT_EQ(field->Text(), "<abc>");
    EXPECT_EQ(field->Value(), "abc");
    field->placeholder = "name";
    field->SetValue("");
    root->Layout();
    EXPECT_EQ(field->Text(), "name");
}

TEST(Utf8Test, DecodeEncodeAndMalformedInput) {
    std::string s = "a\xD8\xB3\xE2\x9C\x88\xF0\x9F\x98\x80";
    auto cps = utf8::Decode(s);
    EXPECT_EQ(cps, (std::vector<char32_t>{U'a', 0x0633, 0x2708, 0x1F600}));
    EXPECT_EQ(utf8::Encode(cps), s);
    // A cut-off sequence and a stray continuation byte each read as U+FFFD.
    EXPECT_EQ(utf8::Decode("\xD8"), (std::vector<char32_t>{0xFFFD}));
    EXPECT_EQ(utf8::Decode("\x80x"), (std::vector<char32_t>{0xFFFD, U'x'}));
    EXPECT_EQ(utf8::Prefix("سلام", 2), "سل");
    std::string broken = "ab\x80";
    EXPECT_TRUE(utf8::PopBack(broken));
    EXPECT_EQ(broken, "ab");
}
}  // namespace

namespace {
TEST_F(TextInputTest, LongTextShowsItsEndInsideTheField) {
    field->size = {120, 40};
    field->SetValue("abcdefghijklmnopqrstuvwxyz");
    root->Layout();
    EXPECT_LE(field->Layout().width, 120.f);
    EXPECT_EQ(field->Text().back(), 'z');  // the end being typed stays visible
    EXPECT_EQ(field->Value(), "abcdefghijklmnopqrstuvwxyz");
}
}  // namespace

namespace {
// A field taller than its text keeps the line in the middle of the box: the drawn
// capital stands as far from the top as from the bottom, however tall the box and
// whether it shows the typed text or the placeholder.
TEST_F(TextInputTest, TextSitsInTheMiddleOfTheFieldsHeight) {
    struct Case {
        float height;
        int fontSize;
        const char* value;
    };
    const Case cases[] = {{40, 24, "H"}, {64, 28, "H"}, {120, 28, "H"}, {64, 28, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " value '" << c.value << "'");
        field->size = {300, c.height};
        field->SetFontSize(c.fontSize);
        field->placeholder = "H";
        field->SetValue(c.value);
        field->MarkChanged();
        root->Layout();
        Overlay2D out;
        root->Draw(out);
        const auto& v = out.Vertices();
        ASSERT_GE(v.size(), 6u);
        float low = 1e9f, high = -1e9f;
        for (std::size_t i = 0; i < 6; ++i) {
            const float y = root->ScreenToUI(v[i].position).y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        // The field is centred on the root's origin; a capital's middle sits a little above the
        // middle of the ascender-to-descender span, hence the tolerance.
        EXPECT_NEAR((low + high) * 0.5f, 0.f, 0.1f * float(c.fontSize));
    }
}
}  // namespace
