#include "database/GameDic.h"

std::unordered_map<std::string, std::string> GameDic::DBTexts;

std::string GameDic::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string GameDic::db(const std::string& str) {
    if (DBTexts.empty()) return str;
    auto it = DBTexts.find(str);
    if (it == DBTexts.end() || it->second.empty()) return str;
    return Unescape(it->second);
}
