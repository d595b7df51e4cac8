/*
 * Carries the game's HTTP traffic and runs the server part of the start. ConnectFromSettings
 * resolves the settings, then fills Net with the transport's functions; requests go through Net
 * and report no connection where it is empty. Profile packets come from PacketManager through
 * SendRequest, and ServeFrame must run each frame for the queue and the transport to progress.
 * RefreshIPAdress awaits the clock, dictionary, career script and database in turn, and
 * LoadCommonDB falls back from the downloaded text to the local copy to the built-in one. The
 * transport, settings and counters are static, so they are shared by every instance.
 */
#include "net/ServerManager.h"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <ctime>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/math/Format.h"
#include "engine/net/HttpTypes.h"
#include "engine/platform/Storage.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "core/GameState.h"
#include "net/HttpTransport.h"
#include "net/ServerSettings.h"
#include "core/Cipher.h"
#include "profile/PacketManager.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

ServerManager* ServerManager::Me = nullptr;
// The class's inline references (UseHttps, IPAddress and the rest) alias fields of this object.
// Assigning a whole ServerSettings to it therefore changes what they read without rebinding them.
ServerSettings ServerManager::Settings;
// Empty until ConnectFromSettings succeeds and again after Disconnect, so each member is tested
// before it is called.
ServerManager::Transport ServerManager::Net;
std::string ServerManager::DatabaseSource;

namespace {
// A function-local static is built on first use, so the list is usable even from another file's
// static initialisation.
std::vector<std::string>& StageList() {
    static std::vector<std::string> s;
    return s;
}
std::string& LoadingText() {
    static std::string s;
    return s;
}
// Sole owner of the transport; null means none is open. Net holds functions taken from this
// object, so the two are set and cleared together.
std::unique_ptr<HttpTransport>& TransportSlot() {
    static std::unique_ptr<HttpTransport> t;
    return t;
}
std::string& OfflineText() {
    static std::string s;
    return s;
}
int gFailed = 0;
// Stays without a value until GetServerTime finishes, which tells "not measured" apart from a
// measured offset of 0.
std::optional<int> gClockOffset;
// Code 0 stands for no HTTP answer. So 0, 404 and 500 raise the counter, while 200 and 304 do not.
void Count(int code) {
    if (code == 0 || code >= 400) ++gFailed;
}
engine::IStorage* Store() { return engine::Kernel().storage; }
// The game's local paths start with "/": they are names inside the data folder.
std::string Local(const std::string& path) { return !path.empty() && path[0] == '/' ? path.substr(1) : path; }

// Scheme and port switch together on UseHttps, and the port is always written out, even when it is
// the scheme's usual one.
std::string Base() {
    return std::string(ServerManager::UseHttps ? "https" : "http") + "://" + ServerManager::IPAddress + ":" +
           std::to_string(ServerManager::UseHttps ? ServerManager::HttpsPort : ServerManager::HttpPort);
}
}  // namespace

const std::vector<std::string>& ServerManager::Stages() { return StageList(); }
const std::string& ServerManager::LoadingKey() { return LoadingText(); }
std::string ServerManager::StoreName() {
    switch (GameDic::EnumStoreSet) {
        case EnumStores::FakeStore: return "FakeStore";
        case EnumStores::CafeBazaar: return "CafeBazaar";
        case EnumStores::GooglePlay: return "GooglePlay";
        case EnumStores::AppleStore: return "AppleStore";
        case EnumStores::Myket: return "Myket";
        case EnumStores::MacStore: return "MacStore";
    }
    // Reached only when EnumStoreSet holds a value that none of the cases lists.
    return "FakeStore";
}
const std::string& ServerManager::OfflineReason() { return OfflineText(); }
int ServerManager::FailedRequests() { return gFailed; }
std::size_t ServerManager::InFlight() { return TransportSlot() ? TransportSlot()->InFlight() : 0; }
std::optional<int> ServerManager::ClockOffset() { return gClockOffset; }

