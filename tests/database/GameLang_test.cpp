/*
 * Checks how a dictionary text replaces the built-in texts, from raw lines through the encrypted
 * stored copy to the labels, sprites and buttons that show them. The fixture loads texts tagged B
 * before each test, so a later load tagged N shows table by table what was taken over. Most tests
 * work on a GameLang directly, while two go through the static GameDic look-ups, which the base
 * fixture resets. A stored copy has to be in the store under the language's own file name before
 * Init runs, because Init is what reads it.
 */
#include "LocFixture.h"
#include "engine/text/Utf32.h"

namespace {
class GameLangTest : public LocFixture {
protected:
    // Tests that check for untouched tables rely on SetUp having filled these with the B texts.
    GameLang lang;
    void SetUp() override {
        LocFixture::SetUp();
        lang.EnumLang = EnumLangs::en;
        ASSERT_TRUE(lang.LoadFromText(Dictionary("B")));
    }
    // Which tables hold the new ("N") content, as a string of five flags.
    std::string Replaced() const {
        // One key for each line of Dictionary, in DicLine order. The loop uses the same number for
        // the key and the table, so the two must stay in step.
        static const char* keys[] = {"%title%", "%sys_ok%", "Swift", "%tut_1%", "%m1_d1%"};
        std::string flags;
        for (int i = 0; i < DicLineCount; ++i) {
            const auto& index = lang.Index(static_cast<DicLine>(i));
            // An absent key counts as B as well, so N means that the table really holds the new
            // entry. The last character is read directly, so the values looked up here must not be
            // empty.
            auto it = index.find(keys[i]);
            flags += (it != index.end() && it->second.back() == 'N') ? 'N' : 'B';
        }
        return flags;
    }
};

// Returns only the pieces that end in a line feed and drops whatever follows the last one.
// Dictionary closes its fifth line with a line feed and so gives five pieces, while "a\nb" would
// give just "a".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) lines.push_back(text.substr(start, end - start)), start = end + 1;
    return lines;
}
}  // namespace

