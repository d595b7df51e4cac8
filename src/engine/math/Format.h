#pragma once
// Culture-invariant number text: "." is the decimal point and "," the thousands
// separator on every machine, whatever the locale.
//
// Rounding of the formatters is half to even on the number's shortest decimal
// text (the digits that read back to the same double): 0.5 -> "0", 1.5 -> "2",
// 2.5 -> "2", 0.25 -> "0.2" (N1), 0.35 -> "0.4", 0.15 -> "0.2". A result that
// rounds to zero never shows a minus sign. NaN and infinities print as "NaN",
// "Infinity" and "-Infinity".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Parsers take the whole text (surrounding spaces and tabs allowed, a leading
// "+" allowed) and fail on anything else, including "inf" and "nan".
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<int> ParseInt(std::string_view text);

// Nearest integer, halves to the even neighbour (std::round goes away from zero).
double RoundHalfEven(double value);

// `decimals` digits after the point, rounded as described above.
std::string FormatFixed(double value, int decimals, bool groupThousands);
inline std::string FormatN0(double value) { return FormatFixed(value, 0, true); }   // "1,234,568"
inline std::string FormatN1(double value) { return FormatFixed(value, 1, true); }   // "1,234.6"
inline std::string FormatF1(double value) { return FormatFixed(value, 1, false); }  // "1234.6"
// Zero-padded decimal of at least `width` digits; the minus sign comes first ("-05").
std::string FormatD(int64_t value, int width);
inline std::string FormatD2(int64_t value) { return FormatD(value, 2); }
// Upper-case hexadecimal of at least `width` digits; negative numbers as their
// 32-bit two's complement ("FFFFFFFF").
std::string FormatX(int32_t value, int width);
inline std::string FormatX4(int32_t value) { return FormatX(value, 4); }
// The shortest text that reads back to `value`; whole values below 2^53 without
// exponent or ".0" ("5", "1000000"), others as std::to_chars writes them.
std::string FormatShortest(double value);

// A server time "YYYY-MM-DD HH:MM:SS" ("T" instead of the space, fractional
// seconds and a trailing "Z" allowed) read as UTC, in seconds since
// 1970-01-01 00:00:00 (fractions dropped). nullopt on any other text or on an
// impossible date or time.
std::optional<int64_t> ParseServerTime(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int year, unsigned month, unsigned day);

}  // namespace engine