bool ServerManager::ConnectFromSettings(const std::string& dataDir) {
    // The store record chose the defaults; the settings file and the environment
    // may move them (a local server, a test port).
    // Only the server's address and names carry over; the switches come from
    // the file and the environment of this call alone.
    ServerSettings base = Settings;
    const ServerSettings defaults;
    base.allowPlainHttp = defaults.allowPlainHttp;
    base.caFile = defaults.caFile;
    base.offline = defaults.offline;
    Settings = ServerSettings::Resolve(dataDir, base);
    const ServerSettings& s = Settings;
    // Any earlier transport goes before the settings are judged, so a refusal below leaves Net
    // empty instead of still bound to the old server.
    Disconnect();
    std::string why;
    if (!s.MayConnect(&why)) {
        OfflineText() = why;
        TarvikDebug::LogWarning("ServerManager: offline: " + why);
        // The send queue is told as well, since it keeps its own flag; the success path resets
        // both the reason and this flag, so a later call can bring the game back online.
        PacketManager::Offline = true;
        return false;
    }
    OfflineText().clear();
    PacketManager::Offline = false;
    TransportSlot() = std::make_unique<HttpTransport>(s);
    Net = TransportSlot()->Functions();
    TarvikDebug::Log(std::string("ServerManager: server ") + (UseHttps ? "https://" : "http://") + IPAddress + ":" +
                     std::to_string(UseHttps ? HttpsPort : HttpPort));
    return true;
}

// The lambda captures nothing and SendRequest is static, so the sender does not depend on any
// ServerManager instance staying alive.
void ServerManager::CarryPackets() {
    PacketManager::Sender = [](const PacketManager::Packet& p, std::function<void(int, const std::string&)> cb) {
        SendRequest(p.Kind, p.Url, p.ExtraInfo, p.JsonDic, std::move(cb), p.RequestKey);
    };
}

void ServerManager::Disconnect() {
    // The functions are dropped before their transport is destroyed, so Net never offers a call
    // into an object that is gone.
    Net = Transport{};
    TransportSlot().reset();
}

// Nothing is escaped here: the caller passes strRequest and extraInfo already fit for a URL, with
// extraInfo as "name=value" pairs and no leading "&".
std::string ServerManager::RequestUrl(const std::string& strRequest, const std::string& extraInfo) {
    std::string url = Base() + "/api/" + ProjectName + "/" + strRequest + "?p=" + PortNo;
    if (!extraInfo.empty()) url += "&" + extraInfo;
    return url;
}

// Masks in two passes: RedactUrl over the whole URL, then PacketManager::RedactPath over the part
// between the project name and the query. For "/api/P/a/b?p=x" the second pass gets "a/b". All
// positions are searched in the already redacted text, because the first pass may change its
// length.
std::string ServerManager::SafeUrl(const std::string& url) {
    std::string redacted = engine::RedactUrl(url);
    std::string::size_type api = redacted.find("/api/");
    std::string::size_type query = redacted.find('?');
    if (api == std::string::npos) return redacted;
    // The search starts 5 characters on, the length of "/api/", so it finds the slash that ends
    // the project name. If there is none, or it lies inside the query, there is no request path to
    // mask.
    std::string::size_type pathStart = redacted.find('/', api + 5);
    if (pathStart == std::string::npos || (query != std::string::npos && pathStart > query)) return redacted;
    std::string::size_type pathEnd = query == std::string::npos ? redacted.size() : query;
    return redacted.substr(0, pathStart + 1) +
           PacketManager::RedactPath(redacted.substr(pathStart + 1, pathEnd - pathStart - 1)) +
           redacted.substr(pathEnd);
}

void ServerManager::SendRequest(const std::string& kind, const std::string& strRequest, const std::string& extraInfo,
                                const std::optional<std::string>& jsonBody,
                                std::function<void(int, const std::string&)> pmCallback,
                                const std::string& requestKey) {
    if (kind != "GET" && kind != "PUT") return;  // unknown kinds send nothing and never call back
    std::string url = RequestUrl(strRequest, extraInfo);
    // Holds its own copies of the URL and the callback, because the transport may call it long
    // after SendRequest has returned. Every way of sending below ends here, so counting and the
    // error text are the same for each.
    auto done = [url, pmCallback](int code, const std::string& body, const std::string& error) {
        Count(code);
        std::string text = (code == 0 || code >= 400)
                               ? (error.empty() ? "request failed" : error) + "\nReqUrl: " + SafeUrl(url) + "\n"
                               : body;
        if (!pmCallback) return;
        // An exception derived from std::exception that the receiver throws is logged here and
        // does not travel up into the code that delivered the answer.
        try {
            pmCallback(code, text);
        } catch (const std::exception& e) {
            TarvikDebug::LogError(std::string("Call Back Error : ") + e.what() + "\nReqUrl: " + SafeUrl(url) + "\n");
        }
    };
    // The keyed call has priority because it alone passes requestKey on; get and put are the
    // fallback and drop the key. A GET is given an empty body even if jsonBody is set.
    if (Net.keyed) {
        Net.keyed(kind, url, kind == "PUT" ? jsonBody.value_or("") : std::string(), requestKey, 10.0, done);
    } else if (kind == "GET") {
        // Without a transport the callback runs before SendRequest returns, so a caller must be
        // ready for the answer inside its own call. The attempt counts as a failed request.
        if (!Net.get) return done(0, "", "no connection");
        Net.get(url, 10.0, done);
    } else {
        if (!Net.put) return done(0, "", "no connection");
        Net.put(url, jsonBody.value_or(""), 10.0, done);
    }
}

