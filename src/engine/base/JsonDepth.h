#pragma once
// Text read from the network or from files is checked for how deeply its arrays
// and objects nest before it is parsed: parsing is iterative, but dumping,
// comparing and walking a value recurse, and a few hundred kilobytes of
// brackets are enough to overflow the stack. Anything nested deeper than the
// game ever writes is treated as malformed.
#include <string>
#include <string_view>

#include "engine/base/Log.h"

namespace engine {

inline constexpr int kJsonDepthLimit = 64;

// True when no array or object in `text` (brackets inside strings do not
// count) is nested deeper than `limit`. Does not check that the text is JSON.
inline bool JsonDepthWithin(std::string_view text, int limit = kJsonDepthLimit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// Parses outside text with JsonT (nlohmann::json or ordered_json) without
// throwing: bad or too deeply nested text gives a discarded value. The depth
// refusal is logged once per call as a warning naming `what`.
template <class JsonT>
JsonT ParseOutsideJson(std::string_view text, std::string_view what = "text") {
    if (!JsonDepthWithin(text)) {
        Log::Warning("Malformed JSON refused (nested deeper than " + std::to_string(kJsonDepthLimit) +
                     " levels): " + std::string(what));
        return JsonT(JsonT::value_t::discarded);
    }
    return JsonT::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace engine
