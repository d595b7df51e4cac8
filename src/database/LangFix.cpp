#include "database/LangFix.h"

#include <mutex>
#include <unordered_set>

#include "database/GameDic.h"
#include "engine/text/RtlShaper.h"
#include "engine/text/Utf32.h"
#include "services/TarvikDebug.h"

namespace {
void ReportDisplayInput(const std::string& text) {
    static std::mutex mutex;
    static std::unordered_set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    if (reported.size() < 256 && reported.insert(text).second)
        TarvikDebug::LogWarning("LangFix: text is already in display order, left as it is: " + text);
}
}  // namespace

std::string LangFixText(std::string_view text, std::optional<EnumLangs> lang) {
    std::u32string s = engine::text::DecodeUtf8(text);
    if (!lang || (*lang != EnumLangs::fa && *lang != EnumLangs::ar)) {
        // A left-to-right screen still meets right-to-left names (a Persian
        // player's name on an English leaderboard): those are joined and put
        // into display order, with no letter substitutions; other texts pass.
        if (!engine::RtlShaper::HasRtlLetters(s) || engine::RtlShaper::IsDisplayForm(s)) return std::string(text);
        return engine::text::EncodeUtf8(engine::RtlShaper::Shape(s, /*keepDiacritics=*/true, engine::DigitStyle::Western));
    }
    if (engine::RtlShaper::IsDisplayForm(s)) {
        ReportDisplayInput(std::string(text));
        return std::string(text);
    }
    // Yeh and alef maksura in every spelling become the Arabic yeh.
    for (char32_t& c : s)
        if (c == 0x06CC || c == 0x0649 || c == 0xFEEF || c == 0xFEF1 || c == 0xFBFC) c = 0x064A;
    // Keheh: not the last letter and not before a space, it must join onward.
    // The shaper gives it exactly that form (initial U+FB90, or medial when
    // the letter before joins it), so it is left to the shaper: writing
    // U+FB90 in beforehand would cut the join with the letter before it.
    s = engine::RtlShaper::Shape(s, /*keepDiacritics=*/true, engine::DigitStyle::Western);
    for (char32_t& c : s)
        if (c == 0x0623 || c == 0xFE83) c = 0x0622;
    return engine::text::EncodeUtf8(s);
}

std::string LangFixText(std::string_view text) {
    if (!GameDic::Lang) return std::string(text);
    return LangFixText(text, GameDic::Lang->EnumLang);
}