// Ends inside the query string, so a caller may append further parameters, as DownloadTextFile
// does with "&time=1".
std::string ServerManager::FileUrl(const std::string& fileName) {
    return Base() + "/api/" + ProjectName + "/files/" + fileName + "?p=" + PortNo;
}

std::string ServerManager::PingUrl() { return Base() + "/api/" + ProjectName + "/ping?p=" + PortNo; }

void ServerManager::Stage(const std::string& name) {
    StageList().push_back(name);
    TarvikDebug::Log(name, DebugMODE::DefaultDebug);
}

std::function<bool(const std::string&, std::string&)> ServerManager::CareerScriptValid;

void ServerManager::OnCreate() { Me = this; }

void ServerManager::Connect() {
    // Either function being set means a transport is in place, and it is kept. A Sender that is
    // already installed is also left alone below.
    if (!Net.get && !Net.put) {
        engine::IStorage* store = Store();
        ConnectFromSettings(store ? store->DataPath() : std::string());
    }
    if (!PacketManager::Sender) CarryPackets();
}

void ServerManager::Update() {
    // A headless run has no frame pacing: while transfers are in flight it waits
    // for the network a little, so its game time keeps step with real time.
    ServeFrame(engine::Time::UnscaledDelta(), engine::Kernel().headless);
}

// The queue runs before the poll, so a packet it hands over in this frame is already with the
// transport when that is polled.
void ServerManager::ServeFrame(float deltaTime, bool waitForNetwork) {
    PacketManager::Update(deltaTime);
    if (HttpTransport* t = TransportSlot().get()) t->Poll(waitForNetwork);
}

void ServerManager::OnQuit() {
    Disconnect();  // packets still queued are not sent; their changes are in the local save
}

void ServerManager::OnDestroy() {
    // If a second instance has registered itself since, Me points to that one and must survive the
    // destruction of this one.
    if (Me == this) Me = nullptr;
}

// Reduces each outcome to 200 or 404, so a 500 or a 204 reaches the callback as 404. The callback
// is called without a test and must not be empty; with no connection it runs before SendGET
// returns.
void ServerManager::SendGET(const std::string& url, std::function<void(const std::string&, int)> callback) {
    if (!Net.get) {
        Count(0);
        callback("no connection", 404);
        return;
    }
    Net.get(url, 5.0, [callback](int code, const std::string& body, const std::string& error) {
        Count(code);
        if (code == 200) callback(body, 200);
        else callback(error.empty() ? body : error, 404);
    });
}

bool ServerManager::IsPicture(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF};
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The size must exceed the signature, so a file that holds the bare signature and nothing else
    // is refused. The size test also keeps std::equal from reading past the end.
    auto starts = [&b](const std::uint8_t* sig, std::size_t n) { return b.size() > n && std::equal(sig, sig + n, b.begin()); };
    return starts(jpeg, sizeof jpeg) || starts(png, sizeof png);
}

void ServerManager::FetchPicture(const std::string& fileName, bool lowerCaseProject,
                                 std::function<void(bool, const std::vector<std::uint8_t>&, const std::string&)> cb) {
    // Works on a copy, since ProjectName is a reference to the live setting and lower-casing it
    // would change every later URL.
    std::string project = ProjectName;
    if (lowerCaseProject)
        for (auto& c : project) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string url = Base() + "/api/" + project + "/files/Textures/" + fileName + "?p=" + PortNo;
    TarvikDebug::Log("Start Download Texture: " + SafeUrl(url));
    if (!Net.getBytes) {
        cb(false, {}, "Tarvik## Unable to FetchPicture : no connection");
        return;
    }
    Net.getBytes(url, [cb, url](int code, const std::vector<std::uint8_t>& body, const std::string& error) {
        Count(code);
        if (code != 200) return cb(false, {}, "Tarvik## Unable to FetchPicture : " + error + "\nReqUrl: " + SafeUrl(url) + "\n");
        // A cut transfer fails in the transport (its length is checked against
        // Content-Length); what arrives whole must still be a picture, or an
        // error page would be stored as the texture and never fetched again.
        if (!IsPicture(body))
            return cb(false, {}, "Tarvik## Unable to FetchPicture : the answer is not a JPEG or PNG picture\nReqUrl: " +
                                     SafeUrl(url) + "\n");
        cb(true, body, error);
    });
}

