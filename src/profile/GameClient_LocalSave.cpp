// GameClient's methods on one subject, kept apart from GameClient.cpp:
// The profile's local save and the player's identifiers in the stored
// preferences. Everything secret is stored through the cipher and never logged.
#include <ctime>

#include "engine/app/Services.h"
#include "engine/platform/Storage.h"
#include "core/Cipher.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

bool GameClient::DevelopmentBuild = false;

namespace {
const char* kData = "ClientData";
const char* kDecipher = "ClientDataDecipher";
const char* kDamaged = "ClientDataDamaged";
const char* kId = "ClientId";
const char* kUser = "ClientUN";
const char* kNo = "ClientNo";

// "-" stands both for no account and for not read yet, so while the cache holds it each MainId
// call goes back to the store.
std::string& CachedId() {
    static std::string id = "-";
    return id;
}

engine::IStorage* Store() {
    engine::IStorage* s = engine::Kernel().storage;
    if (!s) TarvikDebug::LogError("GameClient: no preference store");
    return s;
}

// Tests the half-open range from..to without a bounds check, so callers compare the size first.
// Digits pass in both modes; letters run to z or, for hex, to f, and upper case is refused.
bool Within(const std::string& s, std::size_t from, std::size_t to, bool letters) {
    for (std::size_t i = from; i < to; ++i) {
        char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= (letters ? 'z' : 'f')))) return false;
    }
    return true;
}

// Reads an encrypted preference. A value that does not decrypt is taken as a
// plain legacy value (and rewritten encrypted, once) only when it has the
// exact form `legacy` accepts; anything else is damage: kept aside under
// key + "Damaged", logged, and read as absent.
std::string ReadSecret(engine::IStorage& store, const char* key, const char* fallback,
                       bool (*legacy)(const std::string&)) {
    if (!store.HasKey(key)) return fallback;
    std::string stored = store.GetString(key);
    if (auto plain = Cipher::Decrypt(stored)) return *plain;
    if (!legacy(stored)) {
        const std::string aside = std::string(key) + "Damaged";
        store.SetString(aside, stored);
        store.DeleteKey(key);
        store.Save();
        TarvikDebug::LogError(std::string("GameClient: the stored ") + key + " cannot be read; kept aside as " + aside +
                              " and treated as absent");
        return fallback;
    }
    // If the encryption fails, the clear value stays stored and is still returned, so the next
    // read tries the rewrite again.
    if (auto again = Cipher::Encrypt(stored)) {
        store.SetString(key, *again);
        store.Save();
        TarvikDebug::LogWarning(std::string("GameClient: ") + key + " was stored in the clear; now encrypted");
    }
    return stored;
}

bool WriteSecret(engine::IStorage& store, const char* key, const std::string& value) {
    auto enc = Cipher::Encrypt(value);
    // Leaving before SetString keeps the previously stored value when the new one cannot be
    // encrypted.
    if (!enc) {
        TarvikDebug::LogError(std::string("GameClient: cannot encrypt ") + key);
        return false;
    }
    store.SetString(key, *enc);
    return store.Save();
}
}  // namespace

bool GameClient::IsAccountId(const std::string& s) { return s.size() == 24 && Within(s, 0, 24, false); }

