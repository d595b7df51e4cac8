/*
 * Selects the store and the language, then answers text lookups from tables indexed by key. Init
 * must come first: it sets Store and Lang and fills the tables from the chosen language, after
 * which InitLanguage can load that language's dictionary and fill them again. All state is static
 * and shared by every caller. Before Init the tables are empty, so lookups simply return what they
 * were asked for.
 */
#include "database/GameDic.h"

#include "database/Localizable.h"
#include "engine/platform/Storage.h"
#include "services/TarvikDebug.h"

EnumStores GameDic::EnumStoreSet = BuildStoreEdition;
std::vector<AppStore> GameDic::Stores = BuildStores();
std::vector<GameLang> GameDic::Langs = GameDic::BuildLanguages();
// Store and Lang point at elements of Stores and Langs, so adding to or replacing those vectors
// leaves the pointers dangling until Init runs again.
const AppStore* GameDic::Store = nullptr;
GameLang* GameDic::Lang = nullptr;
std::function<void(const AppStore&)> GameDic::StoreSelected;
std::unordered_map<std::string, std::string> GameDic::DyTexts;
std::unordered_map<std::string, std::string> GameDic::DBTexts;
std::unordered_map<std::string, std::string> GameDic::TutorialScripts;
std::unordered_map<std::string, std::string> GameDic::CareerScripts;

namespace {
// A missing or empty entry returns the key itself, so a gap in the dictionary shows up as the key
// and not as blank text.
std::string Lookup(const std::unordered_map<std::string, std::string>& table, const std::string& key) {
    auto it = table.find(key);
    if (it == table.end() || it->second.empty()) return key;
    return GameDic::Unescape(it->second);
}

// A null scene is accepted, which lets Init run without one.
void SetObjects(ILocalizableScene* scene, const std::vector<std::string>& names, bool active) {
    if (!scene) return;
    for (const auto& n : names) scene->SetObjectActive(n, active);
}
}  // namespace

std::vector<GameLang> GameDic::BuildLanguages() {
    GameLang fa;
    fa.EnumLang = EnumLangs::fa;
    fa.LangAlign = Alignment::RightToLeft;
    // Layouts name the Latin faces; Persian needs the faces with the Arabic
    // presentation forms.
    fa.Fonts = {{"Latin", "Persian"}, {"LatinBold", "PersianBold"}};
    GameLang en;
    en.EnumLang = EnumLangs::en;
    en.LangAlign = Alignment::LeftToRight;
    std::vector<GameLang> langs;
    langs.push_back(std::move(fa));
    langs.push_back(std::move(en));
    return langs;
}

void GameDic::Reset() {
    EnumStoreSet = BuildStoreEdition;
    Stores = BuildStores();
    // Building the list anew also drops the texts loaded into the old languages. Lang still points
    // into the old list here and is cleared just below.
    Langs = BuildLanguages();
    Store = nullptr;
    Lang = nullptr;
    DyTexts.clear();
    DBTexts.clear();
    TutorialScripts.clear();
    CareerScripts.clear();
    StoreSelected = nullptr;  // wired by the game; a later run must not inherit another's server
}

bool GameDic::Init(const engine::IStorage* prefs, ILocalizableScene* scene) {
    Store = nullptr;
    for (const auto& s : Stores)
        if (s.EnumStore == EnumStoreSet) Store = &s;
    if (!Store) {
        TarvikDebug::LogError("GameDic: no store record for the build's edition " +
                              std::to_string(static_cast<int>(EnumStoreSet)) + "; the game cannot start");
        return false;
    }
    // The handler runs before the language is chosen, so it must not rely on Lang.
    if (StoreSelected) StoreSelected(*Store);
    // The objects of all stores are hidden before those of the chosen one are shown, so an object
    // listed by several stores ends up visible.
    for (const auto& s : Stores) SetObjects(scene, s.ShowOnlyObjects, false);
    SetObjects(scene, Store->ShowOnlyObjects, true);

    EnumLangs chosen = Store->DefaultEnumLang;
    // Preferences can change the language only in the World region; elsewhere the store's default
    // stands.
    if (Store->Region == MarketRegion::World) {
        std::string wanted;
        if (prefs) {
            wanted = prefs->GetString(OverrideLangKey);
            // The system language is read only when no override is stored. An override that is not
            // a language code does not fall back to it; the store's default is used.
            if (wanted.empty()) wanted = prefs->GetString(SystemLangKey);
        }
        if (auto lang = ParseLang(wanted)) {
            for (const auto& l : Langs)
                if (l.EnumLang == *lang) chosen = *lang;
        }
    }

    Lang = nullptr;
    for (auto& l : Langs) {
        // This hides the exclusive objects of every language, the chosen one included, and Init
        // does not show them again.
        SetObjects(scene, l.ExclusiveObjects, false);
        if (l.EnumLang == chosen) Lang = &l;
    }
    // Clearing comes before the check for a language, so no texts of an earlier one remain when
    // none is found. That case still returns true, since lookups can fall back to the keys.
    DyTexts.clear();
    DBTexts.clear();
    TutorialScripts.clear();
    CareerScripts.clear();
    if (!Lang) {
        TarvikDebug::LogWarning("GameDic: no language component for \"" + std::string(LangCode(chosen)) +
                                "\"; texts stay as the interface has them");
        return true;
    }
    // Built-in texts load only into a language that has none yet, so a second Init keeps a
    // dictionary loaded earlier.
    if (Lang->DyTexts.empty() && Lang->StTexts.empty()) Lang->LoadBuiltIn();
    UseTables(*Lang);
    TarvikDebug::Log("GameDic: language " + std::string(LangCode(Lang->EnumLang)));
    return true;
}

