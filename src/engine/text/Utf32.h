#pragma once
// UTF-8 <-> UTF-32 for text processing (shaping, character substitutions).
// Malformed bytes decode as U+FFFD, one per bad byte, so a broken text still
// shows instead of vanishing.
#include <string>
#include <string_view>

namespace engine::text {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codePoints);

}  // namespace engine::text
