/*
 * Redacts log lines and error messages and appends them to two bounded files, provided the player
 * has agreed to collection. Log collects lines in a shared buffer that Flush writes as one block;
 * RecordNonFatal bypasses the buffer and writes its JSON record at once. Both share a busy flag,
 * which keeps lines logged during a write from re-entering the reporter.
 */
#include "services/CrashReporter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>

#include "services/LocalRecords.h"
#include "services/TarvikAnalytics.h"

namespace {
std::string& Pending() {
    static std::string p;
    return p;
}
// The facade may log while a record is written (a storage warning); such lines
// are not recorded again.
bool& Busy() {
    static bool b = false;
    return b;
}

// '=' belongs to a run, so "token=abc" reaches Redact as one piece and is split there. Spaces,
// colons and quotes end a run.
bool TokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+' || c == '/' || c == '=' ||
           c == '.';
}

bool SecretName(std::string_view word) {
    std::string w(word);
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static constexpr std::array<std::string_view, 12> names = {"id",      "token",    "code",   "restore",
                                                               "pass",    "password", "secret", "key",
                                                               "session", "auth",     "mainid", "deviceid"};
    // A match at the end of the word is enough: "userId" is lowered to "userid" and caught by
    // "id".
    for (std::string_view n : names)
        if (w == n || (w.size() > n.size() && w.compare(w.size() - n.size(), n.size(), n) == 0)) return true;
    return false;
}

// Long runs of letters and digits with at least one digit look like ids or tokens.
bool LooksLikeToken(std::string_view run) {
    // Both conditions must hold: a run of 12 characters with a digit is masked, a long word
    // without digits stays readable.
    if (run.size() < 12) return false;
    return std::any_of(run.begin(), run.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}
}  // namespace

std::string CrashReporter::Redact(std::string_view line) {
    std::string in(line);
    // Request and answer bodies: everything between the first '{' and the last '}'.
    if (auto open = in.find('{'); open != std::string::npos) {
        auto close = in.rfind('}');
        // The span is greedy: "a {b} c {d} e" becomes "a {...} e". A body without its closing
        // brace, as in a truncated line, is cut to the end of the text.
        in.replace(open, close == std::string::npos || close < open ? in.size() - open : close - open + 1, "{...}");
    }
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    // Carries a secret name over to the following run: in "token: abc" the name is copied, the
    // flag is set, and "abc" comes out as "***".
    bool hideNext = false;
    while (i < in.size()) {
        if (!TokenChar(in[i])) {
            out.push_back(in[i++]);
            continue;
        }
        std::size_t j = i;
        while (j < in.size() && TokenChar(in[j])) ++j;
        std::string_view run(in.data() + i, j - i);
        // "name=value", "name: value", "name value" after a secret name.
        std::size_t k = j;
        while (k < in.size() && (in[k] == ' ' || in[k] == ':' || in[k] == '=' || in[k] == '"')) ++k;
        const bool named = SecretName(run.substr(0, run.find('=')));
        // The name stays for the reader and only the value goes: "code=77" becomes "code=***".
        if (auto eq = run.find('='); eq != std::string_view::npos && SecretName(run.substr(0, eq))) {
            out.append(run.substr(0, eq + 1)).append("***");
        } else if (hideNext || LooksLikeToken(run)) {
            out.append("***");
        } else {
            out.append(run);
        }
        // Set only if a separator follows the name and more text comes after it, so a name that
        // ends the line hides nothing.
        hideNext = named && k > j && k < in.size();
        i = j;
    }
    return out;
}

void CrashReporter::Log(char level, std::string_view line) {
    if (Busy() || !TarvikAnalytics::CollectionAllowed()) return;
    std::string text = Redact(line);
    // A buffered line is the level, a space and the redacted text. Redaction happens before
    // buffering, so the buffer holds no raw text.
    Pending().append(1, level).append(" ").append(text).push_back('\n');
    // Errors are kept at once: the run may end before the next write.
    if (level == 'E' || Pending().size() > 4096) Flush();
}

void CrashReporter::Flush() {
    if (Pending().empty() || Busy()) return;
    Busy() = true;
    std::string lines;
    // The buffer is emptied before the append, so no line is written twice.
    lines.swap(Pending());
    // AppendLine adds a newline of its own; keeping this one would leave a blank line after each
    // block.
    if (lines.back() == '\n') lines.pop_back();
    LocalRecords::AppendLine(LogFile, lines, MaxLogBytes);
    Busy() = false;
}

void CrashReporter::RecordNonFatal(std::string_view message) {
    if (Busy() || !TarvikAnalytics::CollectionAllowed()) return;
    Busy() = true;
    nlohmann::json j;
    j["time"] = LocalRecords::WallTime();
    j["error"] = Redact(message);
    LocalRecords::AppendLine(NonFatalFile, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             MaxNonFatalBytes);
    Busy() = false;
}