TEST_F(GameLangTest, BadDictionaryLinesKeepTheBuiltInTables) {
    const auto good = Lines(Dictionary("N"));
    auto join = [](std::vector<std::string> lines) {
        std::string out;
        // The separator goes in front of every line but the first, so a joined text has no closing
        // line feed. The trailing line feed case adds its own.
        for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
        return out;
    };
    struct Case {
        const char* what;
        std::string text;
        std::string replaced;
        bool problem;
    } cases[] = {
        {"five good lines", join(good), "NNNNN", false},
        {"trailing line feed", join(good) + "\n", "NNNNN", false},
        {"CR LF line ends", join({good[0] + "\r", good[1] + "\r", good[2] + "\r", good[3] + "\r", good[4] + "\r"}), "NNNNN",
         false},
        {"four lines: the career texts stay built-in", join({good[0], good[1], good[2], good[3]}), "NNNNB", true},
        {"three lines replace nothing", join({good[0], good[1], good[2]}), "BBBBB", true},
        {"empty text", "", "BBBBB", true},
        {"line 2 is not JSON", join({good[0], good[1], "[{\"Name\":", good[3], good[4]}), "NNBBB", true},
        {"an entry without Value", join({"[{\"Name\":\"%title%\"}]", good[1], good[2], good[3], good[4]}), "BBBBB", true},
        {"a Value that is a number", join({good[0], "[{\"Name\":\"%sys_ok%\",\"Value\":5}]", good[2], good[3], good[4]}),
         "NBBBB", true},
        {"a line that is an object", join({good[0], good[1], good[2], good[3], "{\"Name\":\"a\",\"Value\":\"b\"}"}),
         "NNNNB", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the B texts back, since the case before may have left a mix of old and new tables.
        ASSERT_TRUE(lang.LoadFromText(Dictionary("B")));
        // The SetUp and reload messages go away here, so a notice found below comes from this
        // case's load.
        logLines.clear();
        // False does not mean that nothing changed: the four-line case returns false although four
        // tables were replaced.
        EXPECT_EQ(lang.LoadFromText(c.text), !c.problem);
        EXPECT_EQ(Replaced(), c.replaced);
        EXPECT_EQ(Logged("Dic Init Problem! "), c.problem);
    }
}

TEST_F(GameLangTest, ReadsTheEncryptedLocalCopy) {
    auto cipher = Cipher::Encrypt(Dictionary("N"));
    ASSERT_TRUE(cipher);
    // The name must equal what DicFileName gives for English, or Init would take the copy for
    // missing.
    ASSERT_TRUE(store.WriteText("Dicen.txt", *cipher));
    lang.Init(&store, nullptr);
    EXPECT_TRUE(Logged("Loading Dictionary File..."));
    EXPECT_EQ(Replaced(), "NNNNN");
}

TEST_F(GameLangTest, MissingOrDamagedLocalCopyKeepsTheTables) {
    lang.Init(&store, nullptr);
    EXPECT_TRUE(Logged("Dic file not founded. Local Dic will be used instead"));
    EXPECT_EQ(Replaced(), "BBBBB");

    ASSERT_TRUE(store.WriteText("Dicen.txt", "this is not a cipher text"));
    // Without this, a notice from an earlier step could satisfy the check that follows.
    logLines.clear();
    lang.Init(&store, nullptr);
    EXPECT_TRUE(Logged("Dic Init Problem! "));
    EXPECT_EQ(Replaced(), "BBBBB");

    // A plain (unencrypted) dictionary is not accepted either.
    ASSERT_TRUE(store.WriteText("Dicen.txt", Dictionary("N")));
    lang.Init(&store, nullptr);
    EXPECT_EQ(Replaced(), "BBBBB");
}

TEST_F(GameLangTest, UseLocalDicSkipsTheFile) {
    auto cipher = Cipher::Encrypt(Dictionary("N"));
    ASSERT_TRUE(store.WriteText("Dicen.txt", *cipher));
    // A readable N copy is in the store, so the B result comes from the flag and not from a
    // missing file. The absent loading notice tells the same.
    lang.Init(&store, nullptr, /*useLocalDic=*/true);
    EXPECT_EQ(Replaced(), "BBBBB");
    EXPECT_FALSE(Logged("Loading Dictionary File..."));
}

TEST_F(GameLangTest, RewritesLabelsSpritesAndButtons) {
    GameLang fa;
    fa.EnumLang = EnumLangs::fa;
    fa.LangAlign = Alignment::RightToLeft;
    // Two substitutes for the same font: the label check below expects the first match to win.
    fa.Fonts = {{"Latin", "Persian"}, {"Latin", "Other"}};
    // Pairs of old and new sprite names, used for plain sprites and for the button states alike.
    fa.SpNames = {{"btn play en", "btn play fa"}, {"logo en", "logo fa"}};
    // Only the first table has entries, and the empty arrays keep the other four lines valid. The
    // four backslashes in the source become two in the JSON and one in the value, so the text
    // carries a backslash and an n, which the label must show as a real line feed.
    ASSERT_TRUE(fa.LoadFromText("[{\"Name\":\"%title%\",\"Value\":\"خلبان\"},{\"Name\":\"%blank%\",\"Value\":\"\"},"
                                "{\"Name\":\"%two%\",\"Value\":\"یک\\\\nدو\"}]\n[]\n[]\n[]\n[]\n"));
    const std::string shaped = engine::RtlShaper::Shape("خلبان", true, false);

    FakeScene scene;
    scene.labels = {{"Latin", "%title%$DIR"}, {"Latin", "%title%$OPPDIR"}, {"Mono", "%missing%"},
                    {"Latin", "%blank%"},     {"Latin", "Plain$DIR"},      {"Latin", "%two%"}};
    // Starts on the right so that the move to the left by $OPPDIR can be seen. The other labels
    // start on the left for the opposite reason.
    scene.labels[1].align = LabelAlign::Right;
    scene.sprites = {FakeSprite("logo en"), FakeSprite("icon Star 2")};
    scene.buttons.resize(1);
    scene.buttons[0].sprites[0] = "btn play en";
    scene.buttons[0].sprites[2] = "btn play en";
    scene.buttons[0].sprites[3] = "btn grey";
    fa.Localize(scene);

    EXPECT_EQ(scene.labels[0].text, shaped);
    EXPECT_EQ(scene.labels[0].align, LabelAlign::Right);
    EXPECT_EQ(scene.labels[0].font, "Persian");  // the first substitution
    EXPECT_EQ(scene.labels[1].align, LabelAlign::Left);
    EXPECT_EQ(scene.labels[2].text, "%missing%");  // no entry: unchanged
    EXPECT_EQ(scene.labels[2].sets, 0);
    EXPECT_EQ(scene.labels[2].font, "Mono");
    EXPECT_EQ(scene.labels[3].text, "");  // an empty value is still written
    EXPECT_EQ(scene.labels[3].sets, 1);
    // The direction mark is cut off and obeyed even when the text is no dictionary key.
    EXPECT_EQ(scene.labels[4].text, "Plain");
    EXPECT_EQ(scene.labels[4].align, LabelAlign::Right);
    // Each line shaped on its own; the line order stays.
    EXPECT_EQ(scene.labels[5].text,
              engine::RtlShaper::Shape("یک", true, false) + "\n" + engine::RtlShaper::Shape("دو", true, false));
    EXPECT_EQ(scene.sprites[0].name, "logo fa");
    EXPECT_EQ(scene.sprites[1].name, "icon Star 2");
    EXPECT_EQ(scene.buttons[0].sprites[0], "btn play fa");
    // A button state without a sprite stays empty, and one with an unlisted name keeps it.
    EXPECT_EQ(scene.buttons[0].sprites[1], "");
    EXPECT_EQ(scene.buttons[0].sprites[2], "btn play fa");
    EXPECT_EQ(scene.buttons[0].sprites[3], "btn grey");

    // Left-to-right: DIR is left.
    GameLang en;
    en.EnumLang = EnumLangs::en;
    ASSERT_TRUE(en.LoadFromText(Dictionary("N")));
    FakeScene enScene;
    enScene.labels = {{"Latin", "%title%$DIR"}};
    // Starts on the wrong side for English, so a Left result proves that the alignment was set.
    enScene.labels[0].align = LabelAlign::Right;
    en.Localize(enScene);
    EXPECT_EQ(enScene.labels[0].align, LabelAlign::Left);
    EXPECT_EQ(enScene.labels[0].text, "St N");
    EXPECT_EQ(enScene.labels[0].font, "Latin");
}

// Every right-to-left text is shaped once, when its dictionary is loaded: a
// second Init, a second rewrite of the interface and the look-ups must hand
// the shaper no display-form text and must give the same display text.
TEST_F(GameLangTest, DictionaryTextsAreShapedExactlyOnce) {
    GameDic::Langs = GameDic::BuildLanguages();
    ASSERT_TRUE(GameDic::Init(&store));  // the desktop edition: Persian
    ASSERT_TRUE(GameDic::RightToLeft());
    const std::string dic =
        "[{\"Name\":\"%title%\",\"Value\":\"تنظیمات\"}]\n"
        "[{\"Name\":\"%endless_wave%\",\"Value\":\"موج {0}\"}]\n"
        "[{\"Name\":\"Swift\",\"Value\":\"پرستو\"}]\n"
        "[{\"Name\":\"%tut_1%\",\"Value\":\"سلام خلبان!\\\\nآماده‌ای؟\"}]\n"
        "[{\"Name\":\"%david_name%\",\"Value\":\"داوود\"}]\n";
    auto cipher = Cipher::Encrypt(dic);
    ASSERT_TRUE(store.WriteText("Dicfa.txt", *cipher));
    // Counting starts after the first Init, so the total at the end covers the repeated loads,
    // rewrites and look-ups below.
    engine::RtlShaper::ResetCounters();

    FakeScene scene;
    scene.labels = {{"Latin", "%title%$DIR"}};
    GameDic::InitLanguage(&store, &scene);
    const std::string first = scene.labels[0].text;
    // Reads the same file and rewrites the same label again. If shaped text were fed back in, the
    // label would differ from the first result or the counter would rise.
    GameDic::InitLanguage(&store, &scene);
    GameDic::Localize(scene);
    EXPECT_EQ(scene.labels[0].text, first);

    EXPECT_EQ(first, engine::RtlShaper::Shape("تنظیمات", true, false));
    EXPECT_EQ(GameDic::db("Swift"), engine::RtlShaper::Shape("پرستو", true, false));
    EXPECT_EQ(GameDic::tutScript("%tut_1%"), engine::RtlShaper::Shape("سلام خلبان!\nآماده‌ای؟", true, false));
    // The placeholder survives shaping, so formatting happens after it.
    EXPECT_EQ(GameDic::Format(GameDic::tr(Dic::endless_wave), {"3"}), engine::RtlShaper::Shape("موج 3", true, false));
    // The expected values above also call the shaper, but with text in logical order, so they do
    // not add to this count.
    EXPECT_EQ(engine::RtlShaper::DisplayFormInputs(), 0u);
}

TEST_F(GameLangTest, SerializedFileLoadsBackToTheSameTables) {
    // The lists are set without rebuilding the index, which is enough here because serializing
    // works from the lists.
    lang.StTexts = {{"%a%", "line one\nline two"}, {"%b%", "quote \" and backslash \\"}};
    lang.CareerScripts = {{"%m1_d1%", "خلبان"}};
    const std::string text = lang.SerialieDicFile();
    // An unescaped line feed in the first value would make six lines.
    EXPECT_EQ(Lines(text).size(), 5u);  // the real line feed was escaped
    GameLang back;
    back.EnumLang = EnumLangs::en;
    ASSERT_TRUE(back.LoadFromText(text));
    EXPECT_EQ(back.StTexts.size(), 2u);
    EXPECT_EQ(back.StTexts[0].Value, "line one\nline two");
    EXPECT_EQ(back.StTexts[1].Value, "quote \" and backslash \\");
    EXPECT_EQ(back.CareerScripts[0].Value, "خلبان");
    EXPECT_EQ(back.DicFileName(), "Dicen.txt");
}

// The server client's path: store the downloaded text, then Init the
// selected language directly; the look-ups follow without further calls.
TEST_F(GameLangTest, ADownloadedDictionaryReachesTheLookups) {
    GameDic::Langs = {lang};
    GameDic::Stores = {AppStore{}};
    // Init finds the store entry through this value and takes the default language from it, so
    // both must be set before the call.
    GameDic::Stores[0].EnumStore = GameDic::EnumStoreSet;
    GameDic::Stores[0].DefaultEnumLang = EnumLangs::en;
    ASSERT_TRUE(GameDic::Init(&store));
    // Fixes the starting point: Dy N can then only come from the download.
    ASSERT_EQ(GameDic::tr(Dic::sys_ok), "Dy B");
    // Takes the plain text and encrypts it itself, unlike the tests above that write a ready
    // cipher text.
    ASSERT_TRUE(GameDic::Lang->StoreLocalFile(store, Dictionary("N")));
    std::string stored;
    ASSERT_TRUE(store.ReadText("Dicen.txt", stored));
    EXPECT_EQ(stored.find("Dy N"), std::string::npos);  // kept encrypted
    GameDic::Lang->Init(&store, nullptr);
    EXPECT_EQ(GameDic::tr(Dic::sys_ok), "Dy N");
    EXPECT_EQ(GameDic::db("Swift"), "Db N");
}
