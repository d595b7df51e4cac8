/*
 * Appends text to a bounded file by reading it whole, adding the line, trimming the front and
 * writing everything back. The cost of a call therefore grows with the file, up to its bound.
 */
#include "services/LocalRecords.h"

#include <chrono>

#include "engine/app/Services.h"
#include "engine/base/Log.h"
#include "engine/platform/Storage.h"

namespace LocalRecords {

bool AppendLine(std::string_view file, std::string_view line, std::size_t maxBytes) {
    engine::IStorage* store = engine::Kernel().storage;
    if (!store) return false;
    std::string text;
    if (store->FileExists(file) && !store->ReadText(file, text)) text.clear();
    text.append(line).push_back('\n');
    if (text.size() > maxBytes) {
        // Keep whole lines: cut after the first newline past the excess.
        const std::size_t excess = text.size() - maxBytes;
        // The search starts at excess - 1 so that a line ending exactly there is enough. With
        // "ab\ncd\n" and a bound of 3 the excess is 3, the newline at 2 is found and "cd\n"
        // remains. A single line above the bound leaves the file empty.
        const std::size_t cut = text.find('\n', excess - 1);
        text.erase(0, cut == std::string::npos ? text.size() : cut + 1);
    }
    if (!store->WriteText(file, text)) {
        engine::Log::Warning(std::string("Records: cannot write ") + std::string(file));
        return false;
    }
    return true;
}

double WallTime() {
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace LocalRecords
