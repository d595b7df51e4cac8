/*
 * Collects facts about a Linux machine from /proc, /etc, /sys and system calls, and starts helper
 * programs. The lookups do not report errors: a source that cannot be read leads to a fallback
 * such as 0, "Linux", "PC" or the loopback address. Text from files goes through Trim, which also
 * removes the quotes that os-release puts around its values. LaunchDetached resolves the program
 * first and then forks twice, so the caller neither waits for the program nor has to reap it.
 */
#include "engine/platform/SystemInfo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/FileOps.h"

namespace engine::sysinfo {
namespace {
std::string Trim(std::string s) {
    auto b = s.find_first_not_of(" \t\r\n\"");
    auto e = s.find_last_not_of(" \t\r\n\"");
    // Text made only of blanks and quotes has no first kept character and becomes empty.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string FirstLine(const std::string& path) {
    std::string text;
    if (!fileops::ReadAll(path, text)) return {};
    // Without a newline, find gives npos and substr takes the whole text.
    return Trim(text.substr(0, text.find('\n')));
}

// Searches PATH like execvp would, so a missing program is reported here.
std::string FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets the last entry through. For "/a:/b" (length 5) start goes 0, 3, 6, and 6 ends
    // the loop.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        // An empty PATH entry traditionally means the current folder; it is skipped here.
        if (dir.empty()) continue;
        std::string full = dir + "/" + program;
        if (::access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}
}  // namespace

int ParseMemTotalMB(std::string_view meminfo) {
    auto pos = meminfo.find("MemTotal:");
    if (pos == std::string_view::npos) return 0;
    // Nine is the length of "MemTotal:". The copy gives atoll the terminated string it needs;
    // atoll skips the blanks and stops at the unit, so "16384000 kB" becomes 16000 MB.
    long long kb = std::atoll(std::string(meminfo.substr(pos + 9, 32)).c_str());
    return kb > 0 ? int(kb / 1024) : 0;
}

int SystemMemoryMB() {
    std::string text;
    return fileops::ReadAll("/proc/meminfo", text) ? ParseMemTotalMB(text) : 0;
}

std::string OperatingSystem() {
    std::string os = "Linux";
    std::string text;
    if (fileops::ReadAll("/etc/os-release", text)) {
        auto pos = text.find("PRETTY_NAME=");
        if (pos != std::string::npos) {
            // Twelve is the length of "PRETTY_NAME=". If this is the last line and has no newline,
            // the count becomes huge and substr cuts it to the end of the text.
            os = Trim(text.substr(pos + 12, text.find('\n', pos) - pos - 12));
        }
    }
    utsname u{};
    if (::uname(&u) == 0) os += std::string(" ") + u.release;
    return os;
}

std::string DeviceModel() {
    std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    // The outer Trim drops the joining space when one part is missing, and leaves nothing when
    // both are, which selects the fallback below.
    std::string model = Trim(vendor + " " + product);
    if (!model.empty()) return model;
    utsname u{};
    return ::uname(&u) == 0 ? std::string("PC ") + u.machine : std::string("PC");
}

std::string FirstIPv4() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "127.0.0.1";
    std::string found = "127.0.0.1";
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may come without an address, so the pointer is tested before its family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        char buf[INET_ADDRSTRLEN] = {};
        auto* sin = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if (::inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) {
            found = buf;
            break;
        }
    }
    ::freeifaddrs(list);
    // The text was copied into the string, so it outlives the freed list.
    return found;
}

bool IsWebUrl(std::string_view url) {
    if (url.size() > 4096) return false;
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::size_t rest = 0;
    if (lower(url.substr(0, 7)) == "http://") rest = 7;
    else if (lower(url.substr(0, 8)) == "https://") rest = 8;
    else return false;
    if (url.size() <= rest || url[rest] == '/') return false;  // needs a host
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool LaunchDetached(const std::string& program, const std::string& argument) {
    std::string path = FindInPath(program);
    if (path.empty()) return false;
    // Everything the child needs is prepared before fork: after it, only exec and _exit.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    // The path was resolved above because a failing execv would happen in the grandchild, where
    // its exit code 127 reaches nobody here.
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The grandchild is adopted by init, so nobody has to reap it.
        if (::fork() == 0) {
            ::setsid();
            // Input and output are detached from ours; the error stream stays as inherited.
            int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 0);
                ::dup2(devnull, 1);
            }
            ::execv(path.c_str(), argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    // The child exits right after its own fork, so this wait is short; it is repeated when a
    // signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double ProcessCpuMs() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0.0;
    // Seconds and microseconds both become milliseconds: 2 s and 500000 us give 2500.
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

}  // namespace engine::sysinfo
