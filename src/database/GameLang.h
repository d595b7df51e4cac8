#pragma once
// One language: its direction, font and sprite substitutions, and its six
// text tables. The tables hold the logical text of the dictionary file; the
// display index (right-to-left texts shaped into display order) is built from
// them once per load, so no text is ever shaped twice.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/DicFile.h"
#include "database/LangEnums.h"

namespace engine {
class IStorage;
}
class ILocalizableScene;

struct LangFont {
    std::string SrcFont;
    std::string DesFont;
};

// The display index of one table: key -> display text (first entry wins,
// escapes already turned into line breaks; an empty value stays empty, which
// the look-ups treat as no translation).
using LangIndex = std::unordered_map<std::string, std::string>;

class GameLang {
public:
    EnumLangs EnumLang = EnumLangs::en;
    Alignment LangAlign = Alignment::LeftToRight;
    std::vector<std::string> ExclusiveObjects;
    std::vector<LangFont> Fonts;
    LangTable StTexts;
    LangTable DyTexts;
    LangTable DBTexts;
    LangTable SpNames;
    LangTable TutorialScripts;
    LangTable CareerScripts;

    bool RightToLeft() const { return LangAlign == Alignment::RightToLeft; }

    // Loads the language's dictionary (the encrypted local copy when there is
    // one, else the tables keep what they hold), then rewrites the interface.
    // With useLocalDic the file is not read (the built-in tables are used).
    void Init(engine::IStorage* storage, ILocalizableScene* scene, bool useLocalDic = false);

    // Fills the tables from the built-in copy in data/ ("Dic{code}.txt").
    bool LoadBuiltIn();
    // Replaces the tables from a plain (decrypted) dictionary text. More than
    // three lines replace the first four tables and the fifth when present; a
    // bad line stops there and keeps the remaining tables. False and the log
    // "Dic Init Problem! ..." on any problem.
    bool LoadFromText(std::string_view text);
    // Reads and decrypts the local copy ("Dic{code}.txt" in the data folder).
    // False when there is none or it cannot be read (logged).
    bool LoadLocalFile(engine::IStorage& storage);
    // Stores a downloaded dictionary (plain text) as the encrypted local copy
    // that the next Init reads. False (logged) when it cannot be encrypted or
    // written; the text is not checked here, Init reports a damaged one.
    bool StoreLocalFile(engine::IStorage& storage, std::string_view plainText) const;

    // Rewrites every label, sprite and button of the scene in this language.
    void Localize(ILocalizableScene& scene) const;
    void ShowExclusiveObjects(ILocalizableScene& scene, bool show) const;

    // Rebuilds the display index from the tables; needed only after the
    // tables were edited directly (loading does it by itself).
    void RebuildIndex();
    // The display index of a table (built when the table was last replaced).
    const LangIndex& Index(DicLine line) const { return index_[static_cast<int>(line)]; }
    // The display form of one text of this language.
    std::string ToDisplay(std::string_view logical) const;

    // "Dic{code}.txt"
    std::string DicFileName() const;
    // The five-line file of the current tables (logical order).
    std::string SerialieDicFile() const;

private:
    LangTable& Table(DicLine line);
    void Reindex(DicLine line);

    LangIndex index_[DicLineCount];
    std::unordered_map<std::string, std::string> spIndex_;
};
