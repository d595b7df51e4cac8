// Label layout: line breaking in both directions, alignment, U+FEFF dropped,
// Arabic presentation forms found in the Persian font, the layout cache.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

using namespace engine;

namespace {
// Every character 10 units wide, spaces too: line widths are easy to read.
float Mono(char32_t) { return 10.f; }

std::vector<std::string> Lines(const TextLayoutResult& r) {
    std::vector<std::string> out;
    for (const TextLine& l : r.lines) {
        std::vector<char32_t> cps(r.chars.begin() + std::ptrdiff_t(l.first),
                                  r.chars.begin() + std::ptrdiff_t(l.first + l.count));
        out.push_back(utf8::Encode(cps));
    }
    return out;
}

TEST(TextLayoutTest, BreaksLeftToRightTextAtSpacesAndLongWords) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 0, {"one two three"}},
        {"one two three", 75, {"one two", "three"}},
        {"one two three", 50, {"one", "two", "three"}},
        {"one two three", 40, {"one", "two", "thre", "e"}},
        {"abcdefgh", 30, {"abc", "def", "gh"}},  // a word wider than the line is cut
        {"a\nb c", 100, {"a", "b c"}},
        {"a\n\nb", 0, {"a", "", "b"}},
        {"", 0, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(LayoutText(c.text, c.width, WrapDirection::LeftToRight, Mono)), c.lines) << c.text;
}

TEST(TextLayoutTest, RightToLeftDisplayTextFillsLinesFromItsEnd) {
    // Display order "CCC BBB AAA" is read AAA, BBB, CCC: the first line shown
    // holds the words read first, each line still in display order.
    auto r = LayoutText("CCC BBB AAA", 75, WrapDirection::RightToLeft, Mono);
    EXPECT_EQ(Lines(r), (std::vector<std::string>{"BBB AAA", "CCC"}));
    // Auto picks the direction from the characters: presentation forms are right to left.
    std::string fa = "\uFEE5\uFE8E\uFE92 \uFEE1\uFEFC";  // two words, display order
    auto a = LayoutText(fa, 35, WrapDirection::Auto, Mono);
    EXPECT_EQ(Lines(a), (std::vector<std::string>{"\uFEE1\uFEFC", "\uFEE5\uFE8E\uFE92"}));
    EXPECT_EQ(Lines(LayoutText("ab cd", 25, WrapDirection::Auto, Mono)), (std::vector<std::string>{"ab", "cd"}));
}

TEST(TextLayoutTest, ZeroWidthFillersAreDropped) {
    // The shaper leaves U+FEFF after a lam-alef ligature; joiners and marks go too.
    auto r = LayoutText("\uFEFB\uFEFF\uFEB3\u200C\u200F\r", 0, WrapDirection::Auto, Mono);
    EXPECT_EQ(r.chars, (std::vector<char32_t>{0xFEFB, 0xFEB3}));
    EXPECT_FLOAT_EQ(r.width, 20.f);
}

class LabelTest : public uitest::UIFixture {};

TEST_F(LabelTest, PersianPresentationFormsComeFromThePersianFont) {
    Font* fa = FontLibrary::Get().GetFont("Persian", 32);
    ASSERT_NE(fa->Primary(), nullptr) << "Noto Naskh Arabic (fonts-noto-core) must be installed";
    // "سلام خلبان 123" as the shaper gives it: display order, presentation forms B.
    std::string shaped = "123 \uFEE5\uFE8E\uFE92\uFEE0\uFEA7 \uFEE1\uFEFC\uFEFF\uFEB3";
    for (char32_t cp : utf8::Decode(shaped)) {
        if (cp == U' ' || cp == 0xFEFF) continue;
        FontFace* face = fa->FaceFor(cp);
        EXPECT_TRUE(face->HasChar(cp)) << std::hex << unsigned(cp);
        if (cp >= 0xFB50) {
            EXPECT_EQ(face->Family(), "Noto Naskh Arabic") << std::hex << unsigned(cp);
        }
        EXPECT_TRUE(face->GlyphFor(cp).rendered) << std::hex << unsigned(cp);
    }
    // Persian forms of Forms-A (keheh, gaf, Farsi yeh) are covered too.
    for (char32_t cp : {0xFB90, 0xFB8E, 0xFB94, 0xFBFC, 0xFBFE}) EXPECT_TRUE(fa->FaceFor(cp)->HasChar(cp)) << std::hex << unsigned(cp);
    // Latin text in the main font.
    Font* main = FontLibrary::Get().GetFont("Main", 24);
    EXPECT_EQ(main->FaceFor(U'A')->Family(), "DejaVu Sans");
    // An unknown game font name falls back to the default (logged).
    EXPECT_EQ(FontLibrary::Get().GetFont("NoSuchFont", 24)->name, FontLibrary::Get().DefaultName());
    EXPECT_TRUE(Reported({"NoSuchFont"}));
}

TEST_F(LabelTest, LaysOutOnlyWhenSomethingThatMattersChanges) {
    auto* l = Widget::Create<Label>("lblGold", root->transform());
    l->SetText("1,250");
    Overlay2D out;
    root->Draw(out);
    root->Draw(out);
    root->Draw(out);
    EXPECT_EQ(l->LayoutCount(), 1u);
    l->SetText("1,250");  // the same text, set every frame by a counter
    l->color = Color(1, 0, 0, 1);
    l->SetPosition({30, 40});
    root->Draw(out);
    EXPECT_EQ(l->LayoutCount(), 1u);
    l->SetText("1,300");
    root->Draw(out);
    EXPECT_EQ(l->LayoutCount(), 2u);
    l->SetFontSize(30);
    root->Draw(out);
    EXPECT_EQ(l->LayoutCount(), 3u);
    l->SetMaxWidth(10);
    root->Draw(out);
    EXPECT_EQ(l->LayoutCount(), 4u);
}

