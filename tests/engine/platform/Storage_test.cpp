/*
 * Checks the stored preferences and data-folder files of FileStorage, and the same calls on
 * MemoryStorage. The usual pattern is to fill a store, let it go out of scope and open another on
 * the same folder, so that what is read must have come from disk. Damage and leftovers are planted
 * with WriteRaw, behind the store's back. Log's error count, reset just before a store is opened,
 * tells whether loading reported a problem. Two tests fork, one to get the pid of a finished
 * process and one to kill a writer in the middle of saving.
 */
#include <functional>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/FileStorage.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/platform/TempDir.h"

using engine::FileStorage;
using testutil::TempDir;

namespace {

void WriteRaw(const std::string& path, const std::string& text) {
    // Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is
    // flushed and closed by the end of the statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadRaw(const std::string& path) {
    std::string out;
    engine::fileops::ReadAll(path, out);
    return out;
}

// Collects file names that start with the prefix; rfind from position 0 can only match at the very
// start. Directory order is unspecified, so callers look at the count or at a single match.
std::vector<std::string> Matching(const TempDir& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    return out;
}

// gtest builds a new fixture for each test, so each has its own folder. With the echo off,
// expected errors stay out of the output but are still counted.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
    TempDir dir;
};

}  // namespace

TEST_F(StorageTest, PrefsRoundTripThroughTheFile) {
    {
        FileStorage store(dir.Path());
        store.SetInt("ClientNo", 5);
        // The smallest 32-bit int. It is written as a subtraction because 2147483648 does not fit
        // an int before the minus is applied.
        store.SetInt("Negative", -2147483647 - 1);
        store.SetFloat("Sensitivity", 1.25f);
        store.SetString("ClientUN", "pilot \"one\"\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85");
        store.SetString("Empty", "");
        store.SetInt("Gone", 1);
        store.DeleteKey("Gone");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.IsDirty());
    }
    FileStorage again(dir.Path());
    EXPECT_EQ(again.GetInt("ClientNo"), 5);
    EXPECT_EQ(again.GetInt("Negative"), -2147483647 - 1);
    EXPECT_FLOAT_EQ(again.GetFloat("Sensitivity"), 1.25f);
    EXPECT_EQ(again.GetString("ClientUN"), "pilot \"one\"\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85");
    // An empty text is still an entry, unlike a deleted key.
    EXPECT_TRUE(again.HasKey("Empty"));
    EXPECT_FALSE(again.HasKey("Gone"));
    // The integer is stored as an integer, not as "5.0".
    EXPECT_NE(ReadRaw(again.PrefsPath()).find("\"ClientNo\": 5,"), std::string::npos);
}

TEST_F(StorageTest, TextsThatAreNotUtf8SurviveTheFile) {
    // Strings with zero bytes are built with an explicit length, since a plain literal would end
    // at the first zero.
    const std::vector<std::string> texts = {
        std::string("\xff\xfe\x00\x01", 4), "\xc3", "\xed\xa0\x80" /* surrogate */,
        "\xc0\xaf" /* overlong */, "ok \xf0\x9f\x9b\xa9 plane", std::string(1, '\0'), "ab", "abc"};
    {
        FileStorage store(dir.Path());
        for (std::size_t i = 0; i < texts.size(); ++i) store.SetString(std::to_string(i) + "t", texts[i]);
        // A key that is not valid UTF-8 has to survive as well, not only values.
        store.SetString(std::string("key\xff"), "v");
        ASSERT_TRUE(store.Save());
    }
    // Reset here so that the count covers only the loading below.
    engine::Log::ResetCounters();
    FileStorage store(dir.Path());
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(store.GetString(std::to_string(i) + "t"), texts[i]) << i;
    EXPECT_EQ(store.GetString(std::string("key\xff")), "v");
    EXPECT_NE(ReadRaw(store.PrefsPath()).find("\xf0\x9f\x9b\xa9"), std::string::npos);  // valid UTF-8 stays readable
}

