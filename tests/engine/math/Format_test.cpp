/*
 * Runs the number and time conversions through tables of inputs and expected results, then checks
 * a stopwatch against real sleeps. The parsers return an empty optional for text they refuse, so
 * no number has to stand for failure. One test replaces the global locale of the process and must
 * put it back, or later tests in the same run would inherit it.
 */
#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <cmath>
#include <thread>

#include "engine/math/Format.h"
#include "engine/math/Stopwatch.h"

using namespace engine;

TEST(Format, RoundHalfEven) {
    struct Case { double in, out; };
    const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},   {-0.5, -0}, {-1.5, -2}, {-2.5, -2},
                          {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7},    {1e300, 1e300}};
    // 1e300 fits no integer type, so rounding can't go through one. -0 equals 0 in this
    // comparison, so either zero passes for -0.5.
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Format, NumberFormatsTable) {
    struct Case { std::string got, want; };
    // Ties go to the even digit: 0.25 gives 0.2, but 0.35 gives 0.4. A negative value that rounds
    // to zero loses its sign. The widths of D2 and X4 are minimums, so longer numbers stay whole,
    // and -1 prints as its 32-bit pattern.
    const Case cases[] = {
        {FormatN0(0), "0"},
        {FormatN0(999), "999"},
        {FormatN0(1000), "1,000"},
        {FormatN0(1234567.49), "1,234,567"},
        {FormatN0(-1234567), "-1,234,567"},
        {FormatN0(0.5), "0"},
        {FormatN0(1.5), "2"},
        {FormatN0(2.5), "2"},
        {FormatN0(999999.5), "1,000,000"},
        {FormatN0(-0.4), "0"},
        {FormatN0(-0.0), "0"},
        {FormatN0(1e21), "1,000,000,000,000,000,000,000"},
        {FormatN1(1234.56), "1,234.6"},
        {FormatN1(0.25), "0.2"},
        {FormatN1(0.35), "0.4"},
        {FormatN1(0.15), "0.2"},
        {FormatN1(0.05), "0.0"},
        {FormatN1(0.051), "0.1"},
        {FormatN1(-0.04), "0.0"},
        {FormatN1(9.96), "10.0"},
        {FormatN1(3), "3.0"},
        {FormatF1(1234.56), "1234.6"},
        {FormatF1(-2.25), "-2.2"},
        {FormatD2(5), "05"},
        {FormatD2(123), "123"},
        {FormatD2(-5), "-05"},
        {FormatD2(0), "00"},
        {FormatX4(0x4a), "004A"},
        {FormatX4(0x1F600), "1F600"},
        {FormatX4(-1), "FFFFFFFF"},
        {FormatShortest(5.0), "5"},
        {FormatShortest(1e6), "1000000"},
        {FormatShortest(0.1), "0.1"},
        {FormatShortest(-2.5), "-2.5"},
        {FormatN0(NAN), "NaN"},
        {FormatN1(-INFINITY), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, ParsersAcceptPlainNumbersOnly) {
    EXPECT_EQ(ParseDouble("1.5"), 1.5);
    EXPECT_EQ(ParseDouble(" -2.25 "), -2.25);
    EXPECT_EQ(ParseDouble("+3"), 3.0);
    EXPECT_EQ(ParseDouble("1e+06"), 1e6);
    EXPECT_EQ(ParseFloat("0.35"), 0.35f);
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
    // Too large for 32 bits, so the value must not pass through an int on the way.
    EXPECT_EQ(ParseInt64("9000000000"), 9000000000LL);
    // "1e400" is well formed but beyond the range of a double; it counts as a failure, not as
    // infinity.
    const char* badFloats[] = {"", " ", "1,5", "1.5x", "abc", "inf", "nan", "+-1", "1e400", "--1", "0x10"};
    for (const char* t : badFloats) EXPECT_FALSE(ParseDouble(t)) << t;
    // 2147483648 and -2147483649 lie one past either end of a 32-bit int: overflow is refused, not
    // wrapped round.
    const char* badInts[] = {"", "1.0", "12a", "2147483648", "-2147483649", "+", "1 2"};
    for (const char* t : badInts) EXPECT_FALSE(ParseInt(t)) << t;
}

namespace {
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3, not the digit, asks for groups of three.
    std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST(Format, ParsingAndFormattingIgnoreTheLocale) {
    // A global locale with "," decimals (as on many player machines) changes
    // stream output but not ours.
    std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // A stream takes the global locale when it is constructed, so the probe has to come after the
    // switch. It proves that the comma is in force; without that the checks below would show
    // nothing.
    std::ostringstream probe;
    probe << 1.5;
    EXPECT_EQ(probe.str(), "1,5");
    EXPECT_EQ(ParseDouble("1.5"), 1.5);
    EXPECT_FALSE(ParseDouble("1,5"));
    EXPECT_EQ(FormatN1(1234.5), "1,234.5");
    EXPECT_EQ(FormatF1(0.75), "0.8");
    // The facet made with new belongs to its locale, which frees it, so there is no delete here.
    std::locale::global(saved);
}

TEST(Format, ServerTimeTable) {
    // The optional keeps failure apart from -1, which is the valid second before 1970.
    struct Case { const char* text; std::optional<int64_t> want; };
    // Results are whole seconds since 1970 in UTC; a fraction is dropped, so 56.789 and 56 give
    // the same number. February 29 passes in 2024 but not in 2023. One final Z is accepted, a
    // numeric offset is not.
    const Case cases[] = {
        {"1970-01-01 00:00:00", 0},
        {"2024-02-29 12:34:56", 1709210096},
        {"2024-02-29T12:34:56", 1709210096},
        {"2024-02-29T12:34:56Z", 1709210096},
        {"2024-02-29 12:34:56.789", 1709210096},
        {"2024-02-29T12:34:56.5Z", 1709210096},
        {" 2000-01-01 00:00:00\n", 946684800},
        {"1969-12-31 23:59:59", -1},
        {"2023-02-29 00:00:00", std::nullopt},
        {"2024-13-01 00:00:00", std::nullopt},
        {"2024-04-31 00:00:00", std::nullopt},
        {"2024-01-01 24:00:00", std::nullopt},
        {"2024-01-01 00:60:00", std::nullopt},
        {"2024-01-01 00:00:60", std::nullopt},
        {"2024-01-01", std::nullopt},
        {"2024-1-01 00:00:00", std::nullopt},
        {"2024-01-01 00:00:00.", std::nullopt},
        {"2024-01-01 00:00:00+02:00", std::nullopt},
        {"2024-01-01 00:00:00ZZ", std::nullopt},
        {"2024/01/01 00:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseServerTime(c.text), c.want) << c.text;
}

TEST(Format, StopwatchAccumulatesOnlyWhileRunning) {
    Stopwatch s;
    EXPECT_FALSE(s.IsRunning());
    EXPECT_EQ(s.ElapsedMilliseconds(), 0);
    s.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s.Stop();
    // Read after Stop, so the second sleep must leave it unchanged.
    int64_t stopped = s.ElapsedMilliseconds();
    EXPECT_GE(stopped, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(s.ElapsedMilliseconds(), stopped);
    s.Restart();
    EXPECT_TRUE(s.IsRunning());
    // The extra second leaves room for a busy machine between Restart and this reading.
    EXPECT_LT(s.ElapsedSeconds(), stopped / 1000.0 + 1.0);
    // The watch is still running when it is reset, and must read 0 straight afterwards.
    s.Reset();
    EXPECT_EQ(s.ElapsedMilliseconds(), 0);
}
