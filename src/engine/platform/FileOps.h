#pragma once
// Small POSIX file helpers for the storage: whole-file reads, atomic replacement
// and checked relative names.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::fileops {

// Reads the whole file; false when it cannot be opened or read.
bool ReadAll(const std::string& path, std::string& out);

// Replaces `path` with `data` so that a crash at any moment leaves either the
// old or the new file: write a temporary file in the same folder, fsync it,
// rename it over the target, fsync the folder. `error` says what failed.
bool WriteAtomic(const std::string& path, std::string_view data, std::string& error);

// The prefix of the temporary files WriteAtomic leaves behind when killed.
std::string TempPrefixFor(const std::string& path);

// "<name>.tmp-<pid>-<n>" as WriteAtomic makes them; `pid` is the writer's.
bool IsTempName(std::string_view name, int& pid);
// A temporary file whose writer is gone: left by a kill during a write.
bool IsOrphanTempName(std::string_view name);

// mkdir -p; true when the folder exists afterwards.
bool MakeDirs(const std::string& path);

// True for a relative name without empty, "." or ".." parts and without NUL.
bool IsSafeRelativeName(std::string_view name);

// -1 when missing or not a regular file.
std::int64_t SizeOf(const std::string& path);

}  // namespace engine::fileops
