/*
 * Keeps a player's profile in two forms, typed fields and the key-value document MongoClient, and
 * copies between them through one field table, SKYLANCE_GAME_CLIENT_FIELDS. UpdateLocalClient goes
 * from document to fields and UpdateMongoClient from fields to document; changing one side does
 * not update the other until the matching call is made. Missing or unreadable values come from a
 * shared default profile, built on first use from a row of the database. CheckServerDocument runs
 * the same table over a throwaway profile, so a server's text can be judged without touching a
 * live one.
 */
#include "profile/GameClient.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <random>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "database/NameRules.h"
#include "engine/base/JsonDepth.h"
#include "services/TarvikDebug.h"

// Each hook may stay empty: without a row the default profile has no database values, without a
// name source the default's name is used, and without a number source a local generator serves.
// The row source must be set before the first profile is made, because the default is cached.
std::function<std::string()> GameClient::DefaultUserRowSource;
std::function<std::string()> GameClient::RandomClientNameSource;
std::function<int(int, int)> GameClient::RandomIntSource;

namespace {
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Empty parts are kept so that columns hold their positions: "a,,b" gives three parts, and an
// empty text gives one empty part.
std::vector<std::string> SplitTrim(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        parts.push_back(Trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// `out` may be changed even when the result is false: "5.5" first stores 5 and is then refused.
// Callers must not use it after a failure.
bool ParseInt(const std::string& text, long long& out) {
    std::string t = Trim(text);
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (b != e && *b == '+') ++b;
    if (b == e) return false;
    auto [p, ec] = std::from_chars(b, e, out);
    if (ec == std::errc() && p == e) return true;
    // A whole number written as a real ("5.0", "1e+06") still counts.
    double d = 0;
    auto [p2, ec2] = std::from_chars(b, e, d);
    // The limit lies just below 2^63, which keeps the cast defined. The integer pass runs first
    // because a double cannot hold every large whole number exactly.
    if (ec2 == std::errc() && p2 == e && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) {
        out = static_cast<long long>(d);
        return true;
    }
    return false;
}

int RandomInt(int a, int b) {
    if (GameClient::RandomIntSource) return GameClient::RandomIntSource(a, b);
    static std::mt19937 gen{std::random_device{}()};
    // The upper end is excluded, so (0, 3) gives 0 to 2. An empty range returns `a`, which also
    // avoids a modulo by zero.
    if (b <= a) return a;
    return a + static_cast<int>(gen() % static_cast<unsigned>(b - a));
}

struct DefaultRow {
    std::string name;
    int score = 0, gold = 0, xp = 0;
    int slot[3] = {0, 0, 0};
    int slotAmmo[3] = {0, 0, 0};
    int flareAmmo = 0, supportAmmo = 0, spins = 0;
};

// Columns are 0 name, 1 score, 2 gold, 3 xp, 4 to 6 missile slots, 7 to 9 their ammo, 10 flares,
// 11 support and 12 spins; further ones are ignored. `out` is written only after every check has
// passed.
bool ParseDefaultRow(const std::string& row, DefaultRow& out, std::string* error) {
    auto cols = SplitTrim(row, ',');
    if (cols.size() < 13) {
        if (error) *error = "Default Client needs 13 columns, found " + std::to_string(cols.size());
        return false;
    }
    long long v[13] = {};
    for (int i = 1; i < 13; ++i) {
        if (!ParseInt(cols[i], v[i]) || v[i] < INT32_MIN || v[i] > INT32_MAX) {
            if (error) *error = "Default Client column " + std::to_string(i) + " is not an integer: '" + cols[i] + "'";
            return false;
        }
    }
    // CreateDefaultClient indexes missiles_data with these ids without another test, so they must
    // be in range here.
    for (int i = 4; i <= 6; ++i) {
        if (v[i] < 0 || v[i] >= GameClient::MissileCount) {
            if (error) *error = "Default Client column " + std::to_string(i) + " is not a missile id";
            return false;
        }
    }
    out.name = cols[0];
    out.score = int(v[1]);
    out.gold = int(v[2]);
    out.xp = int(v[3]);
    for (int i = 0; i < 3; ++i) {
        out.slot[i] = int(v[4 + i]);
        out.slotAmmo[i] = int(v[7 + i]);
    }
    out.flareAmmo = int(v[10]);
    out.supportAmmo = int(v[11]);
    out.spins = int(v[12]);
    return true;
}

// How the table's fields are written to the document.
DocValue ToDocValue(int v) { return (long long)v; }
// Without this overload a bool would be promoted to int and be stored as a number.
DocValue ToDocValue(bool v) { return v; }
DocValue ToDocValue(const std::string& v) { return v; }
// A whole item array becomes one text value, which DeserializeData splits again at semicolons.
template <class T>
DocValue ToDocValue(const std::vector<T>& items) {
    return GameClient::SerializeData(items);
}

// How the table's fields are read from the document. `fallback` gives the value
// for a missing or unreadable key; false only when an item array did not parse.
struct AnyValue {};
// Like its two neighbours this is a tag: the table's check column passes one of them, and its type
// selects the ReadField and CheckField overload.
struct IndexBelow {
    int limit;  // indexes arrive from server merges: out-of-range ones take the fallback
};
struct PlayerName {};  // a name as the game stores and shows names (CleanName)

template <class F>
bool ReadField(const GameClient& c, int& out, const char* key, F fallback, AnyValue) {
    out = c.IntColumn(key, fallback());
    return true;
}

template <class F>
bool ReadField(const GameClient& c, int& out, const char* key, F fallback, IndexBelow index) {
    // Evaluated once, for both a missing and an out-of-range value. The fallback itself is not
    // tested against the limit.
    const int otherwise = fallback();
    out = c.IntColumn(key, otherwise);
    if (out < 0 || out >= index.limit) {
        TarvikDebug::LogWarning(std::string("GameClient: ") + key + " out of range: " + std::to_string(out));
        out = otherwise;
    }
    return true;
}

template <class F>
bool ReadField(const GameClient& c, bool& out, const char* key, F fallback, AnyValue) {
    out = c.BoolColumn(key, fallback());
    return true;
}

// A missing text calls its fallback only then (a new random name).
template <class F>
bool ReadField(const GameClient& c, std::string& out, const char* key, F fallback, AnyValue) {
    const DocValue* v = c.MongoClient.Find(key);
    out = v ? ProfileDocument::ValueText(*v) : std::string(fallback());
    return true;
}

template <class F>
bool ReadField(const GameClient& c, std::string& out, const char* key, F fallback, PlayerName) {
    const DocValue* v = c.MongoClient.Find(key);
    // Only the document's text is cleaned; a fallback name is stored as it comes.
    out = v ? CleanName(ProfileDocument::ValueText(*v)) : std::string(fallback());
    return true;
}

template <class T, class F>
bool ReadField(const GameClient& c, std::vector<T>& out, const char* key, F fallback, AnyValue) {
    try {
        // DeserializeData assigns its target only after every item has parsed, so on an exception
        // the field keeps its old array.
        c.DeserializeData(out, key, fallback());
        return true;
    } catch (const std::invalid_argument& e) {
        TarvikDebug::LogError(std::string("GameClient: ") + key + " kept as it was: " + e.what());
        return false;
    }
}
}  // namespace

namespace {
// One member of a server document against its field; `why` names the first fault.
bool CheckField(const GameClient& probe, const nlohmann::json& j, const char* key, const int&, AnyValue,
                std::string& why) {
    const DocValue* v = probe.MongoClient.Find(key);
    long long out = 0;
    // The probe holds defaults for members the server did not send, so `j` decides what is judged:
    // an absent member passes.
    if (!j.contains(key) || !v) return true;
    if (ParseInt(ProfileDocument::ValueText(*v), out) && out >= INT32_MIN && out <= INT32_MAX) return true;
    why = std::string(key) + " is not a whole number within 32 bits";
    return false;
}

bool CheckField(const GameClient& probe, const nlohmann::json& j, const char* key, const int& field, IndexBelow index,
                std::string& why) {
    // Rules out non-numbers first. IntColumn would answer -1 for them and the message would
    // wrongly speak of a range.
    if (!CheckField(probe, j, key, field, AnyValue{}, why)) return false;
    if (!j.contains(key)) return true;
    const int v = probe.IntColumn(key, -1);
    if (v >= 0 && v < index.limit) return true;
    why = std::string(key) + " is out of range";
    return false;
}

bool CheckField(const GameClient& probe, const nlohmann::json& j, const char* key, const bool&, AnyValue,
                std::string& why) {
    if (!j.contains(key)) return true;
    // BoolColumn returns its default for unreadable text, so asking with both defaults exposes it:
    // "yes" gives false and then true, while "true" gives true twice.
    if (probe.BoolColumn(key, false) == probe.BoolColumn(key, true)) return true;
    why = std::string(key) + " is neither true nor false";
    return false;
}

template <class Check>
bool CheckField(const GameClient&, const nlohmann::json& j, const char* key, const std::string&, Check,
                std::string& why) {
    // Numbers and null also pass as text; booleans, arrays and objects do not.
    if (!j.contains(key) || j[key].is_string() || j[key].is_number() || j[key].is_null()) return true;
    why = std::string(key) + " is not a text";
    return false;
}

template <class T>
bool CheckField(const GameClient& probe, const nlohmann::json& j, const char* key, const std::vector<T>& field,
                AnyValue, std::string& why) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
        why = std::string(key) + " is not an item list";
        return false;
    }
    try {
        // The copy matters for its size: DeserializeData parses as many items as the vector has,
        // so an empty one would let any text pass.
        std::vector<T> out = field;
        probe.DeserializeData(out, key, field);
        return true;
    } catch (const std::invalid_argument& e) {
        why = std::string(key) + " does not parse: " + e.what();
        return false;
    }
}
}  // namespace