TEST_F(LabelTest, AlignmentAndSizeFollowTheText) {
    auto* l = Widget::Create<Label>("lbl", root->transform());
    l->SetFont("Main");
    l->SetFontSize(20);
    l->SetText("WWWW\nW");
    l->SetMaxWidth(300);
    auto glyphLeft = [&](std::size_t lineIndex) {
        Overlay2D out;
        l->MarkChanged();
        root->Draw(out);
        // The quads of the second line come after the first line's four.
        const auto& v = out.Vertices();
        std::size_t quad = lineIndex == 0 ? 0 : 4;
        return root->ScreenToUI(v[quad * 6].position).x;
    };
    root->Layout();
    EXPECT_FLOAT_EQ(l->size.x, 300.f);
    EXPECT_EQ(l->LineCount(), 2u);
    l->SetAlignment(TextAlign::Left);
    float leftA = glyphLeft(0), leftB = glyphLeft(1);
    EXPECT_NEAR(leftA, leftB, 1.f);
    EXPECT_NEAR(leftA, -150.f, 3.f);
    l->SetAlignment(TextAlign::Right);
    float rightB = glyphLeft(1);
    float w = l->Layout().lines[1].width;
    EXPECT_NEAR(rightB, 150.f - w, 3.f);
    l->SetAlignment(TextAlign::Center);
    EXPECT_NEAR(glyphLeft(1), -w / 2, 3.f);
    // Without a width the label is as wide as its widest line.
    l->SetMaxWidth(0);
    root->Layout();
    EXPECT_NEAR(l->size.x, l->Layout().width, 1.f);
}

TEST_F(LabelTest, OutlineDrawsBehindTheTextAndFeffDrawsNothing) {
    auto* l = Widget::Create<Label>("lbl", root->transform());
    l->SetFont("Persian");
    l->SetText("\uFEFB\uFEFF");  // lam-alef and its filler: one glyph
    Overlay2D plain;
    root->Draw(plain);
    EXPECT_EQ(plain.TriangleCount(), 2u);
    l->SetOutlineColor(Color(0, 0, 0, 1));
    Overlay2D outlined;
    root->Draw(outlined);
    EXPECT_EQ(outlined.TriangleCount(), 18u);  // eight outline copies, then the glyph
    EXPECT_EQ(outlined.Vertices().front().color, Color(0, 0, 0, 1));
    EXPECT_EQ(outlined.Vertices().back().color, Color(1, 1, 1, 1));
}

TEST_F(LabelTest, GlyphAtlasGrowsAndLabelsFollow) {
    auto* l = Widget::Create<Label>("lbl", root->transform());
    l->SetFontSize(60);
    std::string many;
    for (char32_t c = 0x21; c < 0x17F; ++c) utf8::Append(many, c);
    l->SetText(many);
    Overlay2D out;
    root->Draw(out);
    FontFace* face = l->GetFontObject()->Primary();
    EXPECT_GT(face->Atlas()->height, 480);  // started at 8 lines of glyphs, now taller
    // Every uv lies inside the (grown) atlas.
    root->Draw(out);
    for (const OverlayVertex& v : out.Vertices()) {
        EXPECT_GE(v.uv.y, 0.f);
        EXPECT_LE(v.uv.y, 1.f);
    }
}
}  // namespace

namespace {
TEST_F(LabelTest, GlyphsAreBakedAtTheirSizeOnScreen) {
    auto* l = Widget::Create<Label>("lbl", root->transform());
    l->SetFontSize(20);
    l->SetText("Hangar");
    root->Layout();
    Vec2 small = l->size;
    EXPECT_EQ(l->GetFontObject()->pixelSize, 20);
    root->SetScreenSize(2560, 1440);  // twice the pixels per unit
    root->Layout();
    EXPECT_EQ(l->GetFontObject()->pixelSize, 40);
    // The label keeps its size in interface units (hinting moves it a little).
    EXPECT_NEAR(l->size.x, small.x, small.x * 0.08f);
    EXPECT_NEAR(l->size.y, small.y, 2.f);
}
}  // namespace

namespace {
TEST(TextLayoutKerningTest, PairKerningShortensTheFirstOfThePair) {
    auto kern = [](char32_t a, char32_t b) { return a == U'A' && b == U'V' ? -3.f : 0.f; };
    auto r = LayoutText("AVA\nVA", 0, WrapDirection::LeftToRight, Mono, kern);
    EXPECT_EQ(r.advances, (std::vector<float>{7.f, 10.f, 10.f, 0.f, 10.f, 10.f}));
    EXPECT_FLOAT_EQ(r.lines[0].width, 27.f);
}

TEST_F(LabelTest, LatinLabelsUseTheFontsKerning) {
    auto* l = Widget::Create<Label>("lbl", root->transform());
    l->SetFontSize(32);
    l->SetText("AV");
    float kerned = l->Layout().width;
    FontFace* face = l->GetFontObject()->Primary();
    float plain = face->GlyphFor(U'A').advance + face->GlyphFor(U'V').advance;
    EXPECT_LT(kerned, plain);  // DejaVu Sans pulls A and V together
}
}  // namespace