engine::Routine ServerManager::RefreshIPAdress(bool useLocalDic) {
    // This key is set by hand because GetServerTime does not touch it; the later ones are set by
    // DownloadTextFile from its command argument.
    LoadingText() = "LoadingServerTime";
    Stage("Getting Server Time...");
    co_await GetServerTime();
    co_await engine::NextFrame();
    Stage("Loading new Dic File...");
    const std::string dic = GameDic::Lang ? GameDic::Lang->DicFileName() : "Dicfa.txt";
    // Must finish before InitLanguage below, so that a newly stored dictionary is the one found
    // there.
    co_await DownloadTextFile("LoadingDic", dic, "/" + dic, nullptr);
    Stage("Init Dic File...");
    // Offline before any download the built-in dictionary is the expected one, not a fault.
    const bool noDownloadYet = !OfflineReason().empty() && !(Store() && Store()->FileExists(dic));
    GameDic::InitLanguage(Store(), nullptr, useLocalDic || noDownloadYet);
    co_await engine::NextFrame();
    Stage("Loading new Career File...");
    // The script is checked against the database, which loads below: it is
    // kept only then, so a damaged download never replaces a good stored one.
    std::optional<PendingFile> career;
    co_await DownloadTextFile("LoadingCareer", "Career.txt", "/Career.txt", nullptr, &career);
    co_await engine::NextFrame();
    CommonDB::CountryCode.clear();  // no country look-up is made
    co_await engine::NextFrame();
    engine::IStorage* store = Store();
    // Gives LoadCommonDB a local copy to fall back on from the very first start. If encryption
    // fails nothing is written, and the built-in text is still the last resort.
    if (store && !store->FileExists(Local(CommonDB::LocalPath()))) {
        Stage("Writing CommonDB for the first time");
        if (auto enc = Cipher::Encrypt(CommonDB::CommonDBInfo())) store->WriteText(Local(CommonDB::LocalPath()), *enc);
    }
    Stage("Loading new CommonDB File...");
    // DownloadTextFile calls back on each of its outcomes, so the database is loaded even when
    // offline or when nothing is newer. Text that comes with another code may be an error
    // description, so it is replaced by nullopt, which selects the local copy.
    co_await DownloadTextFile("LoadingDatabase", DebugDBName, "",
                              [this](const std::optional<std::string>& text, int code) {
                                  databaseLoaded_ = LoadCommonDB(code == 200 ? text : std::nullopt);
                              });
    // Has a value only if a changed script arrived whole. It waits until here because
    // CareerScriptValid needs the database loaded just above.
    if (career) {
        std::string why;
        if (CareerScriptValid && !CareerScriptValid(career->Body, why))
            TarvikDebug::LogError("The downloaded Career.txt is refused and the stored copy kept: " + why);
        else KeepDownload("Career.txt", "/Career.txt", *career);
    }
    LoadingText().clear();
}

engine::Routine ServerManager::GetServerTime() {
    bool done = false;
    std::string answer;
    auto started = std::chrono::steady_clock::now();
    // The code is ignored: a failure's description goes to ParseServerTime like an answer, and an
    // unreadable one makes the device clock stand in. The captures refer to this routine's own
    // variables, which last because it does not go past the wait until done is set.
    SendGET(PingUrl(), [&](const std::string& text, int) {
        answer = text;
        done = true;
    });
    co_await engine::WaitUntil([&] { return done; });
    // Taken after the routine resumes, so it also holds the wait for the frame that noticed the
    // answer. The steady clock keeps a change of the device's time out of the measurement.
    float elapsedMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
    const double deviceNow = static_cast<double>(std::time(nullptr));
    const std::optional<std::int64_t> server = engine::ParseServerTime(answer);
    TarvikDebug::Log("Server Time : " + std::to_string(static_cast<long long>(server ? *server : deviceNow)));
    GameState::ServerClientTimeDifference = ClockOffsetFrom(deviceNow, server, elapsedMs,
                                                            engine::Time::RealSinceStartup());
    gClockOffset = GameState::ServerClientTimeDifference;
}

