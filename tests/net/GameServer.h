#pragma once
// Runs our REST game server (node server/src/index.js) on a free loopback
// port with its own store and files folder, for tests of the client against it.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace servertest {
namespace fs = std::filesystem;

inline std::string FindNode() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/node").c_str(), X_OK) == 0) return dir + "/node";
    return {};
}

// SKYLANCE_TEST_SERVER_DIR points the tests at another copy of the server folder.
inline fs::path ServerDir() {
    if (const char* dir = std::getenv("SKYLANCE_TEST_SERVER_DIR"); dir && *dir) return fs::path(dir);
    return fs::path(SKYLANCE_SOURCE_DIR) / "server";
}

// Empty when the server can run here, else why not.
inline std::string Unavailable() {
    if (FindNode().empty()) return "node is not installed";
    if (!fs::exists(ServerDir() / "node_modules")) return "server/node_modules is missing (npm install in server/)";
    return {};
}

// A port nothing listens on right now.
inline int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// One plain HTTP GET to the loopback port, read to its end: the answer's
// status (0 when nothing answers within five seconds).
inline int HttpStatus(int port, const std::string& path) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string ask = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size())) {
            char buf[512];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
                if (answer.size() < 64) answer.append(buf, std::size_t(n));
        }
    }
    ::close(fd);
    return answer.size() > 12 && answer.rfind("HTTP/", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

class GameServer {
public:
    fs::path dataDir, filesDir, logFile;
    std::string tlsKey, tlsCert;  // set both before Start() for an HTTPS listener too
    std::vector<std::pair<std::string, std::string>> settings;  // more environment for the server, set before Start()

    explicit GameServer(const fs::path& root) : dataDir(root / "store"), filesDir(root / "files"), logFile(root / "server.log") {
        fs::create_directories(dataDir);
        fs::create_directories(filesDir / "Textures");
        // What a deployed server holds: the database and the dictionaries.
        for (const char* name : {"commondb.dat", "Dicfa.txt", "Dicen.txt"})
            fs::copy_file(fs::path(SKYLANCE_SOURCE_DIR) / "data" / name, filesDir / name,
                          fs::copy_options::overwrite_existing);
    }
    ~GameServer() { Stop(); }

    // Starts the server (again, on a new port when port is 0). Returns the port, 0 on failure.
    int Start(int port = 0) {
        Stop();
        offset_ = fs::exists(logFile) ? fs::file_size(logFile) : 0;
        tlsPort_ = tlsCert.empty() ? 0 : FreePort();
        pid_ = ::fork();
        if (pid_ == 0) {
            std::string out = logFile.string();
            std::freopen(out.c_str(), "a", stdout);
            std::freopen(out.c_str(), "a", stderr);
            ::setenv("HOST", "127.0.0.1", 1);
            ::setenv("PORT", std::to_string(port).c_str(), 1);
            if (tlsCert.empty()) {
                ::setenv("TLS_PORT", "0", 1);
            } else {
                ::setenv("TLS_PORT", std::to_string(tlsPort_).c_str(), 1);
                ::setenv("TLS_KEY", tlsKey.c_str(), 1);
                ::setenv("TLS_CERT", tlsCert.c_str(), 1);
            }
            ::setenv("DATA_DIR", dataDir.c_str(), 1);
            ::setenv("FILES_DIR", filesDir.c_str(), 1);
            ::setenv("RATE_LIMIT_RPS", "0", 1);
            for (const auto& [name, value] : settings) ::setenv(name.c_str(), value.c_str(), 1);
            std::string node = FindNode(), script = (ServerDir() / "src" / "index.js").string();
            ::execl(node.c_str(), node.c_str(), script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        bool tlsUp = tlsCert.empty();
        for (int i = 0; i < 200 && (port_ == 0 || !tlsUp); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            for (auto& j : LogSinceStart()) {
                if (j.value("msg", "") != "listening" || !j.contains("url")) continue;
                std::string url = j["url"];
                if (j.contains("tls")) tlsUp = true;
                else port_ = std::stoi(url.substr(url.rfind(':') + 1));
            }
        }
        return tlsUp ? port_ : 0;
    }

    // Hard stop, as a crash or a pulled cable would be.
    void Kill() { Signal(SIGKILL); }
    void Stop() { Signal(SIGTERM); }
    int Port() const { return port_; }
    int TlsPort() const { return tlsPort_; }
    bool Running() const { return pid_ > 0; }

    // The JSON lines the server wrote since the given mark (default: its start).
    std::vector<nlohmann::json> LogSince(std::uintmax_t mark) const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(logFile);
        in.seekg(static_cast<std::streamoff>(mark));
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object()) lines.push_back(j);
        }
        return lines;
    }
    std::vector<nlohmann::json> LogSinceStart() const { return LogSince(offset_); }
    std::uintmax_t Mark() const { return fs::exists(logFile) ? fs::file_size(logFile) : 0; }

    // The server writes a request's log line only after it has answered, so a
    // count read straight after an answer can miss it. A request of our own to
    // the health route, waited for in the log (at most ten seconds), comes after
    // every request answered before it.
    void Settle() const {
        if (pid_ <= 0 || port_ == 0) return;
        const auto mark = Mark();
        HttpStatus(port_, "/healthz");
        for (int i = 0; i < 400; ++i) {
            for (auto& j : LogSince(mark))
                if (j.value("msg", "") == "request" && j.value("route", "") == "healthz") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }

    // Requests of one route ("file", "file_stamp", "client", "client_id", ...) since a mark.
    int Count(std::uintmax_t mark, const std::string& route, const std::string& file = "") const {
        Settle();
        int n = 0;
        for (auto& j : LogSince(mark))
            if (j.value("msg", "") == "request" && j.value("route", "") == route &&
                (file.empty() || j.value("file", "") == file))
                ++n;
        return n;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int tlsPort_ = 0;
    std::uintmax_t offset_ = 0;

    void Signal(int sig) {
        if (pid_ <= 0) return;
        ::kill(pid_, sig);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        port_ = 0;
    }
};
}  // namespace servertest
