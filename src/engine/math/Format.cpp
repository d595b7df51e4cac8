/*
 * Converts numbers and server times between text and values. The parsers trim the text and accept
 * it only when all of it is consumed, giving nullopt otherwise. The formatters work on decimal
 * digit strings, so rounding, grouping and zero padding are done on text. Server times are checked
 * field by field and then turned into seconds through a day count that starts at 1970-01-01.
 */
#include "engine/math/Format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {
std::string_view Trim(std::string_view t) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && space(t.front())) t.remove_prefix(1);
    while (!t.empty() && space(t.back())) t.remove_suffix(1);
    return t;
}

// Trimmed text with an optional leading "+" removed; empty when nothing is left
// or the "+" is followed by a sign.
std::string_view NumberBody(std::string_view text) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        // from_chars reads a minus sign itself, so without this check "+-5" would parse as -5.
        if (!t.empty() && (t.front() == '-' || t.front() == '+')) return {};
    }
    return t;
}
}  // namespace

std::optional<double> ParseDouble(std::string_view text) {
    std::string_view t = NumberBody(text);
    if (t.empty()) return std::nullopt;
    double d = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
    // Besides syntax and range errors, this refuses trailing text such as "1.5x", and the "inf"
    // and "nan" that from_chars accepts.
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<float> ParseFloat(std::string_view text) {
    std::string_view t = NumberBody(text);
    if (t.empty()) return std::nullopt;
    float f = 0;
    // Parsed straight to float, since going through double could round twice.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), f, std::chars_format::general);
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<int64_t> ParseInt64(std::string_view text) {
    std::string_view t = NumberBody(text);
    if (t.empty()) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<int> ParseInt(std::string_view text) {
    auto v = ParseInt64(text);
    // The 64-bit value is compared with the limits of int before the cast, so nothing is cut off
    // silently.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double fl = std::floor(value);
    double diff = value - fl;  // exact for every double
    if (diff > 0.5) return fl + 1;
    if (diff < 0.5) return fl;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3,
    // which is odd, so it gives -2.
    return std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
}

namespace {
std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

// Adds one unit in the last place of a digit string; may grow it by a digit.
void IncrementDigits(std::string& digits) {
    // Carries from the right: "199" becomes "200", and "99" runs out of digits and gains a leading
    // 1 to become "100".
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return;
        }
    }
    digits.insert(digits.begin(), '1');
}

std::string Group(const std::string& digits) {
    std::string out;
    std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits is left, so "1234567" gets one
        // before the 2 and one before the 5.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}
}  // namespace

std::string FormatFixed(double value, int decimals, bool groupThousands) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (decimals < 0) decimals = 0;
    bool negative = std::signbit(value);
    char buf[512];
    // Writes the shortest digits that read back as the same double, so rounding below acts on the
    // decimal text and not on the binary value. With 2 decimals, 2.675 is a true half here and
    // gives 2.68.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text(buf, res.ptr);
    std::size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);

    if (frac.size() > static_cast<std::size_t>(decimals)) {
        std::string rest = frac.substr(decimals);
        frac.resize(decimals);
        bool moreAfterFive = rest.find_first_not_of('0', 1) != std::string::npos;
        char lastKept = decimals > 0 ? frac.back() : whole.back();
        // A dropped part of exactly one half rounds to make the last kept digit even: 0.125 to 2
        // decimals stays at 0.12, while 0.1251 goes up to 0.13.
        bool up = rest[0] > '5' || (rest[0] == '5' && (moreAfterFive || (lastKept - '0') % 2 == 1));
        if (up) {
            // The digits are joined so that a carry can cross the decimal point: 9.996 to 2
            // decimals turns "999" into "1000", which splits into "10" and "00".
            std::string all = whole + frac;
            IncrementDigits(all);
            whole = all.substr(0, all.size() - decimals);
            frac = all.substr(all.size() - decimals);
        }
    }
    frac.resize(decimals, '0');

    // Tested after rounding, so -0.001 to 2 decimals prints as "0.00" without a minus sign.
    bool zero = whole.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += groupThousands ? Group(whole) : whole;
    if (decimals > 0) out += "." + frac;
    return out;
}

std::string FormatD(int64_t value, int width) {
    // Negated as unsigned because the smallest int64_t has no positive counterpart.
    uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(mag);
    // The width counts digits without the sign: -5 at width 3 gives "-005".
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string FormatX(int32_t value, int width) {
    char buf[16];
    // The cast to unsigned prints negative values in two's complement, so -1 gives "FFFFFFFF".
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(value), 16);
    std::string digits(buf, res.ptr);
    for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::string FormatShortest(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Whole numbers below this bound fit int64_t exactly and are printed as plain digits; to_chars
    // could pick an exponent form, such as "1e+05" for 100000.
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0) {
        if (value == 0) return "0";
        return std::to_string(static_cast<int64_t>(value));
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// Gives the days since 1970-01-01, negative before it. For that date itself y is 1969, era 4, yoe
// 369 and doy 306, so doe is 135080 and 4 * 146097 + 135080 - 719468 is 0.
int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    // Counts in 400-year eras starting in March so the leap day is last.
    int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to round down and keep
    // yoe within 0 to 399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;
    // Gives the days before month mp, counted from March as 0: April has mp = 1 and (153 + 2) / 5
    // = 31.
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {
bool Digits(std::string_view t, std::size_t at, std::size_t n, int& out) {
    if (at + n > t.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        out = out * 10 + (t[i] - '0');
    }
    return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
}  // namespace

std::optional<int64_t> ParseServerTime(std::string_view text) {
    std::string_view t = Trim(text);
    int year, month, day, hour, minute, second;
    // The length test comes first because the fixed positions after it are read without their own
    // bounds checks.
    if (t.size() < 19 || !Digits(t, 0, 4, year) || t[4] != '-' || !Digits(t, 5, 2, month) || t[7] != '-' ||
        !Digits(t, 8, 2, day) || (t[10] != ' ' && t[10] != 'T') || !Digits(t, 11, 2, hour) || t[13] != ':' ||
        !Digits(t, 14, 2, minute) || t[16] != ':' || !Digits(t, 17, 2, second))
        return std::nullopt;
    std::size_t at = 19;
    if (at < t.size() && t[at] == '.') {
        // Fraction digits must be present after the dot but are dropped, so the result is cut to
        // whole seconds.
        std::size_t start = ++at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
        if (at == start) return std::nullopt;
    }
    if (at < t.size() && t[at] == 'Z') ++at;
    // Anything left over is refused, including an offset such as "+02:00".
    if (at != t.size()) return std::nullopt;
    // The month is checked before DaysInMonth uses it as an index.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    // The day count is int64_t, which makes the product 64-bit; 1970-01-02 00:00:01 gives 86401.
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace engine
