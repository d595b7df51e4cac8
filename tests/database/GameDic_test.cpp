/*
 * Checks how a store record and a language are selected, how text lookups fall back to their keys,
 * and how placeholders and character codes are written. Selection tests first fill the static
 * lists in GameDic or keep the fixture's, then call Init, which points Store and Lang at the
 * chosen entries for the lookups to use. Because that state is static, a test that selects several
 * times has to reset it between rounds. The tests for hand-filled database texts, Format and
 * ShowUnicode run without Init.
 */
#include <optional>

#include "LocFixture.h"
#include "database/ShowUnicode.h"

namespace {
class GameDicTest : public LocFixture {
protected:
    static AppStore StoreRecord(EnumStores e, EnumLangs lang, MarketRegion region) {
        AppStore s;
        s.EnumStore = e;
        s.DefaultEnumLang = lang;
        s.Region = region;
        return s;
    }
    static GameLang Language(EnumLangs lang) {
        GameLang l;
        l.EnumLang = lang;
        return l;
    }
};

// A null language leaves the preference unset, while "" stores an empty one, and the two are
// separate cases. The expected value is dereferenced without a check, so every row must supply it.
struct SelectCase {
    const char* what;
    MarketRegion region;
    const char* overrideLang;  // nullptr: not stored
    const char* systemLang;
    bool frenchComponent;
    std::optional<EnumLangs> expected;
};
}  // namespace

TEST_F(GameDicTest, ChoosesTheLanguageByRegionAndStoredPreferences) {
    // In the World region override_lang is tried first, then system_lang, then the store's
    // default. With an empty override and system_lang "fr", French is chosen if its component
    // exists, otherwise the default fa. Codes must match exactly, so "EN" is not accepted. In the
    // Iran region both preferences are ignored.
    const SelectCase cases[] = {
        {"World takes override_lang", MarketRegion::World, "en", "fr", true, EnumLangs::en},
        {"World, empty override, system_lang with a component", MarketRegion::World, "", "fr", true, EnumLangs::fr},
        {"World, system_lang without a component", MarketRegion::World, "", "fr", false, EnumLangs::fa},
        {"World, override not a language code", MarketRegion::World, "xx", "en", true, EnumLangs::fa},
        {"World, override is a code in another case", MarketRegion::World, "EN", nullptr, true, EnumLangs::fa},
        {"World, nothing stored", MarketRegion::World, nullptr, nullptr, true, EnumLangs::fa},
        {"Iran keeps the edition's language", MarketRegion::Iran, "en", "en", true, EnumLangs::fa},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDic::Reset();
        // Preferences from the previous row must go, or the row with nothing stored would still
        // see an earlier language.
        store.DeleteAll();
        GameDic::EnumStoreSet = EnumStores::GooglePlay;
        GameDic::Stores = {StoreRecord(EnumStores::GooglePlay, EnumLangs::fa, c.region)};
        GameDic::Langs = {Language(EnumLangs::fa), Language(EnumLangs::en)};
        if (c.frenchComponent) GameDic::Langs.push_back(Language(EnumLangs::fr));
        if (c.overrideLang) store.SetString("override_lang", c.overrideLang);
        if (c.systemLang) store.SetString("system_lang", c.systemLang);
        ASSERT_TRUE(GameDic::Init(&store));
        ASSERT_NE(GameDic::Lang, nullptr);
        EXPECT_EQ(GameDic::Lang->EnumLang, *c.expected);
    }
}

TEST_F(GameDicTest, LastMatchingStoreAndLanguageWin) {
    GameDic::EnumStoreSet = EnumStores::Myket;
    // Both records match Myket and the second has the default en, which both Langs entries match
    // in turn. Enum values can't tell such duplicates apart, so the checks compare addresses. Init
    // also accepts a null preference store here.
    GameDic::Stores = {StoreRecord(EnumStores::Myket, EnumLangs::fa, MarketRegion::Iran),
                       StoreRecord(EnumStores::Myket, EnumLangs::en, MarketRegion::Iran)};
    GameDic::Langs = {Language(EnumLangs::en), Language(EnumLangs::en)};
    ASSERT_TRUE(GameDic::Init(nullptr));
    EXPECT_EQ(GameDic::Store, &GameDic::Stores[1]);
    EXPECT_EQ(GameDic::Lang, &GameDic::Langs[1]);
}

TEST_F(GameDicTest, MissingStoreRecordStopsTheStartWithALoggedError) {
    GameDic::EnumStoreSet = EnumStores::AppleStore;
    GameDic::Stores = {StoreRecord(EnumStores::CafeBazaar, EnumLangs::fa, MarketRegion::Iran)};
    EXPECT_FALSE(GameDic::Init(&store));
    EXPECT_EQ(GameDic::Store, nullptr);
    EXPECT_EQ(GameDic::Lang, nullptr);
    EXPECT_TRUE(Logged("no store record"));
}

