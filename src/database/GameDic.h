#pragma once
// The dictionary: the store edition and language of this run, and the
// look-ups by which the game gets its texts.
//
// Right-to-left model: every text a look-up returns is in display order. The
// dictionary files are in logical order and a right-to-left language shapes
// each of its texts once, when its dictionary is loaded (GameLang). Texts built
// at run time go through LangFix (LangFix.h) instead, never a look-up result.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/AppStore.h"
#include "database/GameLang.h"
#include "database/LangEnums.h"

namespace engine {
class IStorage;
}
class ILocalizableScene;

class GameDic {
public:
    // The edition this build is made for, the known editions and languages.
    static EnumStores EnumStoreSet;
    static std::vector<AppStore> Stores;
    static std::vector<GameLang> Langs;
    // The selections of this run (Lang is none until a language is chosen).
    static const AppStore* Store;
    static GameLang* Lang;

    // Chooses the store edition and the language; the chosen language's
    // built-in tables are loaded. prefs supplies "override_lang" and
    // "system_lang" (may be null: both absent); scene, when given, gets the
    // store's and languages' exclusive objects switched. False, with an error
    // logged, when no store record matches EnumStoreSet: the start must stop.
    static bool Init(const engine::IStorage* prefs, ILocalizableScene* scene = nullptr);
    // Called with the chosen store record (the server client copies its settings).
    static std::function<void(const AppStore&)> StoreSelected;

    // Loads the selected language's dictionary and rewrites the interface
    // (GameLang::Init); with no language selected it logs and does nothing.
    static void InitLanguage(engine::IStorage* storage, ILocalizableScene* scene, bool useLocalDic = false);
    // Applies the selected language to a part of the interface made later
    // (a layout loaded after InitLanguage). No language: nothing changes.
    static void Localize(ILocalizableScene& scene);

    // Look-ups. A text that exists and is not empty is returned in display
    // order with line breaks; otherwise the key: tr gives "%name%", the others
    // their argument as written. No language selected counts as a miss.
    static std::string tr(Dic key);
    static std::string tr(std::string_view name);
    static std::string db(const std::string& str);
    // A database text's translation in logical order (what a translator typed),
    // for texts that are stored or sent rather than shown, such as a new
    // player's name; the argument when there is none.
    static std::string dbLogical(const std::string& str);
    // The script texts take their key with or without the surrounding '%'.
    static std::string tutScript(const std::string& script);
    static std::string careerScript(const std::string& script);

    // The display tables of the selected language (key -> text), filled by
    // UseTables. The first entry of a dictionary wins.
    static std::unordered_map<std::string, std::string> DyTexts;
    static std::unordered_map<std::string, std::string> DBTexts;
    static std::unordered_map<std::string, std::string> TutorialScripts;
    static std::unordered_map<std::string, std::string> CareerScripts;
    static void UseTables(const GameLang& lang);

    static bool RightToLeft() { return Lang && Lang->RightToLeft(); }

    // Dictionary texts are data, not format strings: each literal "{0}",
    // "{1}", ... is replaced by that argument; any other brace shows as written.
    static std::string Format(std::string_view text, std::initializer_list<std::string_view> args);
    // Turns each two-character sequence backslash-n into a line feed.
    static std::string Unescape(std::string_view text);

    // What the platform side does for "--lang CODE": store the language
    // preference that Init reads at the next start. An empty code removes it.
    static void SetOverrideLang(engine::IStorage& prefs, std::string_view code);
    static constexpr const char* OverrideLangKey = "override_lang";
    static constexpr const char* SystemLangKey = "system_lang";

    // The built-in languages of this build (fa, right-to-left, and en), tables
    // not yet loaded.
    static std::vector<GameLang> BuildLanguages();
    // Back to the build's configuration with nothing selected (tests, tools).
    static void Reset();
};
