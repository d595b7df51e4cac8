/*
 * Picks the cipher's pass phrase: a non-empty environment variable wins, then cipher.pass in the
 * data folder, then the build's default. Resolve does not store its choice; the caller keeps it.
 */
#include "core/CipherPassPhrase.h"

#include <cstdlib>
#include <system_error>

#include "core/CipherBuildDefault.h"
#include "engine/platform/FileOps.h"
#include "services/TarvikDebug.h"

namespace {
// Removes only line breaks, as editors add them: "abc \r\n" becomes "abc " with its space kept.
std::string WithoutTrailingLineBreaks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}
}  // namespace

std::string CipherPassPhrase::BuildDefault() { return SKYLANCE_CIPHER_PASS_DEFAULT; }

const char* CipherPassPhrase::Describe(Source source) {
    switch (source) {
        case Source::Environment: return "the environment variable SKYLANCE_CIPHER_PASS";
        case Source::DataFile: return "the data folder's cipher.pass";
        case Source::BuildDefault: return "the build's default";
    }
    return "unknown";
}

CipherPassPhrase::Resolved CipherPassPhrase::Resolve(const std::filesystem::path& dataDir) {
    // The default stands until a better source replaces it, so every path returns a result.
    Resolved result{BuildDefault(), Source::BuildDefault};
    if (const char* env = std::getenv(EnvironmentVariable); env && *env) {
        result = {env, Source::Environment};
    } else if (!dataDir.empty()) {
        const auto file = dataDir / FileName;
        // With an error code, exists does not throw on a file system error; the file then counts
        // as absent, without a warning.
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            std::string text;
            const bool read = engine::fileops::ReadAll(file.string(), text);
            text = WithoutTrailingLineBreaks(std::move(text));
            if (!read || text.empty()) {
                TarvikDebug::LogWarning("Cipher: cipher.pass is empty or unreadable; using the build's default");
            } else {
                result = {std::move(text), Source::DataFile};
            }
        }
    }
    // Logs the source only, never the phrase.
    TarvikDebug::Log(std::string("Cipher: pass phrase from ") + Describe(result.source), DebugMODE::ExtendedDebug);
    return result;
}
