/*
 * Formats durations and numbers for the menus and adjusts short texts. The Persian duration is
 * joined from words and then passed once, as a whole, through LangFix, while the English one is
 * printed straight into a buffer. LangFix and Unmark hand their work to the database helpers.
 */
#include "menus/MenuText.h"

#include <cstdio>

#include "database/LangFix.h"
#include "database/NameRules.h"

namespace MenuText {

std::string LangFix(const std::string& text) { return LangFixText(text); }

std::string TimeToString(long long t, const std::string& zeroString) {
    if (t <= 0) return LangFix(zeroString);
    // Each remainder drops the larger units: 93784 seconds splits into d 1, h 2, m 3, s 4.
    const long long d = t / 86400, h = (t % 86400) / 3600, m = (t % 3600) / 60, s = t % 60;
    static const std::string day = "\u0631\u0648\u0632", hour = "\u0633\u0627\u0639\u062a",
                             minute = "\u062f\u0642\u06cc\u0642\u0647", second = "\u062b\u0627\u0646\u06cc\u0647";
    auto two = [](long long a, const std::string& wa) { return std::to_string(a) + " " + wa; };
    auto five = [](long long a, const std::string& wa, long long b, const std::string& wb) {
        return std::to_string(a) + " " + wa + " " + "\u0648" + " " + std::to_string(b) + " " + wb;
    };
    std::string out;
    // Shows the largest unit and the one right below it, leaving the second out when it is zero:
    // 86460 seconds gives one day, without its minute.
    if (t >= 86400) out = h >= 1 ? five(d, day, h, hour) : two(d, day);
    else if (h >= 1) out = m >= 1 ? five(h, hour, m, minute) : two(h, hour);
    else if (m >= 1) out = s >= 1 ? five(m, minute, s, second) : two(m, minute);
    else out = two(s, second);
    return LangFix(out);
}

std::string TimeToStringEn(long long t, const std::string& zeroString) {
    if (t <= 0) return zeroString;
    char buf[64];
    const long long d = t / 86400, h = (t % 86400) / 3600, m = (t % 3600) / 60, s = t % 60;
    if (t >= 86400) {
        if (h == 0) std::snprintf(buf, sizeof buf, "%lldd", d);
        else std::snprintf(buf, sizeof buf, "%lldd %lldh", d, h);
    } else if (h >= 1) {
        // 3720 seconds gives 01:02 here as hours and minutes; 62 seconds gives the same text in
        // the next branch as minutes and seconds.
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", h, m);
    } else if (m >= 1) {
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, s);
    } else {
        std::snprintf(buf, sizeof buf, "00:%02lld", s);
    }
    return buf;
}

std::string Unmark(const std::string& text) { return CleanName(text); }

std::string ReplaceAt(const std::string& input, std::size_t index, char newChar) {
    std::string out = input;
    // The index counts bytes, so in UTF-8 text it should point at a single-byte character.
    if (index < out.size()) out[index] = newChar;
    return out;
}

std::string Thousands(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    int n = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Digits are put in front from the right, with a comma before the 4th, 7th and so on:
        // 1234567 grows from 567 to 4,567. Testing n first avoids a trailing comma.
        if (n && n % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++n;
    }
    return value < 0 ? "-" + out : out;
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace MenuText