// Example: the device clock is 1000 s past BeginingOfTime and 10 s ahead of the server, the round
// trip took 400 ms and running is 5.7. Then first = trunc(10 - 0.2) = 9, second = trunc(1000 -
// 0.4) = 999, and the result is 9 - 999 + 5 = -985. Whole running time minus the offset gives 5 +
// 985 = 990, the server's seconds past BeginingOfTime.
int ServerManager::ClockOffsetFrom(double deviceNow, std::optional<std::int64_t> server, float elapsedMs,
                                   double running) {
    const double serverNow = server ? static_cast<double>(*server) : deviceNow;
    // The round trip's shares are single-precision products added to the
    // double seconds; each term is truncated toward zero on its own.
    const double first = std::trunc((deviceNow - serverNow) - elapsedMs * 0.0005f);
    const double second = std::trunc((deviceNow - double(CommonDB::BeginingOfTime)) - elapsedMs * 0.001f);
    // Our clock is the process's running time, so the offset is taken against it:
    // running time - offset = server seconds since 1970.
    return static_cast<int>(first - second + std::trunc(running));
}

// Asks for the stamp first and fetches the body only if that differs. The callback's code tells
// the outcome: 400 nothing newer or no stamp, 404 the body failed, 0 it could not be stored, 200
// with the text. The strings are taken by value so the suspended routine owns them; `pending` is a
// bare pointer and must outlive the routine.
engine::Routine ServerManager::DownloadTextFile(std::string command, std::string fileName, std::string destPath,
                                                std::function<void(const std::optional<std::string>&, int)> callback,
                                                std::optional<PendingFile>* pending) {
    LoadingText() = command;  // the loading screen names the file being looked at
    engine::IStorage* store = Store();
    bool done = false;
    bool newer = false;
    std::string stamp;
    SendGET(FileUrl(fileName) + "&time=1", [&](const std::string& text, int code) {
        if (code == 200) {
            stamp = text;
            // "Newer" means different: the stamps are compared as text, so an older stamp on the
            // server also starts a download. A file never stored counts as "0", and without
            // storage every stamp counts as newer.
            newer = !store || text != store->GetString(fileName, "0");
        }
        done = true;
    });
    co_await engine::WaitUntil([&] { return done; });
    if (!newer) {
        TarvikDebug::Log("No newer file for : " + fileName + " is on the server!");
        if (callback) callback(std::nullopt, 400);
        co_return;
    }
    TarvikDebug::Log("Newer file for : " + fileName + " is on the server! (" + command + ")");
    // Must be reset before the second request, or the wait below would end at once on the first
    // one's result.
    done = false;
    int code = 0;
    std::string body;
    // Tested again because Disconnect may have emptied Net while the routine waited for the stamp.
    // The code then stays 0 and takes the failure path.
    if (!Net.get) {
        body = "no connection";
        done = true;
    } else {
        Net.get(FileUrl(fileName), 5.0, [&](int c, const std::string& b, const std::string& error) {
            Count(c);
            code = c;
            body = c == 200 ? b : error;
            done = true;
        });
    }
    co_await engine::WaitUntil([&] { return done; });
    if (code != 200) {
        TarvikDebug::LogError(body);
        if (callback) callback(body, 404);
        co_return;
    }
    if (pending) {
        *pending = PendingFile{body, stamp};
        if (callback) callback(body, 200);
        co_return;
    }
    // Storing comes before the callback, so a receiver told 200 can rely on the file being kept.
    // Without storage the text is still handed over, for this run only.
    if (store && !KeepDownload(fileName, destPath, PendingFile{body, stamp})) {
        if (callback) callback("cannot store " + destPath, 0);
        co_return;
    }
    try {
        if (callback) callback(body, 200);
    } catch (const std::exception& e) {
        TarvikDebug::LogError(std::string("Download of ") + fileName + ": " + e.what());
    }
}

// Writes the file first and the stamp last. If encryption or writing fails, the old stamp remains,
// so the next start sees a difference and downloads again. With an empty destPath only the stamp
// is recorded, as for the database, whose text LoadCommonDB stores itself.
bool ServerManager::KeepDownload(const std::string& fileName, const std::string& destPath, const PendingFile& file) {
    engine::IStorage* store = Store();
    if (!store) return false;
    if (!destPath.empty()) {
        auto enc = Cipher::Encrypt(file.Body);
        if (!enc || !store->WriteText(Local(destPath), *enc)) {
            TarvikDebug::LogError("cannot store " + destPath);
            return false;
        }
    }
    store->SetString(fileName, file.Stamp);
    store->Save();
    return true;
}

