#pragma once
// Where the game's server is and how to reach it. The values start as the
// store record's defaults and may be changed, in this order (later wins), by
// the file "server.json" in the data folder and by the environment:
//
//   key in server.json   environment variable        default
//   "address"            SKYLANCE_SERVER             127.0.0.1
//   "http_port"          SKYLANCE_HTTP_PORT          80
//   "https_port"         SKYLANCE_HTTPS_PORT         81
//   "use_https"          SKYLANCE_USE_HTTPS          true
//   "access_param"       SKYLANCE_ACCESS_PARAM       skylance   (the "p" of every URL)
//   "project"            SKYLANCE_PROJECT            skylance
//   "db_name"            SKYLANCE_DB_NAME            commondb.dat
//   "allow_plain_http"   SKYLANCE_ALLOW_PLAIN_HTTP   false      (development only)
//   "ca_file"            SKYLANCE_CA_FILE            ""         (extra trusted PEM)
//   "offline"            SKYLANCE_OFFLINE            false      (no request at all)
//   "realtime_url"       SKYLANCE_REALTIME_URL       ""         (the match server; empty: the
//                                                               game server's own address and port)
//
// Plain HTTP carries the profile and the account id in the clear, so it is used
// only towards a loopback address or when allow_plain_http is set; otherwise the
// game stays offline and says why in the log.
#include <string>

struct ServerSettings {
    std::string address = "127.0.0.1";
    int httpPort = 80;
    int httpsPort = 81;
    bool useHttps = true;
    std::string accessParam = "skylance";
    std::string project = "skylance";
    std::string dbName = "commondb.dat";
    bool allowPlainHttp = false;
    std::string caFile;
    bool offline = false;
    std::string realtimeUrl;

    static constexpr const char* FileName = "server.json";

    // `base` (the store record's values), then dataDir/server.json (when dataDir
    // is not empty), then the environment. A bad value is logged and the previous
    // one kept.
    static ServerSettings Resolve(const std::string& dataDir, ServerSettings base);
    static ServerSettings Resolve(const std::string& dataDir);
    // Reads one JSON text over these values; false (logged) when it is not an object.
    bool ApplyJson(const std::string& json);
    // Reads the environment variables over these values.
    void ApplyEnvironment();

    // True when requests may go out: not offline, and either HTTPS, or plain
    // HTTP to a loopback address or with allow_plain_http. `why` says otherwise.
    bool MayConnect(std::string* why = nullptr) const;
    static bool IsLoopback(const std::string& host);
    // The match server's address: realtimeUrl, or the game server's scheme,
    // address and port. Empty when the rules of MayConnect forbid it.
    std::string RealtimeAddress(std::string* why = nullptr) const;
};
