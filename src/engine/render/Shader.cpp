/*
 * Hands out property ids counting up from 0, from one registry guarded by a mutex. The map leads
 * from name to id and the deque back again; entries are never removed.
 */
#include "engine/render/Shader.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;  // deque: references stay valid as it grows
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.ids.find(std::string(name));
    if (it != r.ids.end()) return it->second;
    // The id is the index its name is about to take, so the push must follow at once under the
    // same lock.
    int id = static_cast<int>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    static const std::string empty;
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    if (id < 0 || id >= static_cast<int>(r.names.size())) return empty;
    return r.names[static_cast<std::size_t>(id)];
}

}  // namespace engine