// Seven lower-case letters or digits, a hyphen at index 7, then four digits: "ab12cd3-4567"
// passes. The size test stands first because the later indexing relies on it.
bool GameClient::IsUserName(const std::string& s) {
    if (s.size() != 12 || s[7] != '-' || !Within(s, 0, 7, true)) return false;
    for (std::size_t i = 8; i < 12; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// "abcdef" becomes "ab...(6)". An empty text and "-" name no account and come back unchanged,
// which keeps them recognisable in the log.
std::string GameClient::Masked(const std::string& secret) {
    if (secret.empty() || secret == "-") return secret;
    return secret.substr(0, 2) + "...(" + std::to_string(secret.size()) + ")";
}

bool GameClient::SaveToPrefs() {
    engine::IStorage* store = Store();
    if (!store) return false;
    // Brings the document up to date with the live fields; without it the save would hold the
    // values of the last refresh.
    UpdateMongoClient();
    std::string json = MongoClient.ToJson();
    auto enc = Cipher::Encrypt(json);
    if (!enc) {
        TarvikDebug::LogError("GameClient: the profile could not be encrypted; the last save stays");
        return false;
    }
    store->SetString(kData, *enc);
    // The readable copy is for inspection during development; LoadFromPrefs reads the encrypted
    // entry and not this one.
    if (DevelopmentBuild && TarvikDebug::CurrentMode != DebugMODE::NoDebug) store->SetString(kDecipher, json);
    return store->Save();
}

// Whenever a store exists, each way out calls UpdateLocalClient, so the live fields match the
// document whichever result is returned. Without a store the profile is left untouched.
GameClient::LoadResult GameClient::LoadFromPrefs() {
    engine::IStorage* store = Store();
    if (!store) return LoadResult::Damaged;
    if (!store->HasKey(kData)) {
        SaveToPrefs();
        UpdateLocalClient();
        return LoadResult::FirstStart;
    }
    std::string stored = store->GetString(kData);
    CipherFailure why = CipherFailure::None;
    auto plain = Cipher::Decrypt(stored, &why);
    std::string error;
    // The merge works on a copy, so a text that fails halfway cannot leave the live document
    // partly changed.
    ProfileDocument merged = MongoClient;
    if (plain && merged.MergeJson(*plain, &error)) {
        MongoClient = merged;
        UpdateLocalClient();
        return LoadResult::Loaded;
    }
    // A present plain text means decryption worked and the merge failed; otherwise the cipher's
    // own reason is reported.
    std::string reason = plain ? "not a JSON object (" + error + ")" : Cipher::Describe(why);
    // Keep the damaged text for a later rescue, and go on with the default profile.
    store->SetString(kDamaged, stored);
    store->SetInt(std::string(kDamaged) + "Time", static_cast<int>(std::time(nullptr)));
    store->Save();
    TarvikDebug::LogError("GameClient: the stored profile cannot be read (" + reason +
                          "); kept aside as " + kDamaged + ", starting from the default profile");
    UpdateLocalClient();
    return LoadResult::Damaged;
}

std::string GameClient::MainId() {
    if (CachedId() == "-") {
        if (engine::IStorage* store = Store()) CachedId() = ReadSecret(*store, kId, "-", GameClient::IsAccountId);
    }
    return CachedId();
}

void GameClient::SetMainId(const std::string& id) {
    // The cache is set before the store is tried, so the new id counts for this run even when it
    // cannot be written.
    CachedId() = id;
    if (engine::IStorage* store = Store()) WriteSecret(*store, kId, id);
}

void GameClient::DeleteMainId() {
    CachedId() = "-";
    if (engine::IStorage* store = Store()) {
        store->DeleteKey(kId);
        store->Save();
    }
}

// Unlike the id, the name is not cached: each call reads and decrypts it again.
std::string GameClient::MainUsername() {
    engine::IStorage* store = Store();
    return store ? ReadSecret(*store, kUser, "-", GameClient::IsUserName) : "-";
}

void GameClient::SetMainUsername(const std::string& name) {
    if (engine::IStorage* store = Store()) WriteSecret(*store, kUser, name);
}

// Kept as a plain integer outside the cipher; -1 means that no number is known.
int GameClient::MainNo() {
    engine::IStorage* store = Store();
    return store ? store->GetInt(kNo, -1) : -1;
}

void GameClient::SetMainNo(int no) {
    if (engine::IStorage* store = Store()) {
        store->SetInt(kNo, no);
        store->Save();
    }
}

// The stored id stays, unlike in DeleteMainId, so the next MainId call reads it afresh.
void GameClient::ResetIdCache() { CachedId() = "-"; }
