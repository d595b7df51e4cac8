/*
 * Replaces the running scene with a named one, made from a JSON data file, a registered builder
 * function, or both. Asynchronous loads wait in a first-in, first-out queue, and a Tick moves only
 * the front one on by a stage: show progress, read and parse the file, then tear down the old
 * scene and build the new one. A synchronous load runs the same read and build steps back to back
 * and bypasses the queue. Reading comes before the teardown, so an unknown name leaves the current
 * scene alone.
 */
#include "engine/scene/SceneManager.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneData.h"
#include "engine/scene/World.h"
#include "engine/base/JsonDepth.h"

namespace engine {

using nlohmann::json;

namespace {
struct PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    // Counts the Ticks this load has had at the front of the queue: 0 shows progress, 1 reads the
    // file, anything higher builds.
    int stage = 0;
    bool hasData = false;
    json data;
    std::string dataError;  // set when the file exists but is unusable
};

struct SceneState {
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::deque<PendingLoad> pending;
    std::string active;
    std::string directory;
};
// Constructed on first use, so a Register call made during static initialisation finds the state
// ready.
SceneState& S() {
    static SceneState s;
    return s;
}

std::string DataPath(const std::string& name) { return SceneManager::Directory() + "/" + name + ".json"; }

// Stage 1: read and parse the data file. False when the scene does not exist.
bool ReadData(PendingLoad& load) {
    std::string path = DataPath(load.name);
    bool hasBuilder = S().builders.count(load.name) > 0;
    std::error_code ec;
    // The error_code overload does not throw; a file system error counts as a missing file. With a
    // builder registered that is fine: hasData stays false, dataError stays empty, and Build runs
    // the builder alone.
    if (!std::filesystem::exists(path, ec)) {
        if (!hasBuilder) {
            Log::Error("Scenes: unknown scene '" + load.name + "' (no builder, no file " + path + ")");
            load.op->Fail("unknown scene " + load.name);
            return false;
        }
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        // Checked on the raw text before the parser sees it. The throw lands in the catch below,
        // so too much nesting ends as a dataError like a syntax error.
        if (!JsonDepthWithin(ss.str())) throw std::runtime_error("nested deeper than the game reads");
        load.data = json::parse(ss.str());
        if (!load.data.is_object() || !load.data.contains("objects") || !load.data["objects"].is_array())
            load.dataError = "needs an object with an \"objects\" array";
        else
            load.hasData = true;
    } catch (const std::exception& e) {
        load.dataError = std::string("malformed JSON (") + e.what() + ")";
    }
    if (!load.dataError.empty()) Log::Error(path + ": " + load.dataError + "; the scene gets a placeholder");
    return true;
}

// Stage 2: swap the scenes.
void Build(PendingLoad& load) {
    World::Get().UnloadScene();
    // Set after the unload and before the build: OnDestroy hooks of the old scene still read the
    // old name, while hooks and the builder of the new one read the new name.
    S().active = load.name;
    std::string path = DataPath(load.name);
    if (!load.dataError.empty()) Prefabs::MakePlaceholder("scene file " + path + ": " + load.dataError, false);
    if (load.hasData) {
        const json& objects = load.data["objects"];
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // Built as a template first so every field is set before the first hook runs.
            GameObject* t = detail::BuildTemplate(objects[i], nullptr, path, "objects[" + std::to_string(i) + "]");
            GameObject::Instantiate(t);
            // The template is only a mould for the instance above. It is queued here, and the
            // EndPhase after the loop takes it away.
            World::Get().MarkDestroy(t);
        }
        World::Get().EndPhase();
    }
    // Runs after the file's objects exist, so a builder can look them up and extend them. If it
    // throws, what it has made so far stays and the load still finishes.
    if (auto it = S().builders.find(load.name); it != S().builders.end() && it->second) {
        try {
            it->second();
        } catch (const std::exception& e) {
            Log::Error("Scenes: builder of '" + load.name + "' failed: " + e.what());
        }
    }
    World::Get().EndPhase();
    load.op->Finish();
}
}  // namespace

void SceneManager::Register(std::string name, Builder builder) { S().builders[std::move(name)] = std::move(builder); }

bool SceneManager::Has(std::string_view name) {
    if (S().builders.count(name)) return true;
    std::error_code ec;
    return std::filesystem::exists(DataPath(std::string(name)), ec);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(std::string name) {
    auto op = std::make_shared<AsyncOperation>();
    PendingLoad load;
    load.name = std::move(name);
    load.op = op;
    S().pending.push_back(std::move(load));
    return op;
}

bool SceneManager::LoadNow(const std::string& name) {
    PendingLoad load;
    load.name = name;
    // Nobody outside sees this operation; ReadData and Build need one to report to.
    load.op = std::make_shared<AsyncOperation>();
    if (!ReadData(load)) return false;
    Build(load);
    return true;
}

const std::string& SceneManager::ActiveScene() { return S().active; }
bool SceneManager::Loading() { return !S().pending.empty(); }

void SceneManager::Tick() {
    auto& pending = S().pending;
    if (pending.empty()) return;
    PendingLoad& load = pending.front();
    switch (load.stage++) {
        case 0:
            load.op->SetProgress(0.1f);
            break;
        case 1:
            if (ReadData(load))
                load.op->SetProgress(0.5f);
            else
                pending.pop_front();
            break;
        default: {
            // Moved out and popped first, because hooks and builders run inside Build and may call
            // LoadAsync or Reset on this same queue. Loading() therefore no longer counts this
            // load while it builds.
            PendingLoad done = std::move(load);
            pending.pop_front();
            Build(done);
            break;
        }
    }
}

void SceneManager::SetDirectory(std::string directory) { S().directory = std::move(directory); }
std::string SceneManager::Directory() { return S().directory.empty() ? AssetPath("scenes") : S().directory; }

// A folder set with SetDirectory survives the reset.
void SceneManager::Reset() {
    S().builders.clear();
    S().pending.clear();
    S().active.clear();
}

}  // namespace engine