TEST_F(GameDicTest, NoLanguageComponentLeavesLookupsShowingKeys) {
    GameDic::Langs = {Language(EnumLangs::en)};
    // The record uses whatever store is currently set, so store selection succeeds and only the
    // language is missing. Init still returns true in that case, unlike with a missing store
    // record.
    GameDic::Stores = {StoreRecord(GameDic::EnumStoreSet, EnumLangs::fa, MarketRegion::Iran)};
    ASSERT_TRUE(GameDic::Init(&store));
    EXPECT_EQ(GameDic::Lang, nullptr);
    EXPECT_FALSE(GameDic::RightToLeft());
    EXPECT_EQ(GameDic::tr(Dic::sys_ok), "%sys_ok%");
    EXPECT_EQ(GameDic::db("Swift"), "Swift");
    GameDic::InitLanguage(&store, nullptr);  // logged, nothing to load
    EXPECT_TRUE(Logged("no language selected"));
}

TEST_F(GameDicTest, TheDesktopEditionIsWorldPersianAndHonoursTheLangFlag) {
    ASSERT_TRUE(GameDic::Init(&store));
    ASSERT_NE(GameDic::Store, nullptr);
    EXPECT_EQ(GameDic::Store->Region, MarketRegion::World);
    EXPECT_EQ(GameDic::Store->DefaultEnumLang, EnumLangs::fa);
    ASSERT_NE(GameDic::Lang, nullptr);
    EXPECT_EQ(GameDic::Lang->EnumLang, EnumLangs::fa);
    EXPECT_TRUE(GameDic::RightToLeft());

    const int saves = store.SaveCount();
    GameDic::SetOverrideLang(store, "en");
    EXPECT_EQ(store.GetString("override_lang"), "en");
    // A higher save count shows that SetOverrideLang saves the preference itself, without the
    // caller having to do it.
    EXPECT_GT(store.SaveCount(), saves);
    ASSERT_TRUE(GameDic::Init(&store));
    EXPECT_EQ(GameDic::Lang->EnumLang, EnumLangs::en);
    // The built-in English dictionary was loaded with the selection.
    EXPECT_EQ(GameDic::tr(Dic::sys_ok), "OK");

    // An empty code removes the key altogether instead of storing an empty string.
    GameDic::SetOverrideLang(store, "");
    EXPECT_FALSE(store.HasKey("override_lang"));
}

TEST_F(GameDicTest, StoreSettingsAndExclusiveObjectsFollowTheSelection) {
    auto chosen = StoreRecord(EnumStores::GooglePlay, EnumLangs::en, MarketRegion::World);
    chosen.ShowOnlyObjects = {"btnRateGoogle"};
    chosen.ProjectName = "proj";
    auto other = StoreRecord(EnumStores::CafeBazaar, EnumLangs::fa, MarketRegion::Iran);
    other.ShowOnlyObjects = {"btnRateBazaar"};
    GameDic::EnumStoreSet = EnumStores::GooglePlay;
    GameDic::Stores = {other, chosen};
    GameDic::Langs = {Language(EnumLangs::en)};
    GameDic::Langs[0].ExclusiveObjects = {"objEnglishOnly"};
    std::string copied;
    // The callback captures a local string by reference, so it is cleared after Init, before that
    // string goes out of scope.
    GameDic::StoreSelected = [&](const AppStore& s) { copied = s.ProjectName; };
    FakeScene scene;
    ASSERT_TRUE(GameDic::Init(&store, &scene));
    GameDic::StoreSelected = nullptr;
    EXPECT_EQ(copied, "proj");
    using P = std::pair<std::string, bool>;
    // The objects of every store are switched off first, in list order, and then those of the
    // chosen store are switched on. That is why btnRateGoogle appears twice, and the reverse order
    // would leave it hidden. The object exclusive to English stays off here and is switched on
    // only by the InitLanguage call with useLocalDic.
    const std::vector<P> expected = {P{"btnRateBazaar", false}, P{"btnRateGoogle", false}, P{"btnRateGoogle", true},
                                     P{"objEnglishOnly", false}};
    EXPECT_EQ(scene.activations, expected);
    GameDic::InitLanguage(&store, &scene, /*useLocalDic=*/true);
    EXPECT_EQ(scene.activations.back(), (P{"objEnglishOnly", true}));
}