TEST_F(StorageTest, KindsDoNotMixAndDefaultsApply) {
    engine::MemoryStorage store;
    store.SetString("k", "12");
    // The text "12" is not turned into a number: an entry of another kind counts as missing, so
    // the default 7 comes back.
    EXPECT_EQ(store.GetInt("k", 7), 7);
    EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
    store.SetInt("k", 3);  // a key holds one kind: the int replaces the text
    EXPECT_EQ(store.GetInt("k"), 3);
    EXPECT_EQ(store.GetString("k", "none"), "none");
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("k"));
}

TEST_F(StorageTest, DestructorSavesUnsavedChangesAndDeleteAllPersists) {
    {
        FileStorage store(dir.Path());
        // No Save() on purpose: leaving the scope has to write the change.
        store.SetInt("a", 1);
    }
    {
        FileStorage store(dir.Path());
        EXPECT_EQ(store.GetInt("a"), 1);
        // The emptied state has to reach the file too, or the old value would be back on the next
        // start.
        store.DeleteAll();
        ASSERT_TRUE(store.Save());
    }
    FileStorage store(dir.Path());
    EXPECT_FALSE(store.HasKey("a"));
}

TEST_F(StorageTest, LeftoverTempFileFromAKilledSaveIsIgnoredAndRemoved) {
    {
        FileStorage store(dir.Path());
        store.SetInt("Graphics", 2);
        ASSERT_TRUE(store.Save());
    }
    // A save killed before its rename: a half-written temporary file next to the
    // real one, named after a writer that is gone.
    pid_t gone = ::fork();
    // The child leaves at once through _exit, without running cleanup that belongs to the parent.
    // Waiting for it then makes sure that its pid names a finished process.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // A temporary name holds the pid of its writer, which is how a leftover is told from a save
    // still in progress.
    std::string temp = engine::fileops::TempPrefixFor(dir.File("prefs.json")) + std::to_string(gone) + "-0";
    WriteRaw(temp, "{\"version\":1,\"ints\":{\"Graph");
    // One of a writer still running (another instance on the same folder) stays.
    std::string live = engine::fileops::TempPrefixFor(dir.File("Dic0.txt")) + std::to_string(::getppid()) + "-3";
    // The parent of the test process is running, so its pid stands for a live writer.
    WriteRaw(live, "partial");
    engine::Log::ResetCounters();
    // Opening the store is what clears leftovers away.
    FileStorage store(dir.Path());
    EXPECT_EQ(store.GetInt("Graphics"), 2);
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
    EXPECT_TRUE(Matching(dir, "prefs.json.tmp-").empty());
    EXPECT_EQ(Matching(dir, "Dic0.txt.tmp-").size(), 1u);
    // Temporary files never show in listings.
    EXPECT_EQ(store.ListFiles(), std::vector<std::string>{"prefs.json"});
}

