#pragma once
// UTF-8 helpers for labels and text fields. Malformed bytes decode as U+FFFD,
// one per bad byte, so broken input shows rather than vanishes.
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

std::vector<char32_t> Decode(std::string_view text);
std::string Encode(const std::vector<char32_t>& codePoints);
void Append(std::string& out, char32_t cp);
// Number of code points.
std::size_t Length(std::string_view text);
// Removes the last code point (all of its bytes); false when the text is empty.
bool PopBack(std::string& text);
// The first `count` code points.
std::string Prefix(std::string_view text, std::size_t count);

}  // namespace engine::utf8
