#pragma once
// The server client and the first stage of every start: clock offset, newer
// dictionary, career script and database from the server, then the database
// load with its fall-backs, then the hand-over to the game manager.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

class GameManager;

class ServerManager : public engine::Behaviour {
public:
    static ServerManager* Me;

    // Server settings, copied from the store record before any request.
    static bool UseHttps;
    static std::string IPAddress;
    static std::string ProjectName;
    static std::string PortNo;  // the value of the query key "p", not a TCP port
    static std::string DebugDBName;
    static int HttpPort;   // 80 unless the setting says otherwise
    static int HttpsPort;  // 81 unless the setting says otherwise

    GameManager* GM = nullptr;

    void OnCreate() override;
    void OnDestroy() override;

    engine::Routine RefreshIPAdress();
    engine::Routine GetServerTime();
    engine::Routine DownloadTextFile(std::string command, std::string fileName, std::string destPath,
                                     std::function<void(const std::optional<std::string>&, int)> callback);
    // Loads the database from the text, or from the local copy when there is none.
    void LoadCommonDB(const std::optional<std::string>& strDatabase);

    // The name of the selected store record.
    static std::string StoreName();
    // Which copy of the database is live: "downloaded", "local" or "built-in" ("" before a load).
    static std::string DatabaseSource;
    // The start-up stages passed so far, in order (the run report reads them).
    static const std::vector<std::string>& Stages();

    // --- transport
    // (text, 200) on success, (error description, 404) on any failure.
    static void SendGET(const std::string& url, std::function<void(const std::string&, int)> callback);
    static void FetchPicture(const std::string& fileName, bool lowerCaseProject,
                             std::function<void(bool ok, const std::vector<std::uint8_t>&, const std::string& error)>
                                 callback);
    static std::string FileUrl(const std::string& fileName);
    static std::string PingUrl();

    // The HTTP transport, filled by the network client at start-up. Empty: every
    // request fails at once, as with no connection.
    struct Transport {
        std::function<void(const std::string& url, double timeout,
                           std::function<void(int code, const std::string& body, const std::string& error)>)>
            get;
        std::function<void(const std::string& url, std::function<void(int code, const std::vector<std::uint8_t>& body,
                                                                     const std::string& error)>)>
            getBytes;
    };
    static Transport Net;

private:
    void Stage(const std::string& name);
};
