/*
 * Keeps reminders in a JSON array on disk and shows the due ones as toasts. Both public methods
 * read the whole list, build a new one from the entries to keep, and write that back; nothing is
 * held in memory between calls. Due times are absolute, so they survive a restart.
 */
#include "services/PushServiceManager.h"

#include <nlohmann/json.hpp>

#include "engine/app/Services.h"
#include "engine/base/JsonDepth.h"
#include "engine/platform/Storage.h"
#include "services/LocalRecords.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

double (*PushServiceManager::Now)() = &LocalRecords::WallTime;

namespace {
// Missing storage, a missing file and an unreadable file all give an empty list in silence. Text
// that does not parse, or is not an array, gives one too, with a warning.
nlohmann::json Read() {
    engine::IStorage* store = engine::Kernel().storage;
    std::string text;
    if (!store || !store->FileExists(PushServiceManager::File) || !store->ReadText(PushServiceManager::File, text))
        return nlohmann::json::array();
    try {
        auto j = engine::ParseOutsideJson<nlohmann::json>(text, PushServiceManager::File);
        if (j.is_array()) return j;
    } catch (const std::exception&) {
    }
    TarvikDebug::LogWarning("Push: notifications.json is damaged; its reminders are dropped");
    return nlohmann::json::array();
}

void Write(const nlohmann::json& list) {
    engine::IStorage* store = engine::Kernel().storage;
    if (!store || !store->WriteText(PushServiceManager::File, list.dump(1)))
        TarvikDebug::LogWarning("Push: the reminders could not be saved");
}
}  // namespace

void PushServiceManager::PostDelayedMessage(const std::string&, const std::string& title, const std::string& content,
                                            int delaySecs) {
    nlohmann::json list = Read();
    // Entries of the same title are left out, so the new one goes to the end. The front then holds
    // the reminder posted longest ago, and that is the one dropped at the limit: 16 kept are cut
    // to 15 before the new one is added.
    nlohmann::json kept = nlohmann::json::array();
    for (auto& r : list)
        if (r.is_object() && r.value("title", "") != title) kept.push_back(r);
    while (kept.size() >= std::size_t(MaxReminders)) kept.erase(kept.begin());
    // A negative delay counts as 0 and makes the reminder due at once.
    kept.push_back({{"title", title}, {"content", content}, {"due", Now() + double(std::max(0, delaySecs))}});
    Write(kept);
    TarvikDebug::Log("Push: reminder \"" + title + "\" due in " + std::to_string(delaySecs) + " s");
}

int PushServiceManager::HandleUserId() {
    nlohmann::json list = Read();
    if (list.empty()) return 0;
    // One reading of the clock serves the whole list, so all entries are judged by the same
    // moment.
    const double now = Now();
    nlohmann::json kept = nlohmann::json::array();
    int shown = 0;
    for (auto& r : list) {
        // An entry without a numeric due time is neither shown nor kept; the changed size then
        // triggers the write below.
        if (!r.is_object() || !r.contains("due") || !r["due"].is_number()) continue;
        if (r["due"].get<double>() > now) {
            kept.push_back(r);
            continue;
        }
        const std::string content = r.value("content", "");
        TarvikPlugin::ShowToast(content.empty() ? r.value("title", "") : content);
        ++shown;
    }
    // The file is left alone when no entry was shown or dropped.
    if (shown > 0 || kept.size() != list.size()) Write(kept);
    return shown;
}