TEST_F(GameDicTest, LookupsFallBackToTheirKeys) {
    GameDic::Langs = {Language(EnumLangs::en)};
    GameDic::Stores = {StoreRecord(GameDic::EnumStoreSet, EnumLangs::en, MarketRegion::Iran)};
    ASSERT_TRUE(GameDic::Init(&store));
    // The five lines are the static, dynamic, database, tutorial and career tables, in that order.
    // The four backslashes in "Shot" become two in the JSON and one in the value, leaving a
    // backslash and n for the lookup to turn into a line break.
    ASSERT_TRUE(GameDic::Lang->LoadFromText(
        "[]\n"
        "[{\"Name\":\"%sys_ok%\",\"Value\":\"Fine\"},{\"Name\":\"%sys_ok%\",\"Value\":\"Second\"},"
        "{\"Name\":\"%victory%\",\"Value\":\"\"},{\"Name\":\"%defeat%\",\"Value\":\"Shot\\\\ndown\"}]\n"
        "[{\"Name\":\"Swift\",\"Value\":\"Swift Mk II\"},{\"Name\":\"Cadet\",\"Value\":\"\"}]\n"
        "[{\"Name\":\"%tut_1%\",\"Value\":\"Welcome\"}]\n"
        "[{\"Name\":\"%david_name%\",\"Value\":\"David\"}]\n"));
    // Init has already run, so the newly loaded tables are handed to the lookups explicitly.
    GameDic::UseTables(*GameDic::Lang);
    EXPECT_EQ(GameDic::tr(Dic::sys_ok), "Fine");            // first entry wins
    // A name given without percent signs finds the same entry as the enum value.
    EXPECT_EQ(GameDic::tr("sys_ok"), "Fine");
    EXPECT_EQ(GameDic::tr(Dic::victory), "%victory%");      // empty value: no translation
    EXPECT_EQ(GameDic::tr(Dic::price), "%price%");          // missing
    EXPECT_EQ(GameDic::tr(Dic::defeat), "Shot\ndown");      // backslash-n is a line break
    EXPECT_EQ(GameDic::db("Swift"), "Swift Mk II");
    EXPECT_EQ(GameDic::db("Cadet"), "Cadet");
    EXPECT_EQ(GameDic::db("Unknown Jet"), "Unknown Jet");
    EXPECT_EQ(GameDic::tutScript("%tut_1%"), "Welcome");
    EXPECT_EQ(GameDic::tutScript("%tut_9%"), "%tut_9%");
    EXPECT_EQ(GameDic::careerScript("%david_name%"), "David");
    EXPECT_EQ(GameDic::careerScript("Fly north"), "Fly north");
}

TEST_F(GameDicTest, DatabaseTextsSetDirectlyStillTranslate) {
    // The database loader's tests fill the table by hand.
    GameDic::DBTexts = {{"Swift", "Swift\\nMk II"}, {"Cadet", ""}};
    EXPECT_EQ(GameDic::db("Swift"), "Swift\nMk II");
    EXPECT_EQ(GameDic::db("Cadet"), "Cadet");
}

TEST_F(GameDicTest, FormatReplacesOnlyLiteralPlaceholders) {
    // Argument 0 is "7" and argument 1 is "Gold league". An index without an argument, such as
    // {2}, stays as written, and so does anything that is not exactly a number in braces. In
    // "{{0}}" only the inner part is replaced, which leaves {7}.
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"Wave {0}", "Wave 7"},
        {"{1} needs {0}", "Gold league needs 7"},
        {"{0}{0}", "77"},
        {"{2} stays", "{2} stays"},
        {"{x} {0 } {} { and }", "{x} {0 } {} { and }"},
        {"avatar {0}", "avatar 7"},
        {"{{0}}", "{7}"},
        {"{", "{"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameDic::Format(c.text, {"7", "Gold league"}), c.expected) << c.text;
    // An argument is inserted as it is, never scanned again.
    EXPECT_EQ(GameDic::Format("{0}", {"{1}", "x"}), "{1}");
}

TEST_F(GameDicTest, ShowUnicodeWritesFourDigitCodes) {
    EXPECT_EQ(ShowUnicode::Describe(""), "Please Enter");
    EXPECT_EQ(ShowUnicode::Describe("aی"), "0061 06CC ");
    // Four digits is the minimum width, so a code point above FFFF is written with five. Each code
    // is followed by a space, including the last.
    EXPECT_EQ(ShowUnicode::Describe("\U0001F600"), "1F600 ");
    ShowUnicode show;
    std::string label;
    // Update takes its text from ReadInput and passes the description to WriteLabel. A line feed
    // is code 10, so the label reads 000A.
    show.ReadInput = [] { return std::string("\n"); };
    show.WriteLabel = [&](const std::string& t) { label = t; };
    show.Update();
    EXPECT_EQ(label, "000A ");
}
