/*
 * Checks where the cipher's pass phrase comes from: the environment variable wins over a file in
 * the data folder, which wins over the phrase built into the program. Each test works in its own
 * temporary folder with the variable unset, and the last one follows a phrase from the file into
 * Cipher itself.
 */
#include "core/CipherPassPhrase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "engine/base/Log.h"
#include "core/Cipher.h"

namespace {
namespace fs = std::filesystem;

class CipherPassPhraseTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // A variable set in the developer's shell would win over the other sources and break the
        // tests, so it is remembered, unset and put back in TearDown.
        if (const char* env = std::getenv(CipherPassPhrase::EnvironmentVariable)) savedEnv_ = env;
        unsetenv(CipherPassPhrase::EnvironmentVariable);
        dir_ = fs::temp_directory_path() / ("skylance-pass-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        if (savedEnv_) setenv(CipherPassPhrase::EnvironmentVariable, savedEnv_->c_str(), 1);
        engine::Log::SetEchoToStderr(true);
    }
    void WriteFile(const std::string& text) {
        // Binary mode keeps a \r\n in the text exactly as the test wrote it.
        std::ofstream(dir_ / CipherPassPhrase::FileName, std::ios::binary) << text;
    }

    fs::path dir_;
    std::optional<std::string> savedEnv_;
};

TEST_F(CipherPassPhraseTest, SourcesInOrderOfStrength) {
    using Source = CipherPassPhrase::Source;
    EXPECT_FALSE(CipherPassPhrase::BuildDefault().empty());

    // Each step adds a stronger source and leaves the weaker ones in place, so the result shows
    // precedence and not mere presence.
    auto r = CipherPassPhrase::Resolve(dir_);
    EXPECT_EQ(r.source, Source::BuildDefault);
    EXPECT_EQ(r.pass, CipherPassPhrase::BuildDefault());

    WriteFile("from the file\r\n");
    r = CipherPassPhrase::Resolve(dir_);
    EXPECT_EQ(r.source, Source::DataFile);
    EXPECT_EQ(r.pass, "from the file");  // the line break an editor adds is not part of it

    EXPECT_EQ(CipherPassPhrase::Resolve({}).source, Source::BuildDefault);  // no data folder, no file

    setenv(CipherPassPhrase::EnvironmentVariable, "from the environment", 1);
    r = CipherPassPhrase::Resolve(dir_);
    EXPECT_EQ(r.source, Source::Environment);
    EXPECT_EQ(r.pass, "from the environment");

    setenv(CipherPassPhrase::EnvironmentVariable, "", 1);  // empty counts as unset
    EXPECT_EQ(CipherPassPhrase::Resolve(dir_).source, Source::DataFile);
}

TEST_F(CipherPassPhraseTest, EmptyFileFallsBackToTheBuildDefault) {
    WriteFile("\n");
    const auto r = CipherPassPhrase::Resolve(dir_);
    EXPECT_EQ(r.source, CipherPassPhrase::Source::BuildDefault);
    EXPECT_EQ(r.pass, CipherPassPhrase::BuildDefault());
}

TEST_F(CipherPassPhraseTest, CipherUsesTheDataFolderSetting) {
    WriteFile("folder phrase");
    Cipher::UsePassPhraseFrom(dir_);
    const auto text = Cipher::Encrypt("profile");
    ASSERT_TRUE(text.has_value());

    // The text must fail under the built-in phrase first; otherwise the success below would not
    // show that the file's phrase was used.
    Cipher::SetPassPhrase(CipherPassPhrase::BuildDefault());
    EXPECT_FALSE(Cipher::Decrypt(*text).has_value());
    Cipher::SetPassPhrase("folder phrase");
    EXPECT_EQ(Cipher::Decrypt(*text), "profile");
}

}  // namespace
