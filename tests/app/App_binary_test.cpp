// The game binary end to end, headless: flags, the run report, bad flags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Options.h"

namespace fs = std::filesystem;

namespace {
// Starts the built executable through the shell and judges it by its exit status, its JSON report
// and what it leaves in its data folder; the Options tests call the parser in process instead.
// RunGame turns a command line into a status. TempDir gives a run that writes files a folder of
// its own, and the object has to live until the report has been read, because its destructor
// deletes the folder.
std::string Binary() { return std::string(SKYLANCE_BINARY_DIR) + "/bin/skylance"; }

// The environment text goes in front of the quoted path, so the shell takes a NAME=value there as
// a setting for this one command. std::system returns a wait status, not the exit code, hence the
// unpacking; -1 stands for anything but a normal exit and can't be mistaken for the 0 or 2 the
// tests expect.
int RunGame(const std::string& args, const std::string& environment = "") {
    std::string cmd = environment + " '" + Binary() + "' " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps test processes running side by side apart. std::rand alone would
        // not, since unseeded it gives the same sequence in each process; it separates the folders
        // made within one process.
        path = fs::temp_directory_path() / ("skylance-app-test-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::rand()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(GameBinary, HeadlessRunWritesTheReport) {
    TempDir dir;
    fs::path report = dir.path / "r.json";
    ASSERT_EQ(RunGame("--headless --scene TestScene --seconds 60 --seed 7 --data-dir '" + (dir.path / "data").string() + "' --report '" +
                  report.string() + "'"),
              0);
    std::ifstream in(report);
    // Stops here when there is no report, as parsing an empty stream would throw.
    ASSERT_TRUE(in.good());
    auto j = nlohmann::json::parse(in);
    for (const char* key : {"mode", "scene", "frames", "steps", "game_time", "errors", "warnings"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["scene"], "TestScene");
    // The tolerance is wider than one fixed step of 0.02 s.
    EXPECT_NEAR(j["game_time"].get<double>(), 60.0, 0.05);
    EXPECT_EQ(j["steps"].get<long long>(), 3000);  // 0.02 s fixed steps
    // 60 s at 60 frames a second, so frames and fixed steps are counted apart.
    EXPECT_EQ(j["frames"].get<long long>(), 3600);
    EXPECT_EQ(j["errors"].get<long long>(), 0);
    EXPECT_TRUE(fs::exists(dir.path / "data" / "skylance.log"));
}

TEST(GameBinary, BadFlagsExitWithUsage) {
    EXPECT_EQ(RunGame("--seconds"), 2);
    EXPECT_EQ(RunGame("--seconds -3"), 2);
    EXPECT_EQ(RunGame("--frobnicate"), 2);
    // Each flag is well formed; it is the combination that is refused.
    EXPECT_EQ(RunGame("--headless --screenshot x.png"), 2);
    EXPECT_EQ(RunGame("--help"), 0);
}

TEST(Options, ParsesEveryFlag) {
    Options o;
    std::string err;
    ASSERT_TRUE(o.Parse({"--headless", "--data-dir", "d", "--seconds", "1.5", "--seed", "42", "--input", "i.jsonl",
                         "--report", "r.json", "--lang", "en"},
                        err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "d");
    // seconds and seed are dereferenced, which is valid only once set, so the parse above is
    // asserted first.
    EXPECT_DOUBLE_EQ(*o.seconds, 1.5);
    EXPECT_EQ(*o.seed, 42u);
    EXPECT_EQ(o.inputFile, "i.jsonl");
    EXPECT_EQ(o.lang, "en");
    Options bad;
    EXPECT_FALSE(bad.Parse({"--seed", "x1"}, err));
    EXPECT_NE(err.find("--seed"), std::string::npos);
}
TEST(Options, OnlineAndWindowFlags) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string onlineOp;  // as given ("" = the default)
        // Expected window size and position; 0, 0 and -1, -1 are what stays when none is given.
        // Refused rows carry them only as filler.
        int w, h, x, y;
    };
    // The window takes two numbers or four: three are refused, and so are a negative size, an x as
    // separator and 100,100. --autopilot is accepted beside --online but not alone.
    const std::vector<Case> cases = {
        {{"--online"}, true, "", 0, 0, -1, -1},
        {{"--online", "4", "--headless", "--autopilot"}, true, "4", 0, 0, -1, -1},
        {{"--online", "--autopilot"}, true, "", 0, 0, -1, -1},  // the next flag is not its value
        {{"--online", "1"}, false, "", 0, 0, -1, -1},           // endless is not an online operation
        {{"--online", "x"}, false, "", 0, 0, -1, -1},
        {{"--online", "--mission", "1#0"}, false, "", 0, 0, -1, -1},
        {{"--online", "--sandbox", "2"}, false, "", 0, 0, -1, -1},
        {{"--autopilot"}, false, "", 0, 0, -1, -1},
        {{"--window", "800,450"}, true, "", 800, 450, -1, -1},
        {{"--window", "800,450,800,0"}, true, "", 800, 450, 800, 0},
        {{"--window", "800,450,800"}, false, "", 0, 0, -1, -1},
        {{"--window", "100,100"}, false, "", 0, 0, -1, -1},
        {{"--window", "800,-450"}, false, "", 0, 0, -1, -1},
        {{"--window", "800x450"}, false, "", 0, 0, -1, -1},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        Options o;
        std::string err;
        EXPECT_EQ(o.Parse(c.args, err), c.ok) << err;
        if (!c.ok) {
            EXPECT_FALSE(err.empty());
            continue;
        }
        EXPECT_EQ(o.onlineOperation, c.onlineOp);
        EXPECT_EQ(std::vector<int>({o.windowW, o.windowH, o.windowX, o.windowY}),
                  std::vector<int>({c.w, c.h, c.x, c.y}));
    }
}

// Every generator of the game follows --seed: a new player's name (drawn on the
// game's shared generator) comes out the same in two runs with one seed.
TEST(GameBinary, OneSeedGivesTheSameNewPlayerName) {
    // Each call has a new data folder, so no profile saved by an earlier call can supply the name.
    auto newPlayerName = [](int seed) {
        TempDir dir;
        fs::path report = dir.path / "r.json";
        EXPECT_EQ(RunGame("--headless --seconds 1 --seed " + std::to_string(seed) + " --data-dir '" +
                              (dir.path / "data").string() + "' --report '" + report.string() + "'",
                          "SKYLANCE_OFFLINE=1"),
                  0);
        std::ifstream in(report);
        // With exceptions off, a missing or broken report gives a value that is not an object, and
        // the name comes back empty.
        auto j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && j.contains("profile") ? j["profile"].value("name", "") : std::string();
    };
    const std::string first = newPlayerName(21);
    // Without this, two runs that both failed to report a name would count as equal.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(newPlayerName(21), first);
    EXPECT_NE(newPlayerName(22), first) << "the seed reaches the name's generator";
}
}  // namespace
