// PacketManager's methods on one subject, kept apart from PacketManager.cpp:
// The account requests of the send queue: new account, updates, loads,
// restores, deferred server-side changes, lists and reports.
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "database/CommonDB.h"
#include "database/NameRules.h"
#include "database/DBRecords.h"
#include "engine/app/Services.h"
#include "engine/platform/Storage.h"
#include "profile/DeepAnalytics.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"
#include "profile/PacketManager.h"
#include "profile/PacketText.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"
#include "engine/base/JsonDepth.h"

using nlohmann::ordered_json;

namespace {
// Kept in the preferences so that the hold on updates outlasts a restart.
const char* kServerCopyPending = "ClientServerCopyPending";

// A filled hook wins even when it returns null, so callers test the result before using it.
GameClient* Live() { return PacketManager::LiveClient ? PacketManager::LiveClient() : LiveProfile::Client.get(); }
engine::IStorage* Store() { return engine::Kernel().storage; }

bool StartsWith(const std::optional<std::string>& text, const char* prefix) {
    // Searching backwards from position 0 can match at the very start alone. No answer counts as
    // no match.
    return text && text->rfind(prefix, 0) == 0;
}

// Serial and RequestKey are left for Enqueue to fill. Callers that need the account id read at
// send time set UrlPrefix on the result.
PacketManager::Packet Make(const char* kind, PacketType type, std::string url, PacketManager::Answer cb = nullptr,
                           std::optional<std::string> body = std::nullopt) {
    PacketManager::Packet p;
    p.Kind = kind;
    p.PType = type;
    p.Url = std::move(url);
    p.Callback = std::move(cb);
    p.JsonDic = std::move(body);
    return p;
}

// A member read as text whether it came as a string or a number.
std::optional<std::string> TextMember(const nlohmann::json& j, const char* key) {
    // A missing member, null, a real, a boolean or a nested value all come back as nullopt, so
    // callers need one test for every unusable form.
    if (!j.contains(key)) return std::nullopt;
    const auto& v = j[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return std::nullopt;
}

// A profile document: a JSON object holding at least one of the document's keys,
// each of which reads as its field (one that does not rejects the whole answer).
bool IsDocument(const std::string& text, const GameClient& client) {
    auto j = engine::ParseOutsideJson<nlohmann::json>(text);
    if (!j.is_object()) return false;
    bool named = false;
    // One known key is enough to call the object a profile, and the loop stops there. An object
    // without any, such as {}, is refused without a warning; the full field check runs only for a
    // named one.
    for (auto it = j.begin(); it != j.end() && !named; ++it) named = client.MongoClient.Has(it.key());
    std::string why;
    if (named && !GameClient::CheckServerDocument(text, &why)) {
        TarvikDebug::LogWarning("A profile from the server was refused: " + why);
        return false;
    }
    return named;
}

void SetPending(bool on) {
    if (engine::IStorage* s = Store()) {
        if (on) s->SetInt(kServerCopyPending, 1);
        else s->DeleteKey(kServerCopyPending);
        s->Save();
    }
}

// The new value of one deferred change ("int$5", "string$Ace", ...) for a field
// holding `current`, added to it when `add`; nullopt when the value does not
// parse whole, is of another kind than the field, or (the sum) leaves the
// range of the game's 32-bit integers. Every document field is an integer or a
// text, so a real fits nowhere.
std::optional<DocValue> LaterValue(const DocValue& current, const std::string& type, const std::string& raw, bool add) {
    // A text field takes the new text whole, whether the change is a set or an add.
    if (std::holds_alternative<std::string>(current)) {
        if (type != "string") return std::nullopt;
        return DocValue(raw);
    }
    const auto* number = std::get_if<long long>(&current);
    if (!number || type != "int") return std::nullopt;
    long long v = 0;
    // from_chars takes no leading blank or plus sign and stops at the first foreign character, so
    // "5x" ends before the end of the text and is refused by the next test.
    auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    if (ec != std::errc() || end != raw.data() + raw.size() || raw.empty()) return std::nullopt;
    // The sum replaces v: a field holding 100 and "int$5" give 105. The 32-bit range is tested
    // afterwards, so it applies to the sum and not just to the amount added.
    if (add && __builtin_add_overflow(v, *number, &v)) return std::nullopt;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return DocValue(v);
}

// One deferred-change object ("later_set" / "later_add"): a JSON object carried
// as text (or given directly), mapping document keys to "type$value".
void ApplyLater(GameClient& client, const nlohmann::json& member, bool add) {
    nlohmann::json changes = member;
    if (member.is_string()) changes = engine::ParseOutsideJson<nlohmann::json>(member.get<std::string>());
    if (!changes.is_object()) {
        // An empty text is how ClientLaterUpdate passes on a list the answer lacks, so it is
        // skipped without a warning.
        if (!(member.is_string() && member.get<std::string>().empty()))
            TarvikDebug::LogWarning("Later update: a change list that is not a JSON object was ignored");
        return;
    }
    for (auto& [key, value] : changes.items()) {
        // Unknown keys are passed over silently. This test also lets the Find below be
        // dereferenced without a null check.
        if (!client.MongoClient.Has(key)) continue;
        std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        // All double quotes go, so a text sent as string$"Ace" reads as Ace.
        std::erase(text, '"');
        auto dollar = text.find('$');
        if (dollar == std::string::npos) continue;
        // The split is at the first dollar sign, so "string$a$b" has the type "string" and the
        // value "a$b".
        std::string type = text.substr(0, dollar), raw = text.substr(dollar + 1);
        if (auto v = LaterValue(*client.MongoClient.Find(key), type, raw, add)) {
            // A name from the server goes through the name rules before it is stored. The get
            // relies on the name field holding text, since LaterValue keeps the kind of the
            // current value.
            if (key == "name") v = CleanName(std::get<std::string>(*v));
            client.SetMongoClient(key, std::move(*v));
        } else {
            TarvikDebug::LogWarning("Later update: the value for " + key +
                                    " does not parse or fit the field; ignored, the field keeps its value");
        }
    }
}
}  // namespace

bool PacketManager::ServerCopyPending() {
    engine::IStorage* s = Store();
    // Without a store nothing can be pending, so updates are not held back.
    return s && s->GetInt(kServerCopyPending, 0) == 1;
}

// The path names no account, so UrlPrefix stays empty and Update sends the request while MainId is
// still "-". Without a live profile nothing is queued and the callback does not run.
void PacketManager::ClientNew(Answer callBack) {
    GameClient* client = Live();
    if (!client) return;
    client->UpdateMongoClient();
    Enqueue(Make("PUT", PacketType::Offline, "client", std::move(callBack), client->MongoClient.ToJson()));
}

bool PacketManager::ApplyNewClientAnswer(const std::optional<std::string>& text) {
    try {
        if (!text) {
            // Offline: nothing to read; the next start asks again.
            TarvikDebug::LogWarning("Can not Create New Client: no answer");
            return false;
        }
        auto j = engine::ParseOutsideJson<nlohmann::json>(*text);
        // The checks throw so that each refusal ends in the one log line of the handler below.
        if (!j.is_object()) throw std::runtime_error("the answer is not a JSON object");
        auto id = TextMember(j, "client_id");
        auto un = TextMember(j, "client_un");
        auto no = TextMember(j, "client_no");
        if (!id || !un || !no) throw std::runtime_error("the answer lacks client_id, client_un or client_no");
        if (!GameClient::IsAccountId(*id)) throw std::runtime_error("client_id is not an account id");
        std::size_t used = 0;
        // A text without a number, or one beyond the range of int, makes stoi throw into the same
        // handler. It stops quietly at trailing characters, though: "12x" gives 12 with used at 2
        // against a size of 3, which the next line refuses.
        int number = std::stoi(*no, &used);
        if (used != no->size() || number < 0) throw std::runtime_error("client_no is not an account number");
        // The identifiers are written after every check has passed, so a refused answer cannot
        // leave a mix of old and new ones.
        GameClient::SetMainId(*id);
        GameClient::SetMainUsername(*un);
        GameClient::SetMainNo(number);
        return true;
    } catch (const std::exception& e) {
        TarvikDebug::LogError(std::string("Can not Create New Client: ") + e.what());
        return false;
    }
}

bool PacketManager::ClientUpdate(const std::vector<std::string>& keys, Answer callBack, const std::string& extraInfo) {
    GameClient* client = Live();
    if (!client) return false;
    // With a store present this also refreshes the document from the live fields, so the body
    // built below carries current values. It comes before the key check: an unknown key stops the
    // request but not the local save.
    client->SaveToPrefs();
    std::string body;
    if (keys.empty()) {
        body = client->MongoClient.ToJson();
    } else {
        ProfileDocument part;
        for (const auto& k : keys) {
            const DocValue* v = client->MongoClient.Find(k);
            if (!v) {
                TarvikDebug::LogError("Client Dont Have Key : " + k);
                return false;
            }
            part.Set(k, *v);
        }
        body = part.ToJson();
    }
    // The dash only fills the place of the id; Update rebuilds the path from UrlPrefix at each
    // send.
    Packet p = Make("PUT", PacketType::Offline, "client_id/-", nullptr, body);
    p.UrlPrefix = "client_id/";
    p.ExtraInfo = extraInfo;
    // OnAnswer sets AnsweredId just before this runs. If a restore changed the account while the
    // update was on its way, the ids differ and the new one is kept.
    p.Callback = [callBack](const std::optional<std::string>& answer) {
        // Forget the id only if it is still the one the server did not know.
        if (answer && *answer == "none" && AnsweredId() == GameClient::MainId()) {
            TarvikDebug::LogWarning("The server does not know this account; a new one is asked for at the next start");
            GameClient::DeleteMainId();
        }
        // Runs after the id has been dropped, so a caller asking MainId here already sees "-".
        if (callBack) callBack(answer);
    };
    Enqueue(std::move(p));
    return true;
}

// Fetches changes the server holds for this account, applies them to the document, copies them to
// the live fields and sends the result back as a full update.
void PacketManager::ClientLaterUpdate() {
    Packet p = Make("GET", PacketType::Offline, "later/-", [](const std::optional<std::string>& answer) {
        if (!answer || *answer == "none") return;
        if (StartsWith(answer, "locked")) {
            TarvikPlugin::ShowExitMessage(GameClient::Masked(GameClient::MainId()), PacketText::Tr("account_locked"));
            return;
        }
        auto j = engine::ParseOutsideJson<nlohmann::json>(*answer);
        GameClient* client = Live();
        if (!j.is_object() || !client) {
            TarvikDebug::LogWarning("Later update: the answer is not a JSON object; ignored");
            return;
        }
        // A list the answer lacks is read as an empty text, so one emptiness test serves both
        // cases.
        auto member = [&](const char* k) { return j.contains(k) ? j[k] : nlohmann::json(""); };
        auto empty = [](const nlohmann::json& v) { return v.is_null() || (v.is_string() && v.get<std::string>().empty()); };
        nlohmann::json set = member("later_set"), add = member("later_add"), support = member("later_support");
        // Returning here spares a local save and a full update when the server has nothing to
        // change.
        if (empty(set) && empty(add) && empty(support)) return;
        client->UpdateMongoClient();  // the changes apply to the fields as they are now
        // Sets go before adds, so a key in both lists ends as the new value plus the addition:
        // "int$10" and then "int$5" give 15.
        ApplyLater(*client, set, false);
        ApplyLater(*client, add, true);
        if (support.is_string() && !support.get<std::string>().empty()) {
            if (engine::IStorage* s = Store()) {
                s->SetString("SupportAnswer", support.get<std::string>());
                s->SetInt("SupportSent", 0);
                s->Save();
            }
        }
        // Must come before ClientUpdate. That call saves, and saving rebuilds the document from
        // the live fields, so fields not yet updated would overwrite the changes just applied.
        if (!client->UpdateLocalClient()) TarvikDebug::LogWarning("Later update: an item list did not parse");
        ClientUpdate();
    });
    p.UrlPrefix = "later/";
    Enqueue(std::move(p));
}

void PacketManager::ClientLoad(const std::string& clientId, GameClient* loadedClient,
                               std::function<void(const std::optional<std::string>&, bool)> func) {
    // The path is fixed when queued, because the account to load need not be the player's own.
    // loadedClient is held as a plain pointer, so it must stay alive until the answer has been
    // handled.
    Enqueue(Make("GET", PacketType::Online, "client_id/" + Segment(clientId),
                 [loadedClient, func](const std::optional<std::string>& answer) {
                     bool merged = false;
                     // The cheap tests come first: no answer, a locked account and a missing
                     // target are ruled out before the text is parsed.
                     if (answer && !StartsWith(answer, "locked") && loadedClient && IsDocument(*answer, *loadedClient)) {
                         std::string error;
                         if (loadedClient->MongoClient.MergeJson(*answer, &error)) {
                             loadedClient->UpdateLocalClient();
                             merged = true;
                         }
                     }
                     // Runs on failure too, with merged false. The raw answer goes along so that
                     // the caller can tell "none" from "locked".
                     if (func) func(answer, merged);
                 }));
}

void PacketManager::ClientRestoreFromServer() {
    GameClient* client = Live();
    std::string id = GameClient::MainId();
    if (!client || id == "-") return;
    // Set before the request is queued, so from here on Update drops account PUTs. If the game
    // ends before the answer, the stored flag keeps the hold for the next start.
    SetPending(true);
    TarvikDebug::Log("Loading the account's copy from the server before any update");
    ClientLoad(id, client, [client](const std::optional<std::string>& answer, bool merged) {
        if (merged) {
            // The save comes before the flag is cleared: if the game stops between the two, the
            // copy is still marked as awaited.
            client->SaveToPrefs();
            SetPending(false);
            TarvikDebug::Log("The account's copy from the server replaced the damaged local save");
            if (PlayerInfoChanged) PlayerInfoChanged();
        } else if (answer && *answer == "none") {
            // The server has no such account: nothing to protect any more.
            SetPending(false);
            GameClient::DeleteMainId();
        } else if (StartsWith(answer, "locked")) {
            // The flag stays set here and in the branch below, so the default profile is still
            // kept from the server.
            TarvikPlugin::ShowExitMessage(GameClient::Masked(GameClient::MainId()), PacketText::Tr("account_locked"));
        } else {
            TarvikDebug::LogWarning("The account's copy could not be loaded; asked again at the next start");
        }
    });
}

void PacketManager::ClientRestore(const std::string& newRestoreId) {
    bool ok = false;
    std::string id = GameClient::ResToId(newRestoreId, ok);
    if (!ok) return TarvikPlugin::ShowToast(PacketText::Tr("inv_incorrect_id"));
    // Restoring the account already in use is refused before any request is made.
    if (id == GameClient::MainId()) return TarvikPlugin::ShowToast(PacketText::Tr("inv_my_code"));
    if (!Live()) return;
    // The server's copy is merged into a fresh profile; the live one is replaced
    // only when that worked, so a failed restore leaves every value as it was.
    auto restored = std::make_shared<GameClient>(false);
    // The closure shares ownership of the fresh profile, which keeps the plain pointer given to
    // ClientLoad valid until the answer is handled.
    ClientLoad(id, restored.get(), [id, restored](const std::optional<std::string>& answer, bool merged) {
        // Only a profile document is a restored account: "none", "locked" and
        // anything unreadable leave the current account as it is.
        if (StartsWith(answer, "locked")) return TarvikPlugin::ShowToast(PacketText::Tr("account_locked"));
        GameClient* client = Live();
        // A document whose item lists do not read is no account either.
        if (!answer || !merged || !client || !restored->UpdateLocalClient())
            return TarvikPlugin::ShowToast(PacketText::Tr("inv_incorrect_id"));
        // The document is copied first, then spread to the live fields. SaveToPrefs reads those
        // fields back into the document, so without the second step it would store the old
        // account's values.
        client->MongoClient = restored->MongoClient;
        client->UpdateLocalClient();
        GameClient::SetMainId(id);
        client->SaveToPrefs();
        if (ProfileReplaced) ProfileReplaced();
        if (CloseDialog) CloseDialog();
        TarvikPlugin::ShowToast(PacketText::Tr("restart_to_take_effect"));
    });
}

void PacketManager::ClientRestore_old(int client_no, const std::string& password) {
    // Rebuilds the old-style user name from the number and the password, the same form
    // MainUsername returns, so the player's own code can be recognised.
    std::string code = GameClient::ClientNoToInvID(client_no) + "-" + password;
    if (code == GameClient::MainUsername()) {
        if (CloseDialog) CloseDialog();
        return TarvikPlugin::ShowToast(PacketText::Tr("inv_my_code"));
    }
    Enqueue(Make(
        "PUT", PacketType::Online, "client_restore/" + std::to_string(client_no) + "/" + Segment(code),
        [](const std::optional<std::string>& answer) {
            // Left without a message of its own: for a failed request OnAnswer has already called
            // ShowNoConnection.
            if (!answer) return;
            GameClient* live = Live();
            auto j = engine::ParseOutsideJson<nlohmann::json>(*answer);
            std::optional<std::string> id, un, no;
            if (j.is_object())
                id = TextMember(j, "_id"), un = TextMember(j, "client_un"), no = TextMember(j, "client_no");
            // Stays -1 when the number is missing or stoi throws, so the single test for a
            // negative number below catches each of these cases.
            int number = -1;
            try {
                std::size_t used = 0;
                if (no) number = std::stoi(*no, &used);
                if (no && used != no->size()) number = -1;  // "12abc" is no account number
            } catch (const std::exception&) {
            }
            // Nothing has been changed up to this point; an answer lacking any identifier leaves
            // the current account in place.
            if (*answer == "none" || !live || !id || !GameClient::IsAccountId(*id) || !un || number < 0)
                return TarvikPlugin::ShowToast(PacketText::Tr("restore_incorrect_id"));
            // The whole answer reads, or nothing of it is taken: the live profile stays as it was.
            GameClient fresh(false);
            std::string why;
            // The conditions run from left to right: the answer is checked, then merged into the
            // throwaway profile, then its item lists are read. The first failure stops the chain
            // before the live profile is touched.
            if (!GameClient::CheckServerDocument(*answer, &why) || !fresh.MongoClient.MergeJson(*answer, &why) ||
                !fresh.UpdateLocalClient()) {
                TarvikDebug::LogWarning("Old-style restore refused: " + why);
                return TarvikPlugin::ShowToast(PacketText::Tr("restore_incorrect_id"));
            }
            live->MongoClient = fresh.MongoClient;
            // Needed before the save for the same reason as in ClientRestore: the save takes its
            // values from the live fields.
            live->UpdateLocalClient();
            live->SaveToPrefs();
            GameClient::SetMainId(*id);
            GameClient::SetMainUsername(*un);
            GameClient::SetMainNo(number);
            if (ProfileReplaced) ProfileReplaced();
            if (CloseDialog) CloseDialog();
            TarvikPlugin::ShowToast(PacketText::Tr("restart_to_take_effect"));
        },
        "{}"));
}

void PacketManager::ClientMultiLoad(const std::vector<std::string>& userIds, const std::string& detail,
                                    const std::string& sortBy, int ascending, Answer func) {
    // The ordered type keeps the members in the order written here. When the body is dumped, the
    // replace handler swaps invalid UTF-8 for a substitute character, where the default handler
    // would throw.
    ordered_json body;
    body["userIds"] = userIds;
    body["detail"] = detail;
    body["sortBy"] = sortBy;
    body["ascending"] = ascending;
    Enqueue(Make(
        "PUT", PacketType::Online, "clients",
        [func](const std::optional<std::string>& answer) {
            // Only a JSON array is passed on; an error word or an object reaches the callback as
            // no answer, so callers handle one failure case.
            bool list = answer && engine::ParseOutsideJson<nlohmann::json>(*answer).is_array();
            if (!list) TarvikDebug::LogWarning("Unable To Load Multi Clients! ");
            if (func) func(list ? answer : std::nullopt);
        },
        body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

// The id stands in the middle of the path, so it is read when the request is queued and not
// through UrlPrefix. Without an account the path reads like "find_opp/-/1200/5".
void PacketManager::FindOpponents(int mm_score, int oppCnt, Answer oppIds) {
    Enqueue(Make("GET", PacketType::Online,
                 "find_opp/" + Segment(GameClient::MainId()) + "/" + std::to_string(mm_score) + "/" +
                     std::to_string(oppCnt),
                 [oppIds](const std::optional<std::string>& answer) {
                     bool list = answer && engine::ParseOutsideJson<nlohmann::json>(*answer).is_array();
                     if (list) TarvikDebug::Log("#MatchPlayers#" + RedactBody(*answer), DebugMODE::ExtendedDebug);
                     else TarvikDebug::LogWarning("Unable To Load Clients! ");
                     if (oppIds) oppIds(list ? answer : std::nullopt);
                 }));
}

// The answer goes to the callback as it came, without the array test FindOpponents makes, so the
// caller must check its form.
void PacketManager::LeaderBoard(int leaderBoardNo, Answer callBack) {
    Enqueue(Make("GET", PacketType::Online,
                 "leader_board/" + std::to_string(leaderBoardNo) + "/" + std::to_string(MaxLeaderBoardUsers) + "/" +
                     Segment(GameClient::MainId()),
                 std::move(callBack)));
}

void PacketManager::DeepAnalyticsSend(const DeepAnalytic& da) {
    GameClient* client = Live();
    ordered_json body;
    // A random id of this installation: the rule's snapshot is not tied to the account.
    body["install"] = TarvikAnalytics::InstallId();
    for (const auto& prop : da.ClientProperties) {
        // A property outside the allowed list is left out of the body altogether, while an allowed
        // one without a value is sent as "NA".
        if (!DeepAnalytics::Allowed(prop)) {
            TarvikDebug::LogWarning("Deep analytics: " + da.Name + " may not send " + prop);
            continue;
        }
        // The profile document is asked first, then the analytics tags, so a name known to both
        // takes the document's value. The visit below keeps the kind, and integers stay numbers in
        // the JSON.
        const DocValue* v = client ? client->MongoClient.Find(prop) : nullptr;
        if (v) std::visit([&](const auto& x) { body[prop] = x; }, *v);
        else if (TarvikAnalytics::HasTag(prop)) body[prop] = TarvikAnalytics::GetTagString(prop, "NA");
        else body[prop] = "NA";
    }
    std::string name = da.Name;
    if (engine::IStorage* s = Store()) {
        // Marked as sent when queued. The callback sets it back to 0 when it gets no answer or one
        // other than "ok".
        s->SetInt(name, 1);
        s->Save();
    }
    // The name is captured by value, because the record behind da may be gone when the answer
    // arrives.
    Packet p = Make("PUT", PacketType::Offline, "analytics",
                    [name](const std::optional<std::string>& answer) {
                        if (answer && *answer == "ok") return;
                        if (engine::IStorage* s = Store()) {
                            s->SetInt(name, 0);
                            s->Save();
                        }
                    },
                    body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    p.ExtraInfo = "filename=" + name;
    Enqueue(std::move(p));
}

void PacketManager::ShopAdFinished(const std::string& adNetwork, const std::string& outcome) {
    GameClient* client = Live();
    ordered_json body;
    body["network"] = adNetwork;
    // The member is left out when no outcome is given, so the server does not receive an empty
    // one.
    if (!outcome.empty()) body["outcome"] = outcome;
    body["country"] = CommonDB::CountryCode;
    // League and level are worked out when the request is queued, from the live trophies and
    // experience; without a profile both are sent as 0.
    body["league"] = client ? CommonDB::TrophyToLeague(client->score) : 0;
    body["level"] = client ? CommonDB::XPtoLevel(client->xp) : 0;
    Enqueue(Make("PUT", PacketType::Offline, "ad_finished", nullptr,
                 body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

void PacketManager::Ping(std::function<void(bool)> callBack) {
    // Sent as an Offline packet, so a failed ping does not raise the no-connection panel. Any
    // answer with status 200 counts as success, whatever its text.
    Enqueue(Make("GET", PacketType::Offline, "ping", [callBack](const std::optional<std::string>& answer) {
        if (callBack) callBack(answer.has_value());
    }));
}

void PacketManager::DebugOnServer(const std::string& debugValue) {
    // Segment keeps the value one path part even when it contains slashes or question marks. There
    // is no callback, and Call skips an empty one.
    Enqueue(Make("GET", PacketType::Offline, "debug/" + Segment(debugValue)));
}
