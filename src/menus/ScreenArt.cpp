/*
 * Maps missions and loading requests to picture files, loads them and puts them on widgets. Show
 * walks a candidate list and takes the first picture that Load returns. Two caches work together:
 * Load holds weak references, so a picture goes when its last user does, while PreloadStep stores
 * strong ones that keep the menu pictures alive and let later Load calls find them.
 */
#include "menus/ScreenArt.h"

#include <charconv>
#include <map>
#include <memory>

#include "database/CommonDB.h"
#include "engine/base/Assets.h"
#include "engine/platform/FileOps.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/TextureWidget.h"
#include "services/TarvikDebug.h"

namespace ScreenArt {

namespace {
// The online operations' scenes and the database's SceneNo both count levels from 1.
constexpr int LevelCount = 7;

bool ToInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be a number: "12a" stops at the "a" and fails, though out may already
    // hold 12, so callers must use out only on true.
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

int SceneOf(const std::vector<MissionData>& missions, int missionNo) {
    // 0 can stand for "no scene" because levels count from 1.
    return missionNo >= 0 && missionNo < int(missions.size()) ? missions[std::size_t(missionNo)].SceneNo : 0;
}
}  // namespace

std::string LoadingPicture(int sceneNo) { return "ui/art/loading/Level" + std::to_string(sceneNo) + ".jpg"; }
std::string HangarPicture() { return "ui/art/loading/Hangar.jpg"; }
std::string EndlessMap() { return "ui/art/maps/Endless.jpg"; }
std::string CareerMap() { return "ui/art/maps/Career.jpg"; }
std::string WorldMap() { return "ui/art/maps/World.jpg"; }
std::string CareerMissionMap(int missionNo) { return "ui/art/missions/Career" + std::to_string(missionNo) + ".jpg"; }
std::string EndlessMissionPicture(int missionNo) {
    return "ui/art/missions/Endless" + std::to_string(missionNo) + ".jpg";
}

std::string OperationPicture(int operationUID) {
    return "ui/art/operations/Operation" + std::to_string(operationUID) + ".jpg";
}

int SceneOfRequest(const std::string& kind, const std::string& number) {
    int op = 0, n = 0;
    if (!ToInt(kind, op) || !ToInt(number, n)) return 0;
    // Kinds other than 0 and 1 take the number as the scene itself: "2" with "5" gives 5, while
    // "2" with "9" is above LevelCount and ends as 0.
    int scene = op == 0 ? SceneOf(CommonDB::CareerMissions, n) : op == 1 ? SceneOf(CommonDB::EndlessMissions, n) : n;
    return scene >= 1 && scene <= LevelCount ? scene : 0;
}

std::vector<std::string> LoadingCandidates(const std::string& kind, const std::string& number) {
    std::vector<std::string> out;
    if (const int scene = SceneOfRequest(kind, number); scene > 0) out.push_back(LoadingPicture(scene));
    // Added last in each case, so the list is never empty and the hangar is the fallback when a
    // level's picture does not load.
    out.push_back(HangarPicture());
    return out;
}

namespace {
std::map<std::string, engine::TexturePtr>& Preloaded() {
    // Holds strong pointers, without which the weak cache in Load would lose a preloaded picture
    // as soon as no widget used it.
    static std::map<std::string, engine::TexturePtr> kept;
    return kept;
}
}  // namespace

std::vector<std::string> MenuPictures() {
    std::vector<std::string> out{WorldMap(), EndlessMap(), CareerMap()};
    for (int op = 0; op < int(CommonDB::Operations.size()); ++op) out.push_back(OperationPicture(op));
    // Career pictures are numbered from 1 and endless ones from 0: three career missions in the
    // table give Career1 and Career2.
    for (int n = 1; n < int(CommonDB::CareerMissions.size()); ++n) out.push_back(CareerMissionMap(n));
    for (int n = 0; n < int(CommonDB::EndlessMissions.size()); ++n) out.push_back(EndlessMissionPicture(n));
    return out;
}

bool PreloadStep() {
    if (CommonDB::CareerMissions.empty()) return false;
    for (const std::string& path : MenuPictures()) {
        // The entry is made before loading, so a path counts as tried whatever Load returns, and
        // each call moves on to the next untried path.
        auto [it, added] = Preloaded().try_emplace(path);
        if (!added) continue;
        it->second = Load(path);  // a missing one stays empty and is not tried again
        return true;
    }
    return false;
}

bool Kept(const std::string& assetPath) {
    auto it = Preloaded().find(assetPath);
    // An entry alone is not enough, since a failed preload leaves a null pointer under its path.
    return it != Preloaded().end() && it->second;
}

engine::TexturePtr Load(const std::string& assetPath) {
    static std::map<std::string, std::weak_ptr<engine::Texture>> kept;
    // A failed path leaves an expired entry here, so a later call reads the file again and logs
    // again.
    if (auto t = kept[assetPath].lock()) return t;
    std::string bytes;
    if (!engine::fileops::ReadAll(engine::AssetPath(assetPath), bytes) || bytes.empty()) {
        TarvikDebug::LogWarning("Screen picture missing: " + assetPath);
        return nullptr;
    }
    engine::TexturePtr t = engine::Textures::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                            bytes.size(), assetPath, 4096);
    // A placeholder counts as a failure, so that Show goes on to the next candidate instead of
    // displaying it.
    if (!t || t->placeholder) {
        TarvikDebug::LogWarning("Screen picture does not decode: " + assetPath);
        return nullptr;
    }
    t->mipmaps = false;
    // Clamping keeps filtering at one edge from picking up colour from the opposite edge.
    t->wrap = engine::TextureWrap::Clamp;
    kept[assetPath] = t;
    return t;
}

bool Show(engine::GameObject* root, const std::string& name, const std::vector<std::string>& candidates) {
    engine::GameObject* go = root ? root->FindDeep(name) : nullptr;
    auto* widget = go ? go->GetComponent<engine::TextureWidget>() : nullptr;
    if (!widget) {
        TarvikDebug::LogWarning("Screen picture has no place: " + name);
        return false;
    }
    for (const std::string& path : candidates) {
        if (engine::TexturePtr t = Load(path)) {
            if (widget->GetTexture() != t) widget->SetTexture(t);
            // Undoes the hiding that an earlier call without a usable picture may have left.
            go->SetActive(true);
            return true;
        }
    }
    widget->SetTexture(nullptr);
    go->SetActive(false);
    return false;
}

}  // namespace ScreenArt
