/*
 * Checks what the profile and the account identifiers look like in local storage and how they are
 * read back. SaveToPrefs encrypts the profile's JSON under one key, and LoadFromPrefs reports
 * whether it found a first start, a good profile or a damaged one. The identifiers have keys of
 * their own and a cache in front of them, so a test that wants to read the store itself must reset
 * the cache first. The last test uses real files and kills a saving process.
 */
#include <gtest/gtest.h>

#include "engine/app/Services.h"
#include "engine/platform/MemoryStorage.h"
#include "core/Cipher.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

namespace {
// All tests here share static state: the storage pointer in the kernel, the pass phrase, the
// default profile, the identifier cache and the debug settings. SetUp and TearDown put back what a
// test may have changed, so the tests do not depend on their order.
class LocalSaveTest : public ::testing::Test {
protected:
    engine::MemoryStorage store;
    void SetUp() override {
        engine::Kernel().storage = &store;
        Cipher::SetPassPhrase("local-save-test");
        GameClient::DefaultUserRowSource = [] { return std::string("Pilot,0,1500,0,0,5,10,200,12,12,6,2,3"); };
        GameClient::ResetDefaultClient();
        GameClient::ResetIdCache();
    }
    void TearDown() override {
        // The kernel holds a plain pointer to a member of this fixture, so it is cleared before
        // the fixture is destroyed.
        engine::Kernel().storage = nullptr;
        GameClient::DefaultUserRowSource = nullptr;
        GameClient::ResetDefaultClient();
        GameClient::ResetIdCache();
        GameClient::DevelopmentBuild = false;
        TarvikDebug::CurrentMode = DebugMODE::NoDebug;
    }
};

TEST_F(LocalSaveTest, FirstStartSavesAtOnceAndReloads) {
    GameClient first;
    EXPECT_EQ(first.LoadFromPrefs(), GameClient::LoadResult::FirstStart);
    ASSERT_TRUE(store.HasKey("ClientData"));
    EXPECT_GE(store.SaveCount(), 1);
    first.gold = 4321;
    first.fighters_data[7].Level = 3;
    ASSERT_TRUE(first.SaveToPrefs());
    // Stored encrypted: the JSON is not readable in the store.
    EXPECT_EQ(store.GetString("ClientData").find("gold"), std::string::npos);

    GameClient second;
    EXPECT_EQ(second.LoadFromPrefs(), GameClient::LoadResult::Loaded);
    EXPECT_EQ(second.gold, 4321);
    EXPECT_EQ(second.fighters_data[7].Level, 3);
    EXPECT_EQ(second.name, first.name);
}

TEST_F(LocalSaveTest, MissingMemberTakesDefaultAndUnknownOnesAreDropped) {
    // The stored JSON has no gold, so the default row supplies 1500. The unknown member does not
    // enter the document and is therefore gone from the next save.
    auto enc = Cipher::Encrypt(R"({"xp":77,"unknown_member":1})");
    ASSERT_TRUE(enc);
    store.SetString("ClientData", *enc);
    GameClient c;
    ASSERT_EQ(c.LoadFromPrefs(), GameClient::LoadResult::Loaded);
    EXPECT_EQ(c.xp, 77);
    EXPECT_EQ(c.gold, 1500);
    ASSERT_TRUE(c.SaveToPrefs());
    auto plain = Cipher::Decrypt(store.GetString("ClientData"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->find("unknown_member"), std::string::npos);
}

TEST_F(LocalSaveTest, DamagedProfileIsKeptAsideAndDefaultUsed) {
    // Three kinds of damage: text that cannot be decrypted, an empty value, and a good cipher text
    // whose JSON is an array and not an object. The empty value shows that a key which exists is
    // never taken for a first start.
    for (std::string damaged : {std::string("garbage that is not base64 !!"), std::string(), *Cipher::Encrypt("[1,2,3]")}) {
        store.DeleteAll();
        store.SetString("ClientData", damaged);
        GameClient c;
        EXPECT_EQ(c.LoadFromPrefs(), GameClient::LoadResult::Damaged);
        EXPECT_EQ(c.gold, 1500);
        EXPECT_EQ(store.GetString("ClientDataDamaged"), damaged);
        EXPECT_EQ(store.GetString("ClientData"), damaged);  // not overwritten by the load itself
    }
}

TEST_F(LocalSaveTest, DecipheredCopyOnlyForDevelopmentBuildsInDebug) {
    GameClient c;
    // Debug mode alone must not write the readable copy. It appears only once the development flag
    // is set as well.
    TarvikDebug::CurrentMode = DebugMODE::DefaultDebug;  // e.g. switched on by a downloaded database
    c.SaveToPrefs();
    EXPECT_FALSE(store.HasKey("ClientDataDecipher"));
    GameClient::DevelopmentBuild = true;
    c.SaveToPrefs();
    EXPECT_TRUE(store.HasKey("ClientDataDecipher"));
}

TEST_F(LocalSaveTest, IdentifiersAreEncryptedAndFlushed) {
    EXPECT_EQ(GameClient::MainId(), "-");
    EXPECT_EQ(GameClient::MainNo(), -1);
    // Counted from here, three setters must add exactly three saves, so each identifier is flushed
    // at once and does not wait for the next profile save.
    int saves = store.SaveCount();
    GameClient::SetMainId("0123456789abcdef01234567");
    GameClient::SetMainUsername("pilot-42:secret");
    GameClient::SetMainNo(42);
    EXPECT_EQ(store.SaveCount(), saves + 3);
    EXPECT_EQ(store.GetString("ClientId").find("0123"), std::string::npos);
    EXPECT_EQ(store.GetString("ClientUN").find("pilot"), std::string::npos);
    // Without this the getters could answer from the cache, and the test would not show that the
    // stored values decrypt.
    GameClient::ResetIdCache();
    EXPECT_EQ(GameClient::MainId(), "0123456789abcdef01234567");
    EXPECT_EQ(GameClient::MainUsername(), "pilot-42:secret");
    EXPECT_EQ(GameClient::MainNo(), 42);
    GameClient::DeleteMainId();
    EXPECT_EQ(GameClient::MainId(), "-");
    EXPECT_FALSE(store.HasKey("ClientId"));
}

TEST_F(LocalSaveTest, LegacyPlainUsernameIsReadOnceAndRewrittenEncrypted) {
    store.SetString("ClientUN", "0ldp1lt-4321");
    EXPECT_EQ(GameClient::MainUsername(), "0ldp1lt-4321");
    EXPECT_NE(store.GetString("ClientUN"), "0ldp1lt-4321");
    EXPECT_EQ(GameClient::MainUsername(), "0ldp1lt-4321");
    // Masking keeps the first two characters and gives the length, here 24, in brackets.
    EXPECT_EQ(GameClient::Masked("0123456789abcdef01234567"), "01...(24)");
}
// A stored identifier that does not decrypt is a legacy plain value only in the
// exact form of an id or a user name; anything else (a damaged cipher text
// above all) is kept aside, logged and read as absent, never used as an account.
TEST_F(LocalSaveTest, UnreadableIdentifiersAreKeptAsideNotUsed) {
    std::string cipher = *Cipher::Encrypt("5f0c1e2d3a4b5c6d7e8f9a0b");
    const std::string damaged = cipher.substr(0, cipher.size() - 7);  // cut short
    struct Case {
        const char* key;
        std::string stored;
        std::string read;  // "-" for absent
    };
    // A plain id is exactly 24 lower-case hex digits, so upper case, 23 or 25 characters and a "g"
    // are all refused. A plain user name is seven lower-case letters or digits, a hyphen and four
    // digits. "k3x9ab-00042" has the right length but its hyphen is one place too early.
    const std::vector<Case> cases = {
        {"ClientId", "5f0c1e2d3a4b5c6d7e8f9a0b", "5f0c1e2d3a4b5c6d7e8f9a0b"},
        {"ClientId", damaged, "-"},
        {"ClientId", "5F0C1E2D3A4B5C6D7E8F9A0B", "-"},
        {"ClientId", "5f0c1e2d3a4b5c6d7e8f9a0", "-"},
        {"ClientId", "5f0c1e2d3a4b5c6d7e8f9a0b0", "-"},
        {"ClientId", "5f0c1e2d3a4b5c6d7e8f9a0g", "-"},
        {"ClientId", "", "-"},
        {"ClientUN", "k3x9abz-0042", "k3x9abz-0042"},
        {"ClientUN", damaged, "-"},
        {"ClientUN", "K3X9ABZ-0042", "-"},
        {"ClientUN", "k3x9ab-00042", "-"},
        {"ClientUN", "k3x9abz-004", "-"},
        {"ClientUN", "k3x9abz_0042", "-"},
        {"ClientUN", "k3x9abz-00a2", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        // The copies kept aside by earlier cases are removed, or the check that a good value
        // leaves none would find an old one.
        store.DeleteKey("ClientIdDamaged");
        store.DeleteKey("ClientUNDamaged");
        store.SetString(c.key, c.stored);
        GameClient::ResetIdCache();
        const std::string read = std::string(c.key) == "ClientId" ? GameClient::MainId() : GameClient::MainUsername();
        EXPECT_EQ(read, c.read);
        const std::string aside = std::string(c.key) + "Damaged";
        if (c.read == "-") {
            EXPECT_FALSE(store.HasKey(c.key));
            EXPECT_EQ(store.GetString(aside), c.stored);
        } else {
            EXPECT_EQ(Cipher::Decrypt(store.GetString(c.key)), std::optional<std::string>(c.read)) << "now encrypted";
            EXPECT_FALSE(store.HasKey(aside));
        }
    }
}
}  // namespace

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/FileStorage.h"

namespace {
// A process killed at any moment inside a loop of saves leaves a profile that
// loads: the old save or the new one, never a broken one.
TEST(LocalSaveKill, KilledSaverLeavesALoadableProfile) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("skylance-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    GameClient::DefaultUserRowSource = [] { return std::string("Pilot,0,1500,0,0,5,10,200,12,12,6,2,3"); };
    Cipher::SetPassPhrase("kill-test");
    // The rounds share one directory, so later children start from the profile an earlier one
    // left. The delay before the kill grows from 20 to 48 ms in steps of 7, which moves the kill
    // to different points of a save.
    for (int round = 0; round < 5; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child opens its own store and saves without end, so it leaves this loop only by
        // being killed.
        if (child == 0) {
            engine::FileStorage store(dir.string());
            engine::Kernel().storage = &store;
            GameClient c;
            c.LoadFromPrefs();
            for (int i = 0;; ++i) {
                c.gold = 1000 + i;
                c.SaveToPrefs();
            }
        }
        // Let the first save land (a slow machine may need a while), then kill mid-loop.
        for (int wait = 0; wait < 500 && !fs::exists(dir / "prefs.json"); ++wait) ::usleep(10000);
        ::usleep(20000 + round * 7000);
        ::kill(child, SIGKILL);
        // Waiting for the child guarantees that it is gone before the files are opened again, so
        // nothing writes to them while the profile is read.
        int status = 0;
        ::waitpid(child, &status, 0);
        engine::FileStorage store(dir.string());
        engine::Kernel().storage = &store;
        GameClient::ResetDefaultClient();
        GameClient c;
        EXPECT_EQ(c.LoadFromPrefs(), GameClient::LoadResult::Loaded) << "round " << round;
        EXPECT_GE(c.gold, 1000);
        // The store belongs to this round, so the kernel must let go of it before the round ends.
        engine::Kernel().storage = nullptr;
    }
    GameClient::DefaultUserRowSource = nullptr;
    GameClient::ResetDefaultClient();
    fs::remove_all(dir);
}
}  // namespace
