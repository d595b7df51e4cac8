/*
 * Turns sprite atlas descriptions into lookup tables and keeps them in a cache shared by the whole
 * program. Atlases::Get answers from the cache first; on a miss it reads the JSON, has
 * Atlas::FromJson build the table, and stores the result even if it is empty. Callers receive raw
 * pointers that the cache owns, so Clear, or a Register under the same name, ends their life. Find
 * and UV then serve drawing, and ReportMissing keeps a second shared set so that a missing sprite
 * is not logged on each draw.
 */
#include "engine/ui/Atlas.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/base/JsonDepth.h"

namespace engine {
namespace {
// The map holds unique_ptrs so that an Atlas keeps its address when later insertions rehash the
// table.
std::unordered_map<std::string, std::unique_ptr<Atlas>>& Cache() {
    static std::unordered_map<std::string, std::unique_ptr<Atlas>> c;
    return c;
}
std::set<std::string>& Reported() {
    static std::set<std::string> r;
    return r;
}
// An absent key is fine and gives the fallback. A value that isn't a number clears ok, which is
// never set back to true here, so one flag can collect the outcome of several calls.
int IntOr(const nlohmann::json& j, const char* key, int fallback, bool& ok) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) {
        ok = false;
        return fallback;
    }
    return j[key].get<int>();
}
}  // namespace

const SpriteInfo* Atlas::Find(std::string_view sprite) const {
    auto it = sprites.find(std::string(sprite));
    return it == sprites.end() ? nullptr : &it->second;
}

// Pixel rows count down from the top while v counts up, hence the flip. In a 256x128 picture, x
// 64, y 32, w 64, h 32 gives u 0.25 to 0.5 and v 0.5 to 0.75. Without a usable texture size the
// full 0 to 1 square is returned, which also avoids dividing by zero.
UIRect Atlas::UV(int x, int y, int w, int h) const {
    if (!texture || texture->width <= 0 || texture->height <= 0) return {0, 0, 1, 1};
    float W = float(texture->width), H = float(texture->height);
    return {x / W, 1.f - (y + h) / H, (x + w) / W, 1.f - y / H};
}

std::unique_ptr<Atlas> Atlas::FromJson(std::string_view text, std::string_view source, const std::string& folder) {
    auto atlas = std::make_unique<Atlas>();
    std::string src(source);
    nlohmann::json j = engine::ParseOutsideJson<nlohmann::json>(text);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("UI atlas " + src + ": not a JSON object");
        return atlas;
    }
    if (j.contains("texture") && j["texture"].is_string()) {
        atlas->texture = Textures::Load(folder + "/" + j["texture"].get<std::string>());
        // Smaller mip levels would blend neighbouring sprites together, and wrapping would bleed
        // the opposite edge in at the picture's border.
        atlas->texture->mipmaps = false;
        atlas->texture->wrap = TextureWrap::Clamp;
    } else {
        Log::Error("UI atlas " + src + ": no \"texture\" file name");
    }
    if (!j.contains("sprites") || !j["sprites"].is_array()) {
        Log::Error("UI atlas " + src + ": no \"sprites\" array");
        return atlas;
    }
    std::size_t index = 0;
    for (const auto& s : j["sprites"]) {
        // Counted before the checks, so the number in the warning is the sprite's position in the
        // array, starting at 1.
        ++index;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            Log::Warning("UI atlas " + src + ": sprite " + std::to_string(index) + " has no name; skipped");
            continue;
        }
        SpriteInfo info;
        info.name = s["name"].get<std::string>();
        bool ok = true;
        info.x = IntOr(s, "x", 0, ok);
        info.y = IntOr(s, "y", 0, ok);
        info.w = IntOr(s, "w", 0, ok);
        info.h = IntOr(s, "h", 0, ok);
        if (s.contains("border")) {
            const auto& b = s["border"];
            if (b.is_array() && b.size() == 4 && b[0].is_number() && b[1].is_number() && b[2].is_number() &&
                b[3].is_number()) {
                info.borderLeft = b[0].get<int>();
                info.borderBottom = b[1].get<int>();
                info.borderRight = b[2].get<int>();
                info.borderTop = b[3].get<int>();
            } else {
                ok = false;
            }
        }
        // A missing w or h has become 0 by now, so it is rejected here too.
        if (!ok || info.w <= 0 || info.h <= 0) {
            Log::Warning("UI atlas " + src + ": sprite \"" + info.name + "\" has a bad rectangle or border; skipped");
            continue;
        }
        // When a name occurs twice, the later entry wins.
        atlas->sprites[info.name] = info;
    }
    return atlas;
}

Atlas* Atlases::Get(std::string_view nameIn) {
    std::string name(nameIn.empty() ? DefaultAtlas() : std::string(nameIn));
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    std::string rel = "ui/atlases/" + name + ".json";
    std::string text;
    std::unique_ptr<Atlas> atlas;
    if (ReadAssetText(rel, text)) {
        atlas = Atlas::FromJson(text, rel, AssetPath("ui/atlases"));
    } else {
        Log::Error("UI atlas \"" + name + "\" not found (" + rel + "); its sprites draw as magenta squares");
        // The empty atlas is cached like a real one, so the file isn't looked for again and the
        // error isn't repeated until Clear.
        atlas = std::make_unique<Atlas>();
    }
    atlas->name = name;
    return cache.emplace(name, std::move(atlas)).first->second.get();
}

// The name is copied out before the pointer is moved. An atlas already cached under that name is
// destroyed.
void Atlases::Register(std::unique_ptr<Atlas> atlas) {
    std::string name = atlas->name;
    Cache()[name] = std::move(atlas);
}

void Atlases::Clear() {
    Cache().clear();
    Reported().clear();
}

bool Atlases::ReportMissing(std::string_view atlas, std::string_view sprite) {
    // The line feed keeps the pairs apart: "a" with "bc" and "ab" with "c" give different keys.
    std::string key = std::string(atlas) + "\n" + std::string(sprite);
    if (!Reported().insert(key).second) return false;
    Log::Warning("UI: sprite \"" + std::string(sprite) + "\" is not in atlas \"" + std::string(atlas) +
                 "\"; drawn as a magenta square");
    return true;
}

std::string Atlases::DefaultAtlas() { return "ui"; }

}  // namespace engine
