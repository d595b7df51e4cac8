#pragma once
// The crash reporter of this edition: the log facade's lines go to
// "crash/log.txt" and non-fatal errors to "crash/nonfatal.jsonl" in the data
// folder, both size-bounded. Nothing is written until the player has agreed to
// collection (the "gdpr_consent" tag); lines before that are dropped, not
// queued. Every line is redacted first: identifiers, codes, tokens and request
// bodies never reach these files.
#include <string>
#include <string_view>

class CrashReporter {
public:
    static constexpr const char* LogFile = "crash/log.txt";
    static constexpr const char* NonFatalFile = "crash/nonfatal.jsonl";
    static constexpr std::size_t MaxLogBytes = 64 * 1024;
    static constexpr std::size_t MaxNonFatalBytes = 32 * 1024;

    // level: "I", "W" or "E".
    static void Log(char level, std::string_view line);
    static void RecordNonFatal(std::string_view message);
    // Lines held since the last write reach the file (at quit, after errors).
    static void Flush();

    // The line with every secret-looking part replaced by "***" and any JSON
    // body by "{...}".
    static std::string Redact(std::string_view line);
};
