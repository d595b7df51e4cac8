/*
 * Runs the built command-line tool through the shell and checks its exit codes and printed text.
 * Each test puts its files under the temp directory with the process id in their names, then hands
 * the tool their quoted paths. Data crosses between tool and in-process Cipher both ways: one test
 * decrypts here what the tool encrypted, the other has the tool read what was encrypted here. The
 * pass phrase set on Cipher stays in force for later calls, so each test sets its own first.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/FileStorage.h"
#include "core/Cipher.h"

namespace fs = std::filesystem;

namespace {
struct Result {
    int rc;
    std::string out;
};

// args goes to the shell as written, so callers quote their own paths. Stderr is merged into out,
// which lets tests search error text but means a stray diagnostic would break an exact comparison.
Result Tool(const std::string& args, const std::string& input = "") {
    fs::path in = fs::temp_directory_path() / ("skylance-tool-in-" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // shell opens it.
    std::ofstream(in, std::ios::binary) << input;
    std::string cmd = "'" + std::string(SKYLANCE_BINARY_DIR) + "/bin/skylance-tool' " + args + " <'" + in.string() +
                      "' 2>&1";
    Result r{-1, ""};
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        int status = ::pclose(p);
        // rc stays -1 when popen fails or a signal ended the shell, so it never matches an
        // expected exit code.
        r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::remove(in);
    return r;
}

TEST(ToolCipher, RoundTripAndPassFiles) {
    fs::path pass = fs::temp_directory_path() / ("skylance-pass-" + std::to_string(::getpid()));
    fs::path other = pass.string() + "-other";
    // The trailing newline is deliberate: the phrase set on Cipher below lacks it, yet must
    // decrypt the tool's output.
    std::ofstream(pass) << "operators-secret\n";
    std::ofstream(other) << "another-secret";
    const std::string text = "{\"gold\":5,\"name\":\"خلبان\"}";
    Result enc = Tool("cipher encrypt --pass-file '" + pass.string() + "'", text);
    ASSERT_EQ(enc.rc, 0) << enc.out;
    Result dec = Tool("cipher decrypt --pass-file '" + pass.string() + "'", enc.out);
    EXPECT_EQ(dec.rc, 0);
    EXPECT_EQ(dec.out, text);
    // The same text under the game's own pass phrase is readable by the game.
    Cipher::SetPassPhrase("operators-secret");
    EXPECT_EQ(Cipher::Decrypt(enc.out).value_or(""), text);
    Result wrong = Tool("cipher decrypt --pass-file '" + other.string() + "'", enc.out);
    EXPECT_EQ(wrong.rc, 1);
    EXPECT_NE(wrong.out.find("cannot decrypt"), std::string::npos);
    EXPECT_EQ(wrong.out.find(text), std::string::npos);
    EXPECT_EQ(Tool("cipher decrypt --pass-file /does/not/exist", enc.out).rc, 1);
    EXPECT_EQ(Tool("cipher encrypt --bogus", "x").rc, 2);
    fs::remove(pass);
    fs::remove(other);
}

TEST(ToolProfile, ShowsTheStoredProfileButNotTheId) {
    fs::path dir = fs::temp_directory_path() / ("skylance-profile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    EXPECT_EQ(Tool("profile show --data-dir '" + dir.string() + "'").rc, 1);
    {
        // The inner scope destroys the store before the tool opens the same directory.
        engine::FileStorage store(dir.string());
        Cipher::SetPassPhrase("profile-show-test");
        store.SetString("ClientData", *Cipher::Encrypt("{\"name\":\"Ace\",\"gold\":77}"));
        store.SetString("ClientId", *Cipher::Encrypt("0123456789abcdef01234567"));
        store.Save();
    }
    std::ofstream(dir / "cipher.pass") << "profile-show-test";
    Result r = Tool("profile show --data-dir '" + dir.string() + "'");
    EXPECT_EQ(r.rc, 0) << r.out;
    // The stored JSON has no space after the colon, so this matches reformatted output, not an
    // echo of the stored text.
    EXPECT_NE(r.out.find("\"gold\": 77"), std::string::npos);
    EXPECT_EQ(r.out.find("0123456789abcdef01234567"), std::string::npos);
    fs::remove(dir / "cipher.pass");
    EXPECT_EQ(Tool("profile show --data-dir '" + dir.string() + "'").rc, 1);  // wrong pass phrase now
    fs::remove_all(dir);
}
}  // namespace