void GameDic::InitLanguage(engine::IStorage* storage, ILocalizableScene* scene, bool useLocalDic) {
    if (!Lang) {
        TarvikDebug::LogWarning("GameDic: no language selected; the dictionary is not loaded");
        return;
    }
    Lang->Init(storage, scene, useLocalDic);
    // The indexed tables are separate maps and do not follow changes in the language, so they are
    // rebuilt after it loads.
    UseTables(*Lang);
}

void GameDic::Localize(ILocalizableScene& scene) {
    if (Lang) Lang->Localize(scene);
}

void GameDic::UseTables(const GameLang& lang) {
    DyTexts = lang.Index(DicLine::DyTexts);
    DBTexts = lang.Index(DicLine::DBTexts);
    TutorialScripts = lang.Index(DicLine::TutorialScripts);
    CareerScripts = lang.Index(DicLine::CareerScripts);
}

std::string GameDic::tr(Dic key) { return Lookup(DyTexts, DicKey(key)); }
// The name comes without percent signs: "ok" looks up "%ok%", and that marked form is also what a
// miss returns.
std::string GameDic::tr(std::string_view name) { return Lookup(DyTexts, "%" + std::string(name) + "%"); }
std::string GameDic::db(const std::string& str) { return Lookup(DBTexts, str); }
std::string GameDic::dbLogical(const std::string& str) {
    if (!Lang) return str;
    // Searches the language's own list entry by entry instead of the index that db uses. The first
    // entry of that name decides, and if its value is empty str comes back.
    for (const LangText& t : Lang->DBTexts)
        if (t.Name == str) return t.Value.empty() ? str : Unescape(t.Value);
    return str;
}
namespace {
// Script texts are stored under "%key%"; the scripts name them either way.
std::string ScriptLookup(const std::unordered_map<std::string, std::string>& table, const std::string& script) {
    // The size check keeps a lone "%" from passing as marked, since its first and last character
    // are the same one.
    const bool marked = script.size() >= 2 && script.front() == '%' && script.back() == '%';
    const std::string key = marked ? script : "%" + script + "%";
    std::string text = Lookup(table, key);
    // Lookup reports a miss by returning the key, so equality restores the caller's spelling:
    // "tut_1" without an entry gives "tut_1", not "%tut_1%".
    return text == key ? script : text;
}
}  // namespace

std::string GameDic::tutScript(const std::string& script) { return ScriptLookup(TutorialScripts, script); }
std::string GameDic::careerScript(const std::string& script) { return ScriptLookup(CareerScripts, script); }

std::string GameDic::Unescape(std::string_view text) { return UnescapeDicText(text); }

std::string GameDic::Format(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            // j passes over at most three digits after the brace, so n stays below 1000 and cannot
            // overflow. "{1234}" therefore finds no closing brace in time and is copied as it
            // stands.
            std::size_t j = i + 1;
            std::size_t n = 0;
            while (j < text.size() && j - i <= 3 && text[j] >= '0' && text[j] <= '9') n = n * 10 + (text[j++] - '0');
            // At least one digit and a matching argument are required: "{}" stays as written, and
            // so does "{2}" when two arguments are given.
            if (j > i + 1 && j < text.size() && text[j] == '}' && n < args.size()) {
                // The argument goes straight to the output and is not scanned, so a "{0}" inside
                // it is not replaced.
                out += *(args.begin() + n);
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// Changes only the stored preference; the language in use stays until Init reads the key again. An
// empty code removes the override.
void GameDic::SetOverrideLang(engine::IStorage& prefs, std::string_view code) {
    if (code.empty()) {
        prefs.DeleteKey(OverrideLangKey);
    } else {
        if (!ParseLang(code))
            TarvikDebug::LogWarning("GameDic: \"" + std::string(code) + "\" is not a language code; it will be ignored");
        prefs.SetString(OverrideLangKey, code);
    }
    prefs.Save();
}
