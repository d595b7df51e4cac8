#pragma once
// Fonts for labels. A game font name (data/ui/fonts.json) names a chain of
// fontconfig patterns: the first face that has a code point draws it, so Latin
// digits inside Persian text come from the Latin face. Glyphs are rasterised
// by FreeType on first use into one texture atlas per face and pixel size
// (white, coverage in alpha), which grows when it fills up.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

struct Glyph {
    bool rendered = false;
    int x = 0, y = 0, w = 0, h = 0;  // in the atlas, pixels from the top-left
    int bearingX = 0, bearingY = 0;  // pen to the bitmap's left edge / top edge (y up)
    float advance = 0.f;
};

// One face file at one pixel size, with its glyph atlas.
class FontFace {
public:
    FontFace(std::string file, int pixelSize);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool Ok() const { return face_ != nullptr; }
    const std::string& File() const { return file_; }
    const std::string& Family() const { return family_; }
    int PixelSize() const { return pixelSize_; }
    bool HasChar(char32_t cp) const;
    // The glyph of a code point (or of the face's missing-glyph box), rasterised on first use.
    const Glyph& GlyphFor(char32_t cp);
    // Pair kerning from the face's kern table, in pixels (0 when it has none).
    float Kerning(char32_t left, char32_t right) const;
    float Ascender() const { return ascender_; }
    float Descender() const { return descender_; }  // negative below the baseline
    float LineHeight() const { return lineHeight_; }
    const TexturePtr& Atlas() const { return atlas_; }
    // Changes when the atlas grows (uvs of laid-out text must be recomputed).
    std::uint64_t AtlasGeneration() const { return generation_; }

private:
    bool Place(int w, int h, int& x, int& y);
    std::string file_, family_;
    int pixelSize_;
    void* face_ = nullptr;  // FT_Face
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    TexturePtr atlas_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    std::uint64_t generation_ = 1;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;  // by glyph index
};

// A game font at one size: the chain of faces tried in order.
class Font {
public:
    std::string name;
    int pixelSize = 0;
    std::vector<FontFace*> faces;  // owned by the library

    // The face that draws cp: the first that has it, else the first face.
    FontFace* FaceFor(char32_t cp) const;
    FontFace* Primary() const { return faces.empty() ? nullptr : faces.front(); }
    // Sum of every face's atlas generation.
    std::uint64_t Generation() const;
};

class FontLibrary {
public:
    static FontLibrary& Get();
    // Reads the font table (default "ui/fonts.json" among the assets). Bad
    // entries are logged and skipped; a missing table leaves the built-in one
    // ("Main" and "Persian" through fontconfig).
    bool LoadTable(std::string_view assetPath = "ui/fonts.json");
    void SetTable(std::string_view json, std::string_view sourceName);
    // The font for a game name and size; unknown names use the default entry (logged once).
    Font* GetFont(std::string_view name, int pixelSize);
    // A fontconfig pattern ("Noto Sans Arabic", "DejaVu Sans:bold") or a font
    // file path, to a file; "" when nothing is installed.
    static std::string Resolve(std::string_view pattern);
    const std::string& DefaultName() const { return default_; }
    // Drops every face (tests).
    void Clear();

private:
    FontLibrary();
    std::unordered_map<std::string, std::vector<std::string>> table_;
    std::string default_ = "Main";
    bool tableLoaded_ = false;
    std::unordered_map<std::string, std::string> resolved_;  // pattern -> file
    std::unordered_map<std::string, std::unique_ptr<FontFace>> faces_;  // file#size
    std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;      // name#size
    std::vector<std::string> warned_;
};

}  // namespace engine
