#pragma once
// Sprite atlases: one picture and the named rectangles in it, described by
// data/ui/atlases/<name>.json:
//   { "texture": "<name>.png",
//     "sprites": [ { "name": "btn main green", "x": 0, "y": 0, "w": 64, "h": 32,
//                    "border": [l, b, r, t] } ] }
// x, y from the picture's top-left in pixels; "border" (optional) gives the
// edges kept unstretched when the sprite is drawn sliced.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Texture.h"
#include "engine/ui/UIRect.h"

namespace engine {

struct SpriteInfo {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool HasBorder() const { return borderLeft || borderBottom || borderRight || borderTop; }
};

class Atlas {
public:
    std::string name;
    TexturePtr texture;
    std::unordered_map<std::string, SpriteInfo> sprites;

    const SpriteInfo* Find(std::string_view sprite) const;
    // The uv rectangle (y up) of a pixel rectangle of the picture.
    UIRect UV(int x, int y, int w, int h) const;

    // Builds an atlas from JSON; texturePath resolves the picture's file name
    // relative to the JSON's folder. Problems are logged naming sourceName.
    static std::unique_ptr<Atlas> FromJson(std::string_view json, std::string_view sourceName,
                                           const std::string& folder);
};

class Atlases {
public:
    // The atlas named name: cached, else read from data/ui/atlases/<name>.json.
    // A missing or broken atlas is logged once and an empty one returned
    // (its sprites then draw as magenta squares).
    static Atlas* Get(std::string_view name);
    static void Register(std::unique_ptr<Atlas> atlas);
    static void Clear();
    // Logs a missing sprite once per atlas and name; true the first time.
    static bool ReportMissing(std::string_view atlas, std::string_view sprite);
    static std::string DefaultAtlas();  // "ui"
};

}  // namespace engine
