#include "database/DicLint.h"

#include <regex>
#include <set>

#include "engine/text/RtlShaper.h"
#include "engine/text/Utf32.h"

std::vector<std::string> DicPlaceholders(const std::string& text) {
    static const std::regex re(R"(\{[0-9]+\}|#[A-Z]+NAME#)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

namespace {
// In display order a right-to-left line is read from its right end, so the
// placeholders of each line must appear in reverse of their logical order.
void CheckShapedLine(const std::string& where, const std::string& logical, std::vector<std::string>& problems) {
    const std::string display = engine::RtlShaper::Shape(logical, true, false);
    const auto before = DicPlaceholders(logical);
    const auto after = DicPlaceholders(display);
    if (after.size() != before.size()) {
        problems.push_back(where + ": a placeholder does not survive shaping");
        return;
    }
    if (before.size() < 2 || !engine::RtlShaper::HasRtlLetters(engine::text::DecodeUtf8(logical))) return;
    if (std::vector<std::string>(before.rbegin(), before.rend()) != after)
        problems.push_back(where + ": placeholders read in the wrong order once shaped; put a word between them");
}
}  // namespace

std::vector<std::string> LintDicFile(const DicFileContent& content, bool rightToLeft) {
    std::vector<std::string> problems;
    for (int t = 0; t < DicLineCount; ++t) {
        if (!content.tables[t]) continue;
        const std::string table = DicLineName(static_cast<DicLine>(t));
        std::set<std::string> names;
        for (const auto& e : *content.tables[t]) {
            const std::string where = table + " " + e.Name;
            if (!names.insert(e.Name).second) problems.push_back(where + ": duplicate name (the first entry is used)");
            if (e.Value.find('\n') != std::string::npos)
                problems.push_back(where + ": a raw line feed in the value; write \\\\n in the file");
            if (engine::RtlShaper::IsDisplayForm(e.Value))
                problems.push_back(where + ": the value is already in display form; write it in logical order");
            if (!rightToLeft) continue;
            const std::string value = UnescapeDicText(e.Value);
            std::size_t start = 0;
            while (start <= value.size()) {
                std::size_t end = value.find('\n', start);
                if (end == std::string::npos) end = value.size();
                CheckShapedLine(where, value.substr(start, end - start), problems);
                start = end + 1;
            }
        }
    }
    return problems;
}