bool GameClient::CheckServerDocument(const std::string& json, std::string* why) {
    std::string fault;
    // The text is used twice: `j` tells which members were sent, and the probe, with the text
    // merged over its defaults, tells how they would be read.
    const auto j = engine::ParseOutsideJson<nlohmann::json>(json);
    GameClient probe(false);
    if (!j.is_object() || !probe.MongoClient.MergeJson(json, &fault)) {
        if (why) *why = fault.empty() ? "not a JSON object" : fault;
        return false;
    }
    bool ok = true;
#define SKYLANCE_CHECK(type, name, initial, fallback, check) \
    ok = ok && CheckField(probe, j, #name, probe.name, check, fault);
    // The && in each expansion skips the remaining fields after a fault, so `fault` keeps the
    // first one.
    SKYLANCE_GAME_CLIENT_FIELDS(SKYLANCE_CHECK)
#undef SKYLANCE_CHECK
    if (!ok && why) *why = fault;
    return ok;
}

const std::vector<std::string>& GameClient::Keys() {
#define SKYLANCE_KEY(type, name, ...) #name,
    static const std::vector<std::string> keys = {SKYLANCE_GAME_CLIENT_FIELDS(SKYLANCE_KEY)};
#undef SKYLANCE_KEY
    return keys;
}

// Returns the slot without filling it, so UpdateLocalClient can look for a default profile without
// creating one.
std::unique_ptr<GameClient>& GameClient::DefaultSlot() {
    static std::unique_ptr<GameClient> slot;
    return slot;
}

GameClient::GameClient(bool isDefaultClient) {
    // The default profile must stop here: asking for Default() while it is being built would start
    // building another, without end.
    if (isDefaultClient) return;
    // Called for its side effect. UpdateLocalClient only looks into the slot, so without this the
    // first profile would fall back on its own blank fields.
    const GameClient& def = Default();
    (void)def;
    UpdateLocalClient();   // from the empty document: the default profile's values
    // Writes the chosen values back so that the keys exist from now on; a random name, for
    // instance, is then read from the document and not drawn again.
    UpdateMongoClient();
}

// The reference is good only until ResetDefaultClient or the next CreateDefaultClient.
const GameClient& GameClient::Default() {
    if (!DefaultSlot()) CreateDefaultClient();
    return *DefaultSlot();
}

// The next Default() call builds a new one from the row source. Profiles that already exist keep
// their values.
void GameClient::ResetDefaultClient() { DefaultSlot().reset(); }

// Uses the same parser as CreateDefaultClient, so a row accepted here will also load there.
bool GameClient::ValidateDefaultUserRow(const std::string& row, std::string* error) {
    DefaultRow r;
    return ParseDefaultRow(row, r, error);
}

void GameClient::CreateDefaultClient() {
    auto client = std::make_unique<GameClient>(true);
    DefaultRow row;
    std::string error;
    std::string text = DefaultUserRowSource ? DefaultUserRowSource() : std::string();
    if (!ParseDefaultRow(text, row, &error)) {
        // The loader rejects such a database, so this only happens before any
        // database loaded; an empty profile keeps the game running.
        TarvikDebug::LogError("GameClient: " + error);
    } else {
        client->name = row.name;
        client->score = row.score;
        client->gold = row.gold;
        client->xp = row.xp;
        client->missile_slot_1 = row.slot[0];
        client->missile_slot_2 = row.slot[1];
        client->missile_slot_3 = row.slot[2];
        for (int i = 0; i < 3; ++i) {
            // Slots are applied in order: if two name the same missile, the later ammo count
            // stands. A count of 0 still unlocks it.
            client->missiles_data[row.slot[i]].Ammo = row.slotAmmo[i];
            client->missiles_data[row.slot[i]].Unlocked = 1;
        }
        // Entries 15 and 16 take the flare and support counts. They are written after the slots,
        // so they win if a slot names the same id.
        client->missiles_data[15].Ammo = row.flareAmmo;
        client->missiles_data[15].Unlocked = 1;
        client->missiles_data[16].Ammo = row.supportAmmo;
        client->missiles_data[16].Unlocked = 1;
        client->sw_spins = row.spins;
    }
    // Runs for a rejected row as well, so even the empty profile has a fighter to use.
    client->fighter_id = 0;
    client->fighters_data[0].Level = 1;
    client->fighters_data[1].Level = 1;
    // Fills the document before the profile is published, so both forms of the default agree.
    client->UpdateMongoClient();
    DefaultSlot() = std::move(client);
}

// Overwrites the document's value for each table field, so a change made with SetMongoClient is
// lost unless UpdateLocalClient has read it first.
void GameClient::UpdateMongoClient() {
#define SKYLANCE_SET(type, name, ...) MongoClient.Set(#name, ToDocValue(name));
    SKYLANCE_GAME_CLIENT_FIELDS(SKYLANCE_SET)
#undef SKYLANCE_SET
}

template <class T>
void GameClient::DeserializeData(std::vector<T>& unitsData, const std::string& serName,
                                 const std::vector<T>& defUnitsData) const {
    const DocValue* v = MongoClient.Find(serName);
    // A missing key goes through the text form of the defaults, so both cases share the parsing
    // below.
    std::string text = v ? ProfileDocument::ValueText(*v) : SerializeData(defUnitsData);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(';', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    // The caller's vector sets the length, not the text. With three items and a text of "a;b" the
    // third gets an empty part and its default; surplus parts are ignored.
    std::vector<T> result(unitsData.size());
    for (size_t i = 0; i < result.size(); ++i) {
        static const T empty{};
        // Items beyond the end of the defaults use a blank item.
        const T& def = i < defUnitsData.size() ? defUnitsData[i] : empty;
        result[i].DeSerialize(i < parts.size() ? parts[i] : std::string(), def);
    }
    // Last step on purpose: if an item throws, the caller's vector has not been touched.
    unitsData = std::move(result);
}

bool GameClient::UpdateLocalClient() {
    // While the default profile does not exist, the profile's own current fields serve as
    // fallbacks.
    const GameClient& def = DefaultSlot() ? *DefaultSlot() : *this;
    auto newName = [&] { return RandomClientNameSource ? RandomClientNameSource() : def.name; };
    // Combined with &=, which does not short-circuit: one array that fails to parse still lets the
    // other fields load.
    bool ok = true;
    // The fallback is an expression of the table, evaluated the way its field reads it.
#define SKYLANCE_READ(type, name, initial, fallback, check) \
    ok &= ReadField(                                        \
        *this, name, #name, [&]() -> decltype(auto) { return (fallback); }, check);
    SKYLANCE_GAME_CLIENT_FIELDS(SKYLANCE_READ)
#undef SKYLANCE_READ
    return ok;
}

void GameClient::SetMongoClient(const std::string& key, DocValue value) { MongoClient.Set(key, std::move(value)); }

int GameClient::IntColumn(const std::string& column, int defaultValue) const {
    const DocValue* v = MongoClient.Find(column);
    if (!v) return defaultValue;
    long long out = 0;
    // A number outside 32 bits takes the default and is not clamped: 3000000000 yields
    // defaultValue.
    if (!ParseInt(ProfileDocument::ValueText(*v), out) || out < INT32_MIN || out > INT32_MAX) return defaultValue;
    return static_cast<int>(out);
}

float GameClient::FloatColumn(const std::string& column, float defaultValue) const {
    const DocValue* v = MongoClient.Find(column);
    if (!v) return defaultValue;
    std::string t = Trim(ProfileDocument::ValueText(*v));
    float out = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return defaultValue;
    return out;
}

bool GameClient::BoolColumn(const std::string& column, bool defaultValue) const {
    const DocValue* v = MongoClient.Find(column);
    if (!v) return defaultValue;
    std::string t = Trim(ProfileDocument::ValueText(*v));
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only these two words count, in any case; "1" and "0" give the default. CheckField for
    // booleans relies on unreadable text returning the default.
    if (t == "true") return true;
    if (t == "false") return false;
    return defaultValue;
}

std::string GameClient::StringColumn(const std::string& column, const std::string& defaultValue) const {
    const DocValue* v = MongoClient.Find(column);
    return v ? ProfileDocument::ValueText(*v) : defaultValue;
}

// Reads "(1, 2, 3)" as {1, 2, 3}. Parts after the third are ignored, and one unreadable part gives
// the whole default, never a mixture.
std::array<int, 3> GameClient::Vector3Column(const std::string& column, std::array<int, 3> defaultValue) const {
    const DocValue* v = MongoClient.Find(column);
    if (!v) return defaultValue;
    std::string t = ProfileDocument::ValueText(*v);
    std::string inner;
    for (char c : t)
        if (c != '(' && c != ')') inner += c;
    auto parts = SplitTrim(inner, ',');
    if (parts.size() < 3) return defaultValue;
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i) {
        long long x;
        if (!ParseInt(parts[i], x)) return defaultValue;
        out[i] = int(x);
    }
    return out;
}

// The template's body is in this source file, so these instantiations let other files link against
// it. A new item type used elsewhere needs its own entry.
template void GameClient::DeserializeData(std::vector<ClientMission>&, const std::string&,
                                          const std::vector<ClientMission>&) const;
template void GameClient::DeserializeData(std::vector<ClientFighter>&, const std::string&,
                                          const std::vector<ClientFighter>&) const;
template void GameClient::DeserializeData(std::vector<ClientMissile>&, const std::string&,
                                          const std::vector<ClientMissile>&) const;

// An unknown id and a negative stored count both read as 0.
int GameClient::MissileAmmo(int missileId) const {
    if (missileId < 0 || missileId >= static_cast<int>(missiles_data.size())) return 0;
    return std::max(0, missiles_data[static_cast<std::size_t>(missileId)].Ammo);
}

int GameClient::SpendMissileAmmo(int missileId, int count) {
    if (missileId < 0 || missileId >= static_cast<int>(missiles_data.size()) || count <= 0) return 0;
    int& ammo = missiles_data[static_cast<std::size_t>(missileId)].Ammo;
    // With 3 left and 5 asked, 3 are taken and returned. A negative stored count gives 0 and is
    // left as it is. Only the field changes; the document follows at the next UpdateMongoClient.
    const int taken = std::min(count, std::max(0, ammo));
    ammo -= taken;
    return taken;
}
