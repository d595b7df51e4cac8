/*
 * Tests the database's rules against the player's current values and hands the matching ones to
 * PacketManager. LogDA gets the name of a tag that was just written, picks the rules that mention
 * it, and sends a rule only when CompareDA accepts each of its criteria. Values come through
 * ClientValue, which prefers the profile document and falls back to the tag store, so the tag must
 * be stored before LogDA runs. The flag that silences a rule is read here but not set here.
 */
#include "profile/DeepAnalytics.h"

#include <array>
#include <charconv>
#include <sstream>

#include "database/CommonDB.h"
#include "engine/app/Services.h"
#include "engine/platform/Storage.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"

namespace {
// Counters, milestones and settings: nothing that names or identifies the player.
constexpr std::array<const char*, 28> kAllowed = {"sessions",
                                                  "day_no",
                                                  "tot_time",
                                                  "version",
                                                  "store",
                                                  "gold",
                                                  "xp",
                                                  "score",
                                                  "mm_score",
                                                  "ram",
                                                  "ram_gpu",
                                                  "tut_finished",
                                                  "career_mission",
                                                  "CamView",
                                                  "InputMethod",
                                                  "InvertAxis",
                                                  "Sensitivity",
                                                  "mission_finished",
                                                  "mission_wins",
                                                  "mission_losts",
                                                  "buy_fighter",
                                                  "fighter_equipped",
                                                  "WheelSpinned",
                                                  "FillEnergy",
                                                  "spin_coupon_used",
                                                  "league",
                                                  "level",
                                                  "mission_online_finished"};

// The client value of a name: the server document's, else the tag's text.
std::string ClientValue(const std::string& name, const std::string& fallback) {
    // When the LiveClient hook is set, its answer is final: if it returns null, the tag is read
    // and LiveProfile is not tried.
    const GameClient* c = PacketManager::LiveClient ? PacketManager::LiveClient() : LiveProfile::Client.get();
    if (c)
        if (const DocValue* v = c->MongoClient.Find(name)) {
            return std::visit(
                [](const auto& x) -> std::string {
                    using T = std::decay_t<decltype(x)>;
                    // Booleans need their own branch because to_string would turn true into "1",
                    // and a string criterion compares the text exactly.
                    if constexpr (std::is_same_v<T, std::string>) return x;
                    else if constexpr (std::is_same_v<T, bool>) return x ? "True" : "False";
                    else return std::to_string(x);
                },
                *v);
        }
    return TarvikAnalytics::GetTagString(name, fallback);
}

// The whole text must be used up, so "12abc" is refused, and "3.5" is refused when T is an integer
// type.
template <class T>
bool Parse(const std::string& text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

bool ParseBool(const std::string& text, bool& out) {
    std::string t = text;
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true" || t == "1") return out = true, true;
    if (t == "false" || t == "0") return out = false, true;
    return false;
}

// Takes the second word: "int level > 5" names "level". A criterion with fewer than two words
// names nothing.
bool NameOf(const std::string& criterion, std::string& name) {
    std::istringstream in(criterion);
    std::string type;
    return bool(in >> type >> name);
}
}  // namespace

// CompareDA and LogDA do not consult this list: it limits what may be sent, not what a criterion
// may test.
bool DeepAnalytics::Allowed(const std::string& property) {
    for (const char* a : kAllowed)
        if (property == a) return true;
    return false;
}

// For "int level > 5" the four words are read, ClientValue looks up "level", and a value of 7
// gives true.
bool DeepAnalytics::CompareDA(const std::string& criterion) {
    std::istringstream in(criterion);
    std::string type, name, op, ref;
    // Words are split at whitespace, so a reference is a single word and anything after it is
    // ignored. A criterion without a reference is malformed.
    if (!(in >> type >> name >> op >> ref)) {
        TarvikDebug::Log("CompareDA : malformed criterion '" + criterion + "'");
        return false;
    }
    if (type == "bool") {
        bool a = false, b = false;
        if (!ParseBool(ClientValue(name, "False"), a) || !ParseBool(ref, b))
            return TarvikDebug::Log("CompareDA : " + name + " does not parse"), false;
        // An operator that the type does not support falls through to false; the branches below do
        // the same.
        return op == "==" ? a == b : op == "!=" ? a != b : false;
    }
    if (type == "int") {
        // 64 bits wide, so values beyond the int range still compare correctly.
        long long a = 0, b = 0;
        if (!Parse(ClientValue(name, "0"), a) || !Parse(ref, b))
            return TarvikDebug::Log("CompareDA : " + name + " does not parse"), false;
        return op == "==" ? a == b : op == "!=" ? a != b : op == ">" ? a > b : op == "<" ? a < b : false;
    }
    if (type == "float") {
        double a = 0, b = 0;
        if (!Parse(ClientValue(name, "0"), a) || !Parse(ref, b))
            return TarvikDebug::Log("CompareDA : " + name + " does not parse"), false;
        return op == ">" ? a > b : op == "<" ? a < b : false;  // reals are never compared for equality
    }
    if (type == "string") {
        // The comparison is case-sensitive, and a boolean in the document appears here as "True"
        // or "False".
        const std::string a = ClientValue(name, "");
        return op == "==" ? a == ref : op == "!=" ? a != ref : false;
    }
    TarvikDebug::Log("CompareDA : Unknown Tag Type : " + type);
    return false;
}

void DeepAnalytics::LogDA(const std::string& eventName) {
    engine::IStorage* store = engine::Kernel().storage;
    for (const DeepAnalytic& rule : CommonDB::DeepAnalytics) {
        // The cheap tests come first. Without a storage service the flag cannot be read, and the
        // rule is treated as not yet sent.
        if (!rule.IsEnabled() || (store && store->GetInt(rule.Name, 0) == 1)) continue;
        bool named = false;
        for (const std::string& c : rule.EventCriterias) {
            std::string name;
            // One criterion naming the event is enough. This keeps a tag write from testing rules
            // that it cannot have changed, and a rule without criteria is never named and so never
            // sent.
            named = named || (NameOf(c, name) && name == eventName);
        }
        if (!named) continue;
        bool all = true;
        for (const std::string& c : rule.EventCriterias)
            if (!CompareDA(c)) {
                all = false;
                break;
            }
        if (!all) continue;
        TarvikDebug::Log("Experiment " + rule.Name + " : true");
        // The loop goes on afterwards, so one event can send several rules.
        PacketManager::DeepAnalyticsSend(rule);
    }
}
