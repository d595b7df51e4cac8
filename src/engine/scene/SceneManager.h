#pragma once
// Scenes are named builders (C++ functions registered at start-up) plus an
// optional data file <directory>/<name>.json of the form
//   { "objects": [ <object nodes as in template files> ] }
// LoadAsync replaces the current scene below the objects kept on load: the
// operation advances once per frame (the app loop calls Tick), its progress
// runs 0 -> 1 and IsDone() turns true in the frame the new scene is in place.
// An unknown scene fails (logged, Failed() true) and the current scene stays;
// a malformed data file is logged and leaves a placeholder in the new scene.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AsyncOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

    // Used by whoever drives the operation.
    void SetProgress(float p) { progress_ = p; }
    void Finish() {
        progress_ = 1.f;
        done_ = true;
    }
    void Fail(std::string error) {
        error_ = std::move(error);
        failed_ = true;
        done_ = true;
    }

private:
    float progress_ = 0.f;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    static void Register(std::string name, Builder builder);
    static bool Has(std::string_view name);
    // Starts loading; the previous load, if any, finishes first.
    static std::shared_ptr<AsyncOperation> LoadAsync(std::string name);
    // Loads at once (start-up, tests); false when the scene is unknown.
    static bool LoadNow(const std::string& name);
    static const std::string& ActiveScene();
    // Advances pending loads by one stage; called once per frame.
    static void Tick();
    static bool Loading();

    // Folder of the scene files (default: the assets' "scenes" folder).
    static void SetDirectory(std::string directory);
    static std::string Directory();
    // Forgets builders, pending loads and the active name (tests).
    static void Reset();
};

}  // namespace engine
