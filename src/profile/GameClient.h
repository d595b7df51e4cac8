#pragma once
// The player's profile: fields, item records and the profile document they are
// saved, sent and received as. GameManager::Client is the live one.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "profile/GameClientAsset.h"
#include "profile/ProfileDocument.h"

// The profile's fields, in document order; each name is its member and its
// document key. X(type, name, initial value, value read when the key is missing
// or unreadable, check). The read values are expressions of the reader, where
// `def` is the default profile and `newName()` a new random display name.
#define SKYLANCE_GAME_CLIENT_FIELDS(X)                                                        \
    X(int, client_old_id, -1, -1, AnyValue{})                                                 \
    X(std::string, notif_id, "", "", AnyValue{})                                              \
    X(std::string, name, "", newName(), PlayerName{})                                         \
    X(int, avatar_no, 0, RandomInt(0, 5), AnyValue{})                                         \
    X(int, xp, 0, def.xp, AnyValue{})                                                         \
    X(int, score, 0, def.score, AnyValue{})                                                   \
    X(int, wave, 0, 0, AnyValue{})                                                            \
    X(int, gold, 0, def.gold, AnyValue{})                                                     \
    X(int, mm_score, 0, 0, AnyValue{})                                                        \
    X(int, inv_cnt, 0, 0, AnyValue{})                                                         \
    X(int, pack_flags, 0, 0, AnyValue{})                                                      \
    X(bool, inv_redeem, false, false, AnyValue{})                                             \
    X(std::string, gift_code, "", "", AnyValue{})                                             \
    X(int, fighter_id, 0, def.fighter_id, IndexBelow{FighterCount})                           \
    X(int, missile_slot_1, 0, def.missile_slot_1, IndexBelow{MissileCount})                   \
    X(int, missile_slot_2, 0, def.missile_slot_2, IndexBelow{MissileCount})                   \
    X(int, missile_slot_3, 0, def.missile_slot_3, IndexBelow{MissileCount})                   \
    X(int, reward_day, 0, 0, AnyValue{})                                                      \
    X(int, reward_finish, 0, 0, AnyValue{})                                                   \
    X(int, energy_time, 0, 0, AnyValue{})                                                     \
    X(int, sw_spins, 0, def.sw_spins, AnyValue{})                                             \
    X(std::vector<ClientMission>, missions_data, MissionCount, def.missions_data, AnyValue{}) \
    X(std::vector<ClientFighter>, fighters_data, FighterCount, def.fighters_data, AnyValue{}) \
    X(std::vector<ClientMissile>, missiles_data, MissileCount, def.missiles_data, AnyValue{})

class GameClient {
public:
    static constexpr int MissionCount = 100;
    static constexpr int FighterCount = 60;
    static constexpr int MissileCount = 100;

    // Document keys, in document order.
    static const std::vector<std::string>& Keys();

#define SKYLANCE_GAME_CLIENT_MEMBER(type, name, initial, ...) type name = type(initial);
    SKYLANCE_GAME_CLIENT_FIELDS(SKYLANCE_GAME_CLIENT_MEMBER)
#undef SKYLANCE_GAME_CLIENT_MEMBER

    ProfileDocument MongoClient;

    explicit GameClient(bool isDefaultClient = false);

    // The default profile, built once from the database's "Default Client" row.
    static const GameClient& Default();
    static void CreateDefaultClient();
    // Forgets the default profile (tests, and a database swap before the first profile).
    static void ResetDefaultClient();

    // The stock of a missile id (guns, missiles, 15 flares, 16 support calls); 0 for an id out of range.
    int MissileAmmo(int missileId) const;
    // Takes `count` from that stock only while it is above 0: the stock never goes negative.
    // Returns how many were taken.
    int SpendMissileAmmo(int missileId, int count = 1);