bool ServerManager::LoadCommonDB(const std::optional<std::string>& strDatabase) {
    TarvikDebug::Log("CommonDB Loading Info Started...");
    engine::IStorage* store = Store();
    std::string error;
    // Cleared on each call, so a demand from an earlier load does not linger after a later one
    // succeeds.
    forcedUpgrade_ = false;
    auto outcome = CommonDB::LoadOutcome::Failed;
    if (strDatabase) {
        outcome = CommonDB::TryLoadInfo(*strDatabase, &error);
        if (outcome == CommonDB::LoadOutcome::Loaded) DatabaseSource = "downloaded";
        // Only a text that loaded replaces the local copy; one that failed or asks for an upgrade
        // leaves the stored file as it was.
        if (outcome == CommonDB::LoadOutcome::Loaded && store) {
            if (auto enc = Cipher::Encrypt(*strDatabase)) store->WriteText(Local(CommonDB::LocalPath()), *enc);
        } else if (outcome == CommonDB::LoadOutcome::Failed) {
            TarvikDebug::LogError("Unable To load New Database: " + error + "; Old database will be used instead");
        }
    }
    // ForceUpgrade skips this block, so no older copy is tried after a download that demands an
    // upgrade.
    if (!strDatabase || outcome == CommonDB::LoadOutcome::Failed) {
        std::string enc;
        std::optional<std::string> local;
        const std::string localName = Local(CommonDB::LocalPath());
        // Separates a file that is missing from one that cannot be used: only a file that was read
        // and then failed to decrypt or load is set aside below.
        const bool present = store && store->ReadText(localName, enc);
        if (present) local = Cipher::Decrypt(enc);
        if (local) {
            outcome = CommonDB::TryLoadInfo(*local, &error);
            if (outcome == CommonDB::LoadOutcome::Loaded) DatabaseSource = "local";
        } else {
            outcome = CommonDB::LoadOutcome::Failed;
            error = "the local database cannot be read";
        }
        if (present && outcome == CommonDB::LoadOutcome::Failed) SetAsideLocalDatabase(localName, enc);
        // Also reached when there is no storage or no local file, so the built-in text is tried
        // after every local failure. A local copy that asks for an upgrade is not a failure and
        // stops the search.
        if (outcome == CommonDB::LoadOutcome::Failed) {
            TarvikDebug::LogError("Unable To load Failsafe Database: " + error +
                                  "; Default database will be used instead");
            outcome = CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error);
            if (outcome == CommonDB::LoadOutcome::Loaded) DatabaseSource = "built-in";
        }
    }
    if (outcome == CommonDB::LoadOutcome::ForceUpgrade) {
        // The dialog is up (the loader showed it); no older copy may stand in
        // for the one that demands the upgrade.
        forcedUpgrade_ = true;
        TarvikDebug::LogWarning("CommonDB: the database needs a newer build; no copy was loaded");
        return false;
    }
    if (outcome == CommonDB::LoadOutcome::Failed) {
        TarvikDebug::LogError("Unable To load the built-in database: " + error);
        // Text is an optional hook; without it the dictionary key itself is shown.
        TarvikPlugin::ShowExitMessage("Error", TarvikPlugin::Text ? TarvikPlugin::Text("unexpected_error_sys")
                                                                  : "unexpected_error_sys");
        return false;
    }
    TarvikDebug::Log("DB Load Info Done");
    // Added to the list directly because the line above has already logged it, and Stage would log
    // it a second time.
    StageList().push_back("DB Load Info Done");
    return true;
}

void ServerManager::SetAsideLocalDatabase(const std::string& localName, const std::string& text) {
    // Kept for a look, never read again; without its stamp the next online
    // start downloads the server's copy even when the server's stamp is the same.
    engine::IStorage* store = Store();
    if (!store) return;
    // The text is saved exactly as read, still encrypted, and before the original is deleted.
    store->WriteText(localName + ".damaged", text);
    store->DeleteFile(localName);
    // This is the key under which DownloadTextFile keeps the database's stamp, since it is called
    // with DebugDBName as the file name. With it gone the stored stamp reads as "0".
    store->DeleteKey(DebugDBName);
    store->Save();
    TarvikDebug::LogWarning("CommonDB: the local copy is damaged; it was set aside and will be downloaded again");
}
