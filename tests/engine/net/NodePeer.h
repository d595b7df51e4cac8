#pragma once
// Starts one of the node test peers in tests/net/peer as a child process on a
// free loopback port and stops it again. The peer exits by itself when its
// stdin closes, so a crashed test leaves nothing running.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

inline std::string FindNode() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/node";
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

inline std::string PeerDir() { return std::string(SKYLANCE_SOURCE_DIR) + "/tests/net/peer"; }
// The peers use the game server's own socket.io, so they test against the
// version the server ships with and need no install of their own.
inline std::string PeerModules() { return std::string(SKYLANCE_SOURCE_DIR) + "/server/node_modules"; }

class NodePeer {
public:
    NodePeer() = default;
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;
    ~NodePeer() { Stop(); }

    // script: "http-server.js" or "socketio-server.js". Returns the port, 0 on failure.
    int Start(const std::string& script, std::vector<std::string> args = {}) {
        Stop();
        const std::string node = FindNode();
        if (node.empty()) return 0;
        int in[2], out[2];
        if (::pipe(in) != 0) return 0;
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return 0;
        }
        const std::string scriptPath = PeerDir() + "/" + script;
        std::vector<std::string> argv{node, scriptPath};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[0]);
            ::close(in[1]);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("NODE_PATH", PeerModules().c_str(), 1);
            std::vector<char*> cargv;
            for (auto& a : argv) cargv.push_back(a.data());
            cargv.push_back(nullptr);
            ::execv(node.c_str(), cargv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        port_ = ReadPort();
        if (port_ == 0) Stop();
        return port_;
    }

    void Stop() {
        if (stdin_ >= 0) ::close(stdin_);
        if (stdout_ >= 0) ::close(stdout_);
        stdin_ = stdout_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGCONT);
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    int Port() const { return port_; }
    // Freezes the peer (its sockets stay open but it answers nothing) and thaws it.
    void Freeze() {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    void Thaw() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }

private:
    int ReadPort() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(stdout_, &c, 1) != 1) return 0;
            if (c == '\n') break;
            line.push_back(c);
        }
        if (line.rfind("PORT ", 0) != 0) return 0;
        return std::atoi(line.c_str() + 5);
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int port_ = 0;
};

// A free loopback port nobody listens on (bound once, then released).
inline int UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return port;
}

// Calls step() (typically a Poll) until done() holds or the time runs out.
template <class Step, class Done>
bool PumpUntil(Step step, Done done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace nettest

#define SKIP_WITHOUT_NODE()                                              \
    do {                                                                 \
        if (nettest::FindNode().empty()) GTEST_SKIP() << "node not found"; \
    } while (0)