TEST_F(StorageTest, DamagedFilesAreKeptAsideAndAnEmptyStoreIsUsed) {
    // A truncated save (what a non-atomic writer leaves), garbage, the wrong shape,
    // a value of the wrong kind, an empty file.
    const std::vector<std::string> damaged = {
        "{\n\t\"version\": 1,\n\t\"ints\": {\n\t\t\"Graphics\": 2",
        "\x01\x02garbage",
        "[1,2,3]",
        "{\"version\":1,\"ints\":{\"a\":\"text\"}}",
        "",
    };
    for (const auto& text : damaged) {
        SCOPED_TRACE(text);
        // Each case gets a fresh folder, as the fixture's own would carry files over from the case
        // before.
        TempDir d;
        WriteRaw(d.File("prefs.json"), text);
        engine::Log::ResetCounters();
        {
            FileStorage store(d.Path());
            EXPECT_FALSE(store.HasKey("Graphics"));
            // Only prefs.json was planted, with no earlier copy to fall back on, so the store
            // starts empty and reports one error.
            EXPECT_EQ(engine::Log::ErrorCount(), 1u);
            auto aside = Matching(d, "prefs.json.damaged-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(ReadRaw(d.File(aside[0])), text);  // kept byte for byte
            // The store works normally afterwards.
            store.SetInt("Graphics", 1);
            ASSERT_TRUE(store.Save());
        }
        FileStorage store(d.Path());
        EXPECT_EQ(store.GetInt("Graphics"), 1);
    }
}

// One damaged byte must not turn a returning player into a new one: the save
// before the last is kept as prefs.json.bak, and a damaged file falls back to
// it with every whole entry the damaged file still holds laid over it.
TEST_F(StorageTest, DamagedFileFallsBackToTheEarlierCopyAndKeepsWhatStillReads) {
    const std::string data(3000, 'D');
    struct Case {
        std::string name;
        std::function<std::string(const std::string&)> damage;  // the last good text -> what is left
        int gold;                                               // "Gold" (2 in the earlier copy, 3 in the last save)
        std::string zulu;  // the last string entry: "new" when read from the damaged file
    };
    // Both cuts leave the integers whole, so Gold is 3 from the damaged file, while Zulu comes
    // last, is lost and falls back to "old". In the other three cases nothing can be read, so both
    // values come from the earlier copy. "<removed>" is a marker for the loop below, not file
    // content.
    const std::vector<Case> cases = {
        {"cut by 40 bytes", [](const std::string& t) { return t.substr(0, t.size() - 40); }, 3, "old"},
        {"cut in the strings", [](const std::string& t) { return t.substr(0, t.find("\"ClientId\"") + 20); }, 3, "old"},
        {"garbage", [](const std::string&) { return std::string("\x01\x02garbage"); }, 2, "old"},
        {"emptied", [](const std::string&) { return std::string(); }, 2, "old"},
        {"removed", [](const std::string&) { return std::string("<removed>"); }, 2, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        {
            FileStorage store(d.Path());
            store.SetInt("Gold", 2);
            store.SetString("ClientData", data);
            store.SetString("ClientId", "id-1");
            store.SetString("Zulu", "old");
            ASSERT_TRUE(store.Save());
            store.SetInt("Gold", 3);
            store.SetString("Zulu", "new");
            // The second save turns the first state, Gold 2 and Zulu "old", into prefs.json.bak.
            ASSERT_TRUE(store.Save());
        }
        ASSERT_TRUE(std::filesystem::exists(d.File("prefs.json.bak")));
        const std::string left = c.damage(ReadRaw(d.File("prefs.json")));
        if (left == "<removed>") std::filesystem::remove(d.File("prefs.json"));
        else WriteRaw(d.File("prefs.json"), left);
        engine::Log::ResetCounters();
        {
            FileStorage store(d.Path());
            EXPECT_EQ(engine::Log::ErrorCount(), 1u) << "a fallback is never silent";
            EXPECT_EQ(store.GetString("ClientData"), data);
            EXPECT_EQ(store.GetString("ClientId"), "id-1");
            EXPECT_EQ(store.GetInt("Gold"), c.gold);
            EXPECT_EQ(store.GetString("Zulu"), c.zulu);
            // A removed file leaves nothing that could be kept aside.
            if (left != "<removed>") {
                auto aside = Matching(d, "prefs.json.damaged-");
                ASSERT_EQ(aside.size(), 1u);
                EXPECT_EQ(ReadRaw(d.File(aside[0])), left);
            }
            // Writes the merged state back, so the next opening finds a whole file and logs
            // nothing.
            ASSERT_TRUE(store.Save());
        }
        engine::Log::ResetCounters();
        FileStorage again(d.Path());
        EXPECT_EQ(engine::Log::ErrorCount(), 0u) << "repaired by the next save";
        EXPECT_EQ(again.GetString("ClientId"), "id-1");
    }
}

TEST_F(StorageTest, AKillAtAnyMomentLeavesTheOldOrTheNewState) {
    {
        FileStorage store(dir.Path());
        store.SetInt("n", 0);
        store.SetString("s", "");
        ASSERT_TRUE(store.Save());
    }
    // The kill comes later in each round, from 20 ms up to 48 ms after the fork, so that it hits
    // different moments of a save.
    for (int round = 0; round < 5; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child stays in this branch until SIGKILL ends it, so it never reaches the parent's
        // checks and no destructor gets to finish a save.
        if (child == 0) {
            // Save states whose two keys agree, as fast as possible, until killed.
            FileStorage store(dir.Path());
            for (int n = 1;; ++n) {
                store.SetInt("n", n);
                // The length follows from n, so a state mixed from two saves would show: for n =
                // 1000 it is 3 * 50 = 150. The modulus keeps the text to at most 49800 bytes.
                store.SetString("s", std::string(std::size_t(n % 997) * 50, 'x'));
                store.Save();
            }
        }
        ::usleep(20000 + round * 7000);
        ::kill(child, SIGKILL);
        // The child is waited for before the store is opened, so that the two never work on the
        // folder at once.
        int status = 0;
        ::waitpid(child, &status, 0);
        engine::Log::ResetCounters();
        FileStorage store(dir.Path());
        EXPECT_EQ(engine::Log::ErrorCount(), 0u);
        // The default -1 fails the next check if the key is missing.
        int n = store.GetInt("n", -1);
        EXPECT_GE(n, 0);
        EXPECT_EQ(store.GetString("s", "?").size(), std::size_t(n % 997) * 50);
        EXPECT_TRUE(Matching(dir, "prefs.json.damaged-").empty());
    }
}

TEST_F(StorageTest, DataFolderFiles) {
    FileStorage store(dir.Path());
    EXPECT_FALSE(store.FileExists("Textures/a.jpg"));
    EXPECT_EQ(store.FileSize("Textures/a.jpg"), -1);
    // Large and marked at both ends, so a write that stops short or loses its tail is noticed.
    std::vector<std::uint8_t> bytes(512000, 0);
    bytes[0] = 0xff;
    bytes.back() = 0x01;
    // The Textures folder does not exist yet; the write has to create it.
    ASSERT_TRUE(store.WriteBytes("Textures/a.jpg", bytes));
    EXPECT_EQ(store.FileSize("Textures/a.jpg"), 512000);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(store.ReadBytes("Textures/a.jpg", back));
    EXPECT_EQ(back, bytes);

    ASSERT_TRUE(store.WriteText("Dic0.txt", "hello\0world"));
    ASSERT_TRUE(store.WriteText("Dic0.txt", "replaced"));
    std::string text;
    ASSERT_TRUE(store.ReadText("Dic0.txt", text));
    EXPECT_EQ(text, "replaced");
    EXPECT_EQ(store.ListFiles("Textures"), std::vector<std::string>{"a.jpg"});
    auto top = store.ListFiles();
    EXPECT_NE(std::find(top.begin(), top.end(), "Dic0.txt"), top.end());
    EXPECT_EQ(std::find(top.begin(), top.end(), "Textures"), top.end());  // files only

    EXPECT_TRUE(store.DeleteFile("Dic0.txt"));
    // The second delete finds nothing and says so.
    EXPECT_FALSE(store.DeleteFile("Dic0.txt"));
    EXPECT_FALSE(store.ReadText("Dic0.txt", text));
}

TEST_F(StorageTest, NamesThatLeaveTheDataFolderAreRefused) {
    // The store sits one level below the temporary folder, so a name that climbed out would land
    // in dir, where it can be looked for below.
    FileStorage store(dir.Path() + "/inner");
    // Climbing is refused in the middle of a name as well as at its start. Empty names, empty
    // parts and a leading "./" are refused too, although they would not leave the folder.
    for (const char* name : {"../outside.txt", "/etc/passwd", "a/../../b", "", "a//b", "./x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.WriteText(name, "x"));
        EXPECT_FALSE(store.FileExists(name));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("outside.txt")));
    // The store in memory has to keep to the same naming rule as the one on disk.
    engine::MemoryStorage memory;
    EXPECT_FALSE(memory.WriteText("../x", "x"));
    EXPECT_TRUE(memory.WriteText("dir/x", "abc"));
    EXPECT_EQ(memory.FileSize("dir/x"), 3);
    EXPECT_EQ(memory.ListFiles("dir"), std::vector<std::string>{"x"});
}

TEST(DataDir, FollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(engine::DefaultDataDir(), "/xdg/data/skylance");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/x", 1);
    // With the relative path ignored, the folder is derived from HOME.
    EXPECT_EQ(engine::DefaultDataDir(), std::string(std::getenv("HOME")) + "/.local/share/skylance");
    // The environment belongs to the whole process, so the old value is put back. A variable that
    // was not set is unset again, not left empty.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
}
