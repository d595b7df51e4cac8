#pragma once
// JSON for the game: objects keep their members in insertion order, output is
// compact, and nothing here throws. This header pulls in nlohmann/json: include
// it only in the .cpp files that read or write JSON, never in widely used headers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// nullopt on bad text, with the parser's reason in *error when given.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// Compact text (no spaces). Invalid UTF-8 in strings is replaced, not thrown.
std::string DumpCompact(const Json& value);

// A value as plain text, the way column readers want it: a string as its
// characters, an integer as "5" (never "5.0"), a real in the shortest text that
// reads back to the same number with a "." decimal point (whole reals within
// 2^53 without exponent: 1e6 gives "1000000"), true/false, null as "", arrays
// and objects as their compact JSON.
std::string ValueText(const Json& value);
// ValueText of a member; nullopt when `obj` is not an object or lacks the key.
std::optional<std::string> MemberText(const Json& obj, std::string_view key);

// The member's compact JSON text with every double quote removed, so a number
// 5 and a string "5" both read as 5. nullopt when the member is absent.
std::optional<std::string> MemberTextUnquoted(const Json& obj, std::string_view key);

// Numeric conversions. Integers, whole reals (1e+06 gives 1000000) and texts
// holding such numbers convert; fractions, out-of-range values, booleans and
// anything else give nullopt.
std::optional<int64_t> ToInt64(const Json& value);
std::optional<int> ToInt(const Json& value);
// Any number or numeric text; nullopt otherwise.
std::optional<double> ToDouble(const Json& value);

}  // namespace engine
