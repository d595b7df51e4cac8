/*
 * Wraps POSIX calls into whole-file reads, atomic replacement, folder creation and name checks,
 * with failure told by the return value. A write goes to a temporary file beside its target and
 * takes the target's name by a rename, after the data is synced. The temporary name carries the
 * writer's process id, which the name parser reads back, so leftovers of dead processes can be
 * told from writes still going on.
 */
#include "engine/platform/FileOps.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::fileops {
namespace {
// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can be opened as a
// folder.
std::string Folder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Reads errno, so it has to run before another call, such as the cleanup close or unlink, can
// change it.
std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool WriteFully(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // A write may take fewer bytes than asked; the loop goes on from where it stopped.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}
}  // namespace

// After a failed open or type check `out` keeps its old content; a later read error leaves the
// part read so far.
bool ReadAll(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, std::size_t(n));
    }
    ::close(fd);
    return true;
}

std::string TempPrefixFor(const std::string& path) { return path + ".tmp-"; }

// "prefs.json.tmp-812-3" gives pid 812. The last ".tmp-" in the name counts, and `pid` is set on
// success alone.
bool IsTempName(std::string_view name, int& pid) {
    auto pos = name.rfind(".tmp-");
    if (pos == std::string_view::npos) return false;
    std::string_view rest = name.substr(pos + 5);
    auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 >= rest.size()) return false;
    std::string_view pidText = rest.substr(0, dash), counter = rest.substr(dash + 1);
    auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
    // Nine digits stay below the int limit of 2147483647, so atoi cannot overflow.
    if (!digits(pidText) || !digits(counter) || pidText.size() > 9) return false;
    pid = std::atoi(std::string(pidText).c_str());
    return true;
}

// Signal 0 sends nothing and just tests for the process. A live process of another user fails with
// EPERM, not ESRCH, so its file is kept.
bool IsOrphanTempName(std::string_view name) {
    int pid = 0;
    if (!IsTempName(name, pid)) return false;
    // A live writer (another instance on the same folder) may still rename it.
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool WriteAtomic(const std::string& path, std::string_view data, std::string& error) {
    static std::atomic<unsigned> counter{0};
    std::string temp = TempPrefixFor(path) + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = ErrnoText("cannot create", temp);
        return false;
    }
    // Synced before the rename, or after a power loss the new name could point at missing data.
    if (!WriteFully(fd, data) || ::fsync(fd) != 0) {
        error = ErrnoText("cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        error = ErrnoText("cannot close", temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = ErrnoText("cannot rename onto", path);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder entry is on disk.
    int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// "/a/b" makes "/a", then "/a/b": the search starts one past the last position, which skips the
// leading slash.
bool MakeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::string part;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        part = path.substr(0, pos);
        if (part.empty()) continue;
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    // EEXIST also comes from a plain file of that name; this check tells it from a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The `<=` lets the empty part after a trailing slash be seen, so "a/" is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::int64_t SizeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return std::int64_t(st.st_size);
}

}  // namespace engine::fileops
