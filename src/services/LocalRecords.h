#pragma once
// Line-per-record files in the data folder (analytics events, ad events, the
// crash reporter's log and non-fatal errors). Each file is kept under its
// size bound by dropping its oldest lines. A failure is written to the engine
// log only: the facade that writes these records must not log its own failure
// back into them.
#include <cstddef>
#include <string>
#include <string_view>

namespace LocalRecords {

// Appends `line` (a newline is added) to `file`, then trims the oldest lines
// until the file holds at most `maxBytes`. False without storage or when the
// write failed.
bool AppendLine(std::string_view file, std::string_view line, std::size_t maxBytes);

// Seconds since the epoch, with milliseconds: the time stamp of every record.
double WallTime();

}  // namespace LocalRecords
