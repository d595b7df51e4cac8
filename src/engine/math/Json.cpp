/*
 * Wraps nlohmann/json so that bad input comes back as an empty optional instead of an exception.
 * Text is parsed into a Json tree, whose members and scalars are then read out as text or as
 * range-checked numbers. The integer readers narrow step by step, ToInt through ToInt64 and that
 * through WholeToInt64 for reals, so each range rule sits in one place. No state is kept between
 * calls.
 */
#include "engine/math/Json.h"

#include <cmath>
#include <limits>

#include "engine/math/Format.h"
#include "engine/base/JsonDepth.h"

namespace engine {

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    // The depth is checked on the raw text before any tree is built, because dump later recurses
    // once per nesting level and a very deep value could exhaust the stack.
    if (!JsonDepthWithin(text)) {
        if (error) *error = "nested deeper than " + std::to_string(kJsonDepthLimit) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string DumpCompact(const Json& value) {
    // An indent of -1 selects the single-line form. The replace handler writes U+FFFD for invalid
    // UTF-8, where the default strict handler would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ValueText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: return value.get_ref<const std::string&>();
        case Json::value_t::number_integer: return std::to_string(value.get<int64_t>());
        case Json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
        case Json::value_t::number_float: return FormatShortest(value.get<double>());
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Json::value_t::null:
        case Json::value_t::discarded: return "";
        default: return DumpCompact(value);
    }
}

std::optional<std::string> MemberText(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    return ValueText(*it);
}

std::optional<std::string> MemberTextUnquoted(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    std::string text = DumpCompact(*it);
    // Quotes inside a string go too, while the backslash that escaped them stays: the value a"b is
    // dumped as "a\"b" and comes out as a\b.
    std::erase(text, '"');
    return text;
}

namespace {
std::optional<int64_t> WholeToInt64(double d) {
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!std::isfinite(d) || d != std::floor(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    // The checks above keep this cast defined: 3.0 gives 3 and -2^63 still fits, while 3.5, NaN
    // and 2^63 have already returned nullopt.
    return static_cast<int64_t>(d);
}
}  // namespace

std::optional<int64_t> ToInt64(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_integer: return value.get<int64_t>();
        case Json::value_t::number_unsigned: {
            uint64_t u = value.get<uint64_t>();
            // The parser stores non-negative integers as unsigned, so ordinary numbers such as 5
            // come this way and only those above 2^63 - 1 are refused.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return static_cast<int64_t>(u);
        }
        case Json::value_t::number_float: return WholeToInt64(value.get<double>());
        case Json::value_t::string: {
            const std::string& s = value.get_ref<const std::string&>();
            // Integer text goes first because a double is exact only up to 2^53:
            // "9007199254740993" survives here, while the double route, needed for text such as
            // "1e3", would round it to 9007199254740992.
            if (auto i = ParseInt64(s)) return i;
            if (auto d = ParseDouble(s)) return WholeToInt64(*d);
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

std::optional<int> ToInt(const Json& value) {
    auto v = ToInt64(value);
    // The range is compared in 64 bits before narrowing, so 2147483648 gives nullopt instead of a
    // negative int.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<double> ToDouble(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return ParseDouble(value.get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace engine
