#pragma once
// Where the string cipher's pass phrase comes from; the first one found wins:
//  1. the environment variable "SKYLANCE_CIPHER_PASS", when not empty;
//  2. the file "cipher.pass" in the data folder: its whole text without the
//     trailing line break(s), when not empty;
//  3. the build's default, the CMake cache variable SKYLANCE_CIPHER_PASS.
// Every copy of the game that must read the same files needs the same phrase.
#include <filesystem>
#include <string>

class CipherPassPhrase {
public:
    enum class Source { Environment, DataFile, BuildDefault };
    struct Resolved {
        std::string pass;
        Source source;
    };

    // An empty dataDir skips the file. Logs which source was used, never the phrase.
    static Resolved Resolve(const std::filesystem::path& dataDir);
    static std::string BuildDefault();
    static const char* Describe(Source source);

    static constexpr const char* EnvironmentVariable = "SKYLANCE_CIPHER_PASS";
    static constexpr const char* FileName = "cipher.pass";
};
