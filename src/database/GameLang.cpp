/*
 * Loads one language's text tables and rewrites an interface from them. A dictionary text,
 * built-in or decrypted from storage, ends in LoadFromText, which replaces the logical tables and
 * rebuilds the display index of each one it replaced. Localize reads that index and the sprite
 * index, so tables edited by hand need RebuildIndex first. When this language is the selected one,
 * each load that gets that far also refreshes GameDic's tables.
 */
#include "database/GameLang.h"

#include "database/GameDic.h"
#include "database/Localizable.h"
#include "engine/base/Assets.h"
#include "engine/platform/Storage.h"
#include "engine/text/RtlShaper.h"
#include "core/Cipher.h"
#include "services/TarvikDebug.h"

namespace {
// The length test keeps a lone "%" from counting as both its opening and closing mark.
bool IsKey(std::string_view text) { return text.size() >= 2 && text.front() == '%' && text.back() == '%'; }
}  // namespace

// Covers the five tables the dictionary file carries. SpNames has no DicLine, so loading a file
// never replaces it.
LangTable& GameLang::Table(DicLine line) {
    switch (line) {
        case DicLine::StTexts: return StTexts;
        case DicLine::DyTexts: return DyTexts;
        case DicLine::DBTexts: return DBTexts;
        case DicLine::TutorialScripts: return TutorialScripts;
        case DicLine::CareerScripts: break;
    }
    return CareerScripts;
}

// Escapes are turned before shaping, because shaping reorders the characters and would split a
// backslash from its n. Pass logical text only: a shaped result put through again would be
// reordered twice.
std::string GameLang::ToDisplay(std::string_view logical) const {
    std::string text = UnescapeDicText(logical);
    if (!RightToLeft()) return text;
    return engine::RtlShaper::Shape(text, /*keepDiacritics=*/true, engine::DigitStyle::Western);
}

void GameLang::Reindex(DicLine line) {
    LangIndex& index = index_[static_cast<int>(line)];
    index.clear();
    // With a duplicate key the first entry wins, and the later ones are not even shaped.
    for (const auto& e : Table(line))
        if (index.find(e.Name) == index.end()) index.emplace(e.Name, ToDisplay(e.Value));
}

void GameLang::RebuildIndex() {
    for (int i = 0; i < DicLineCount; ++i) Reindex(static_cast<DicLine>(i));
    spIndex_.clear();
    // Sprite names are identifiers, so they go in unshaped; emplace keeps the first of two equal
    // names here too.
    for (const auto& e : SpNames) spIndex_.emplace(e.Name, e.Value);
    if (GameDic::Lang == this) GameDic::UseTables(*this);
}

// An enum value without a code would give "Dic.txt".
std::string GameLang::DicFileName() const { return "Dic" + std::string(LangCode(EnumLang)) + ".txt"; }

bool GameLang::LoadFromText(std::string_view text) {
    DicFileContent content = ParseDicFile(text);
    // Up to three lines nothing has been touched yet, so the previous tables and index stay in
    // use.
    if (content.lineCount <= 3) {
        TarvikDebug::LogError("Dic Init Problem! " + content.problem);
        return false;
    }
    for (int i = 0; i < DicLineCount; ++i) {
        // A table the parser did not deliver keeps its old entries and its old index.
        if (!content.tables[i]) continue;
        Table(static_cast<DicLine>(i)) = std::move(*content.tables[i]);
        Reindex(static_cast<DicLine>(i));
    }
    spIndex_.clear();
    for (const auto& e : SpNames) spIndex_.emplace(e.Name, e.Value);
    if (GameDic::Lang == this) GameDic::UseTables(*this);
    // Reported only after the good tables are in use: false here can mean a partial load, not an
    // unchanged language.
    if (!content.problem.empty()) {
        TarvikDebug::LogError("Dic Init Problem! " + content.problem);
        return false;
    }
    return true;
}

bool GameLang::LoadBuiltIn() {
    std::string text;
    if (!engine::ReadAssetText(DicFileName(), text)) {
        TarvikDebug::LogError("GameLang: the built-in dictionary " + DicFileName() + " is missing");
        // The tables keep what they held, and the index is brought in line with them.
        RebuildIndex();
        return false;
    }
    return LoadFromText(text);
}

