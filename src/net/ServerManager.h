#pragma once
// The server client: the transport to the game server, its URLs, and the
// server-side stages of the start that the game manager runs through it
// (clock offset, newer dictionary, career script and database from the
// server, then the database load with its fall-backs).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "net/ServerSettings.h"

class ServerManager : public engine::Behaviour {
public:
    static ServerManager* Me;

    // The server settings: the store record's values, then the settings file
    // and the environment over them (ConnectFromSettings). The names below are
    // the same settings by their fields.
    static ServerSettings Settings;
    static inline bool& UseHttps = Settings.useHttps;
    static inline std::string& IPAddress = Settings.address;
    static inline std::string& ProjectName = Settings.project;
    static inline std::string& PortNo = Settings.accessParam;  // the value of the query key "p", not a TCP port
    static inline std::string& DebugDBName = Settings.dbName;
    static inline int& HttpPort = Settings.httpPort;    // 80 unless the setting says otherwise
    static inline int& HttpsPort = Settings.httpsPort;  // 81 unless the setting says otherwise

    void OnCreate() override;
    void Update() override;  // polls the transport, then serves the send queue
    void OnDestroy() override;
    void OnQuit() override;  // closes the transport while the TLS library is still up

    // Opens the transport from the settings (unless one is open) and makes
    // this client the send queue's carrier. After the store is selected.
    void Connect();
    // The start's server stages, in order; `useLocalDic` keeps the dictionary
    // that shipped with the game.
    engine::Routine RefreshIPAdress(bool useLocalDic = false);
    // A database is live after RefreshIPAdress (false: even the built-in copy
    // failed, and the exit dialog is up).
    bool DatabaseLoaded() const { return databaseLoaded_; }
    // The database asks for a newer build (MinVersion above the build's):
    // no copy is used, the live tables stay as they were.
    bool ForcedUpgrade() const { return forcedUpgrade_; }
    engine::Routine GetServerTime();
    // A newer file that arrived whole but is not stored (nor stamped) yet.
    struct PendingFile {
        std::string Body, Stamp;
    };
    // Downloads `fileName` when the server's stamp is newer than the stored one,
    // then stores it (encrypted, at `destPath` unless empty) and its stamp, or,
    // with `pending`, hands both there for KeepDownload.
    engine::Routine DownloadTextFile(std::string command, std::string fileName, std::string destPath,
                                     std::function<void(const std::optional<std::string>&, int)> callback,
                                     std::optional<PendingFile>* pending = nullptr);
    // Stores a pending download and its stamp; false when it could not be stored.
    bool KeepDownload(const std::string& fileName, const std::string& destPath, const PendingFile& file);
    // Checks a downloaded career script against the live database before it is
    // kept; a refused one is neither stored nor stamped, so the stored copy
    // stays and the file is asked for again next start. Filled by the missions
    // layer; empty: every download is kept. `why` names the first broken rule.
    static std::function<bool(const std::string& script, std::string& why)> CareerScriptValid;
    // Loads the database from the text, or from the local copy when there is
    // none, or the built-in copy; false when every copy failed or a copy asks
    // for a forced upgrade (then no other copy is tried).
    bool LoadCommonDB(const std::optional<std::string>& strDatabase);

    // The name of the selected store record.
    static std::string StoreName();
    // Which copy of the database is live: "downloaded", "local" or "built-in" ("" before a load).
    static std::string DatabaseSource;
    // The start-up stages passed so far, in order (the run report reads them).
    static const std::vector<std::string>& Stages();
    // The dictionary key of the start's stage running now ("LoadingServerTime",
    // "LoadingDic", "LoadingCareer", "LoadingDatabase"), for the loading screen;
    // empty before the start and once the database is loaded.
    static const std::string& LoadingKey();

    // --- transport
    // (text, 200) on success, (error description, 404) on any failure.
    static void SendGET(const std::string& url, std::function<void(const std::string&, int)> callback);
    // True when the bytes begin like a JPEG or a PNG file.
    static bool IsPicture(const std::vector<std::uint8_t>& bytes);
    static void FetchPicture(const std::string& fileName, bool lowerCaseProject,
                             std::function<void(bool ok, const std::vector<std::uint8_t>&, const std::string& error)>
                                 callback);
    static std::string FileUrl(const std::string& fileName);
    static std::string PingUrl();
    // "…/api/{project}/{request}?p={p}" and "&" + extraInfo when given.
    static std::string RequestUrl(const std::string& strRequest, const std::string& extraInfo);
    // A URL as it may be logged: query values and account secrets in the path masked.
    static std::string SafeUrl(const std::string& url);

    // The single entry point of the profile requests. kind "GET" or "PUT"; any
    // other kind sends nothing and never calls back. jsonBody is the PUT body,
    // one JSON object already written in its members' order; none sends the
    // empty text. pmCallback(code, text) is called exactly once: (code, body),
    // or on failure (code or 0, error + "\nReqUrl: " + URL + "\n").
    static void SendRequest(const std::string& kind, const std::string& strRequest, const std::string& extraInfo,
                            const std::optional<std::string>& jsonBody,
                            std::function<void(int code, const std::string& text)> pmCallback,
                            const std::string& requestKey = "");

    // The HTTP transport's calls (HttpTransport binds them to the engine's
    // HTTP service). Empty members: every request fails at once, as with no
    // connection.
    using TextCallback = std::function<void(int code, const std::string& body, const std::string& error)>;
    using BytesCallback =
        std::function<void(int code, const std::vector<std::uint8_t>& body, const std::string& error)>;
    struct Transport {
        std::function<void(const std::string& url, double timeout, TextCallback)> get;
        std::function<void(const std::string& url, const std::string& body, double timeout, TextCallback)> put;
        std::function<void(const std::string& url, BytesCallback)> getBytes;
        // A profile request ("GET" / "PUT") with its request key as the
        // "X-Request-Key" header (none when the key is empty); used instead of
        // get / put when set.
        std::function<void(const std::string& method, const std::string& url, const std::string& body,
                           const std::string& requestKey, double timeout, TextCallback)>
            keyed;
    };

    // Reads the server settings (data folder file, environment; see
    // ServerSettings.h) into the statics above and, when they allow it, opens
    // the HTTP transport. False when the game stays offline.
    static bool ConnectFromSettings(const std::string& dataDir);
    // Makes this client the send queue's transport.
    static void CarryPackets();
    // Closes the HTTP transport opened by ConnectFromSettings (Net emptied).
    static void Disconnect();
    // Why the game is offline ("" when it is not).
    static const std::string& OfflineReason();
    // Requests that failed (no answer, or an HTTP error status) in this run.
    static int FailedRequests();
    // One frame of the network: serves the send queue, then polls the transport
    // (waiting for it a little when `waitForNetwork`, as a headless run does).
    static void ServeFrame(float deltaTime, bool waitForNetwork);
    // Transfers in flight on the HTTP transport.
    static std::size_t InFlight();
    // The measured clock offset, once GetServerTime has run.
    static std::optional<int> ClockOffset();
    // The offset from one ping: the device clock and the server's answer (none:
    // unreadable, the device clock stands in) in seconds since 1970, the round
    // trip in milliseconds, and the running time the game's clock counts from.
    // Running time minus the offset is then the server time.
    static int ClockOffsetFrom(double deviceNow, std::optional<std::int64_t> server, float elapsedMs, double running);

private:
    static Transport Net;
    void Stage(const std::string& name);
    void SetAsideLocalDatabase(const std::string& localName, const std::string& text);
    bool databaseLoaded_ = false;
    bool forcedUpgrade_ = false;
};
