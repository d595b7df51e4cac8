#pragma once
// One participant of a match (also used to spawn the local player): who it is,
// its side and its fighter with the three weapon slots (-1 = empty).
//
// Its serial form travels inside the match messages: the compact JSON object
// with the members in field order and every double quote turned into an
// apostrophe, so that a roster of them joined by "#" is itself a plain string
// value. Names therefore lose ' " \ # and control characters when written.
#include <map>
#include <string>

class GameClient;

struct SharedPlayerData {
    std::string id;
    std::string name;
    int team = 0;
    int league = 0;
    int fighter = 0;
    int slot1 = -1, slot2 = -1, slot3 = -1;
    int mm_score = 0;

    // A player profile's fields as text, keyed by the profile's own names.
    using ProfileMap = std::map<std::string, std::string>;

    SharedPlayerData() = default;
    SharedPlayerData(std::string id, std::string name, int league, int fighter, int slot1, int slot2, int slot3,
                     int mm_score);
    // The given profile under the account's main id.
    explicit SharedPlayerData(const GameClient& profile);
    // Reads a serial form; see Deserialize for what a bad one leaves.
    explicit SharedPlayerData(const std::string& serial);

    std::string Serialize() const;
    // Apostrophes and backslashes become double quotes, then the object's
    // members are read over these fields (absent ones keep their values).
    // False, logged and with every field unchanged, when the text is not such
    // an object or a member has the wrong type.
    bool Deserialize(const std::string& strSerial);

    // Makes this a server bot of operation opUID look like a real player:
    // from a loaded profile when there is one, else drawn around the local
    // profile's matchmaking score.
    void FillOnlineBot(int opUID, const ProfileMap* oppDetail);

    // The fighter and slot ids name rows of the database (slots may be -1).
    bool InDatabase() const;
    // The name with the characters the serial form cannot carry left out.
    static std::string CleanName(const std::string& name);

private:
    void DrawBot(int minFighterNo);
};
