/*
 * Reads and writes the short text of one mission, fighter or missile record. Serialize puts a
 * letter before each number, and DeSerialize splits the text at commas, finds the piece that
 * starts with that letter and parses the rest of it. A letter that is not found takes the value
 * from the default record passed in, while a value that does not parse throws
 * std::invalid_argument before the record changes.
 */
#include "profile/GameClientAsset.h"

#include <charconv>
#include <stdexcept>

namespace {
// Empty pieces are kept: "A50,U1" gives two pieces, and an empty text gives one empty piece, in
// which no property is found, so the defaults apply.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Matches by prefix and the first hit wins, so the order of pieces doesn't matter, but a name that
// begins another name would also match that one's piece. The pointer refers into props and lives
// only as long as it.
const std::string* FindPiece(const std::string& name, const std::vector<std::string>& props) {
    for (auto& p : props) {
        if (p.size() >= name.size() && p.compare(0, name.size(), name) == 0) return &p;
    }
    return nullptr;
}

int ParseIntStrict(const std::string& text, const std::string& name) {
    int value = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    // std::from_chars accepts a minus sign but no plus, so a leading plus is skipped here.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, value);
    // The whole text must be consumed: "3x", an empty value and a number beyond int all throw.
    if (ec != std::errc() || p != e || b == e) {
        throw std::invalid_argument("property " + name + " is not an integer: '" + text + "'");
    }
    return value;
}
}  // namespace

std::string GameClientAsset::StrFindProperty(const std::string& name, const std::string& def,
                                             const std::vector<std::string>& props) {
    const std::string* p = FindPiece(name, props);
    return p ? p->substr(name.size()) : def;
}

int GameClientAsset::IntFindProperty(const std::string& name, int def, const std::vector<std::string>& props) {
    const std::string* p = FindPiece(name, props);
    return p ? ParseIntStrict(p->substr(name.size()), name) : def;
}

float GameClientAsset::FloatFindProperty(const std::string& name, float def, const std::vector<std::string>& props) {
    const std::string* p = FindPiece(name, props);
    if (!p) return def;
    std::string rest = p->substr(name.size());
    float value = 0;
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc() || ptr != rest.data() + rest.size()) {
        throw std::invalid_argument("property " + name + " is not a number: '" + rest + "'");
    }
    return value;
}

bool GameClientAsset::BoolFindProperty(const std::string& name, bool def, const std::vector<std::string>& props) {
    const std::string* p = FindPiece(name, props);
    if (!p) return def;
    std::string rest = p->substr(name.size());
    // Case is folded first, so "True" reads as true; "1" or an empty value throws.
    for (auto& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (rest == "true") return true;
    if (rest == "false") return false;
    throw std::invalid_argument("property " + name + " is not a boolean: '" + rest + "'");
}

std::string ClientMission::Serialize() const { return IsOwned() ? "L" + std::to_string(Level) : std::string(); }

void ClientMission::DeSerialize(const std::string& s, const GameClientAsset& def) {
    auto props = Split(s, ',');
    // The cast is unchecked, so def must really be a ClientMission. A throw comes before the
    // assignment and leaves Level as it was.
    Level = IntFindProperty("L", static_cast<const ClientMission&>(def).Level, props);
}

std::string ClientFighter::Serialize() const { return IsOwned() ? "L" + std::to_string(Level) : std::string(); }

void ClientFighter::DeSerialize(const std::string& s, const GameClientAsset& def) {
    auto props = Split(s, ',');
    Level = IntFindProperty("L", static_cast<const ClientFighter&>(def).Level, props);
}

// A missile with no ammo that is unlocked still gives "A0,U1"; only when both are zero is the text
// empty.
std::string ClientMissile::Serialize() const {
    return IsOwned() ? "A" + std::to_string(Ammo) + ",U" + std::to_string(Unlocked) : std::string();
}

void ClientMissile::DeSerialize(const std::string& s, const GameClientAsset& def) {
    auto props = Split(s, ',');
    const auto& d = static_cast<const ClientMissile&>(def);
    // Parse both before assigning, so a bad piece leaves the record as it was.
    int ammo = IntFindProperty("A", d.Ammo, props);
    int unlocked = IntFindProperty("U", d.Unlocked, props);
    Ammo = ammo;
    Unlocked = unlocked;
}