    void UpdateMongoClient();
    // Fields from the document. Returns false when an item array did not parse:
    // that array keeps its previous records and the failure is logged.
    bool UpdateLocalClient();
    // A profile document from the server, checked before any of it is used:
    // every member that names a field must read as that field (whole numbers
    // within 32 bits, indexes within their lists, true or false, texts, item
    // lists that parse). False, with the first fault in `why`, rejects all of it.
    static bool CheckServerDocument(const std::string& json, std::string* why = nullptr);
    void SetMongoClient(const std::string& key, DocValue value);

    int IntColumn(const std::string& column, int defaultValue) const;
    float FloatColumn(const std::string& column, float defaultValue) const;
    bool BoolColumn(const std::string& column, bool defaultValue) const;
    std::string StringColumn(const std::string& column, const std::string& defaultValue) const;
    std::array<int, 3> Vector3Column(const std::string& column, std::array<int, 3> defaultValue) const;

    template <class T>
    static std::string SerializeData(const std::vector<T>& unitsData) {
        std::string out;
        for (auto& u : unitsData) out += u.Serialize() + ";";
        return out;
    }
    // Reads one array from the document (or the default profile's array when
    // the key is missing). Throws std::invalid_argument on a bad property; the
    // target is untouched then.
    template <class T>
    void DeserializeData(std::vector<T>& unitsData, const std::string& serName, const std::vector<T>& defUnitsData) const;

    // The "Default Client" row (13 columns). The database fills this hook; the
    // validator lets the loader reject a row the profile cannot use.
    static std::function<std::string()> DefaultUserRowSource;
    static bool ValidateDefaultUserRow(const std::string& row, std::string* error = nullptr);
    // A new random display name ("{0} {1}" of the default name and a number).
    static std::function<std::string()> RandomClientNameSource;
    // Uniform integer in [a, b); the game plugs its shared generator in.
    static std::function<int(int, int)> RandomIntSource;

    // --- local save ("ClientData" in the stored preferences, encrypted)
    enum class LoadResult { Loaded, FirstStart, Damaged };
    // Writes the live profile and flushes the store, so a kill right after a
    // purchase loses nothing. False when encryption or the flush failed.
    bool SaveToPrefs();
    // Damaged: the stored text could not be decrypted or read; it is kept aside
    // under "ClientDataDamaged" and this profile stays the default one.
    LoadResult LoadFromPrefs();
    // The plain JSON copy "ClientDataDecipher" is written only by a development
    // build (a local setting), and only while debugging is on.
    static bool DevelopmentBuild;

    // --- identifiers, kept in the stored preferences (not in the document)
    static std::string MainId();                 // "-" when none
    static void SetMainId(const std::string& id);
    static void DeleteMainId();
    static std::string MainUsername();           // "-" when none
    static void SetMainUsername(const std::string& name);
    static int MainNo();                         // -1 when none
    static void SetMainNo(int no);
    // Forgets the cached id (tests, a new store).
    static void ResetIdCache();
    // The exact forms of an account id (24 lower-case hex digits) and of a user
    // name (the account number's seven-character invitation code, "-", four digits).
    static bool IsAccountId(const std::string& s);
    static bool IsUserName(const std::string& s);
    // A secret as it may appear in logs: its first two characters and its length.
    static std::string Masked(const std::string& secret);

    // Codes players exchange (tables in data/codes.json, shared with the server).
    static std::string IdToRes(const std::string& id);
    static std::string ResToId(const std::string& code, bool& ok);
    static std::string IdToCode(const std::string& id, const std::string& strBase);
    static std::string CodeToId(const std::string& inv, const std::string& strBase, bool& ok);
    static char MakeCRC(const std::string& inv);
    static std::string ClientNoToInvID(int id);
    static int InvID2ClientNo(const std::string& invCode);
    static int CharToCode(char ch);
    static char CodeToChar(int code);
    static int PowerInt(int a, int p);
    // Loads the code tables from a JSON text (the game reads data/codes.json on first use).
    static bool LoadCodeTables(const std::string& json, std::string* error = nullptr);

private:
    static std::unique_ptr<GameClient>& DefaultSlot();
};