bool GameLang::LoadLocalFile(engine::IStorage& storage) {
    std::string stored;
    if (!storage.ReadText(DicFileName(), stored)) {
        TarvikDebug::LogError("Dic Init Problem! " + DicFileName() + " cannot be read");
        return false;
    }
    CipherFailure why = CipherFailure::None;
    // Nothing is replaced until decryption succeeds, so an unreadable or damaged copy leaves the
    // current tables working.
    auto plain = Cipher::Decrypt(stored, &why);
    if (!plain) {
        TarvikDebug::LogError(std::string("Dic Init Problem! ") + Cipher::Describe(why));
        return false;
    }
    return LoadFromText(*plain);
}

bool GameLang::StoreLocalFile(engine::IStorage& storage, std::string_view plainText) const {
    auto cipher = Cipher::Encrypt(plainText);
    if (!cipher || !storage.WriteText(DicFileName(), *cipher)) {
        TarvikDebug::LogError("GameLang: the dictionary " + DicFileName() + " could not be stored");
        return false;
    }
    return true;
}

void GameLang::Init(engine::IStorage* storage, ILocalizableScene* scene, bool useLocalDic) {
    if (!useLocalDic) {
        TarvikDebug::Log("Loading Dictionary File...");
        // A null storage counts as no file. The result of the load is not needed: whatever the
        // tables hold afterwards is what the interface gets.
        if (storage && storage->FileExists(DicFileName()))
            LoadLocalFile(*storage);
        else
            TarvikDebug::LogError("Dic file not founded. Local Dic will be used instead");
    }
    if (!scene) return;
    ShowExclusiveObjects(*scene, true);
    Localize(*scene);
}

void GameLang::ShowExclusiveObjects(ILocalizableScene& scene, bool show) const {
    for (const auto& name : ExclusiveObjects) scene.SetObjectActive(name, show);
}

// Works from each label's layout text rather than the text it shows, so its keys survive a change
// of language.
void GameLang::Localize(ILocalizableScene& scene) const {
    const LangIndex& st = Index(DicLine::StTexts);
    scene.ForEachLabel([&](ILocalizedLabel& label) {
        const std::string font = label.FontName();
        for (const auto& f : Fonts) {
            if (f.SrcFont == font) {
                label.SetFontName(f.DesFont);
                break;
            }
        }
        const std::string sceneText = label.SceneText();
        const std::size_t dollar = sceneText.find('$');
        // "%sys_ok%$DIR" has its dollar at 8: first is "%sys_ok%" and second "DIR". Without a
        // dollar, find gives npos and first is the whole text.
        const std::string first = sceneText.substr(0, dollar);
        if (dollar != std::string::npos) {
            std::string second = sceneText.substr(dollar + 1);
            second = second.substr(0, second.find('$'));
            if (second == "DIR")
                label.SetAlignment(RightToLeft() ? LabelAlign::Right : LabelAlign::Left);
            else if (second == "OPPDIR")
                label.SetAlignment(RightToLeft() ? LabelAlign::Left : LabelAlign::Right);
        }
        // A key with no entry leaves the label's text alone, as does plain text without a dollar.
        if (IsKey(first)) {
            auto it = st.find(first);
            if (it != st.end()) label.SetText(it->second);
        } else if (dollar != std::string::npos) {
            // The direction mark is layout markup; it never shows.
            label.SetText(first);
        }
    });
    scene.ForEachSprite([&](ILocalizedSprite& sprite) {
        auto it = spIndex_.find(sprite.SpriteName());
        if (it != spIndex_.end()) sprite.SetSpriteName(it->second);
    });
    scene.ForEachButton([&](ILocalizedButton& button) {
        for (int s = 0; s < ButtonSpriteCount; ++s) {
            auto state = static_cast<ButtonSprite>(s);
            auto it = spIndex_.find(button.StateSprite(state));
            if (it != spIndex_.end()) button.SetStateSprite(state, it->second);
        }
    });
}

// Writes logical text, not the index, so that loading the result shapes it once as usual.
std::string GameLang::SerialieDicFile() const {
    return SerializeDicFile({StTexts, DyTexts, DBTexts, TutorialScripts, CareerScripts});
}
