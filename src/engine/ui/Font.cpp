/*
 * Finds font files, rasterises their glyphs into atlases and hands out fonts made of several
 * faces. FontLibrary::GetFont loads the table on first use, turns each pattern of the named chain
 * into a file through Resolve, and shares one FontFace per file and size among the fonts that need
 * it. FontFace::GlyphFor then renders a glyph when it is first asked for and packs it with Place.
 * The library owns fonts and faces, so the pointers it gives out last only until they are cleared.
 */
#include "engine/ui/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/base/JsonDepth.h"

namespace engine {
namespace {
// The width is fixed; only the height grows, up to the maximum.
constexpr int kAtlasWidth = 512;
constexpr int kAtlasMaxHeight = 4096;

// The start is tried once and a failure is remembered as null, so the error is logged a single
// time.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("Fonts: FreeType did not start; labels draw nothing");
            l = nullptr;
        }
        return l;
    }();
    return lib;
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

// ---- FontFace ----

FontFace::FontFace(std::string file, int pixelSize) : file_(std::move(file)), pixelSize_(std::max(pixelSize, 1)) {
    FT_Library lib = Library();
    FT_Face face = nullptr;
    // On failure face_ and atlas_ stay null and Ok() is false. GetFont leaves such a face out of
    // its chains.
    if (!lib || FT_New_Face(lib, file_.c_str(), 0, &face) != 0) {
        Log::Error("Fonts: cannot open the font file " + file_);
        return;
    }
    // A width of 0 tells FreeType to use the same value as the height.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize_));
    face_ = face;
    family_ = face->family_name ? face->family_name : "";
    // FreeType gives these metrics in 1/64 pixel: 1216 means 19 pixels.
    ascender_ = float(face->size->metrics.ascender) / 64.f;
    descender_ = float(face->size->metrics.descender) / 64.f;
    lineHeight_ = float(face->size->metrics.height) / 64.f;
    // A face without a line height gets 1.2 times its size, so 20 pixels give 24.
    if (lineHeight_ <= 0) lineHeight_ = float(pixelSize_) * 1.2f;
    atlas_ = std::make_shared<Texture>();
    atlas_->name = "font " + family_ + " " + std::to_string(pixelSize_);
    atlas_->width = kAtlasWidth;
    // Starts with about eight rows of glyphs: size 24 gives 192 pixels. Place doubles it when
    // needed.
    atlas_->height = std::clamp(pixelSize_ * 8, 64, 1024);
    atlas_->pixels.assign(std::size_t(atlas_->width) * atlas_->height * 4, 0);
    // White everywhere: the coverage lives in alpha.
    for (std::size_t i = 0; i < atlas_->pixels.size(); i += 4) atlas_->pixels[i] = atlas_->pixels[i + 1] = atlas_->pixels[i + 2] = 255;
    atlas_->wrap = TextureWrap::Clamp;
    atlas_->mipmaps = false;
    atlas_->Touch();
}

FontFace::~FontFace() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

bool FontFace::HasChar(char32_t cp) const {
    return face_ && FT_Get_Char_Index(static_cast<FT_Face>(face_), FT_ULong(cp)) != 0;
}

// FreeType kerns by glyph index within one face, so both characters must be drawn by this face for
// the result to mean anything.
float FontFace::Kerning(char32_t left, char32_t right) const {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face || !FT_HAS_KERNING(face)) return 0.f;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(left)), FT_Get_Char_Index(face, FT_ULong(right)),
                       FT_KERNING_DEFAULT, &k) != 0)
        return 0.f;
    return float(k.x) / 64.f;
}

// Packs glyphs left to right on shelves, each as tall as its tallest glyph, with a one-pixel gap
// so that filtering doesn't pick up a neighbour. Returns false when the glyph can't fit, leaving x
// and y unset.
bool FontFace::Place(int w, int h, int& x, int& y) {
    if (w + 2 > atlas_->width) return false;
    // At shelfX_ 500 a glyph 20 wide would need 521 of 512 pixels, so a new shelf starts below the
    // tallest glyph of the old one.
    if (shelfX_ + w + 1 > atlas_->width) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    while (shelfY_ + h + 1 > atlas_->height) {
        // A height of 192 can double up to 3072; the next step, 6144, is over the limit and is
        // refused.
        if (atlas_->height * 2 > kAtlasMaxHeight) return false;
        // Grow downwards: rows are stored top first, so old glyphs keep their pixels.
        int oldH = atlas_->height;
        atlas_->height *= 2;
        atlas_->pixels.resize(std::size_t(atlas_->width) * atlas_->height * 4, 0);
        for (std::size_t i = std::size_t(atlas_->width) * oldH * 4; i < atlas_->pixels.size(); i += 4)
            atlas_->pixels[i] = atlas_->pixels[i + 1] = atlas_->pixels[i + 2] = 255;
        // Pixels stay where they were, but uvs are divided by the height, so those computed
        // earlier are now wrong.
        ++generation_;
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const Glyph& FontFace::GlyphFor(char32_t cp) {
    static const Glyph empty;
    if (!face_) return empty;
    FT_Face face = static_cast<FT_Face>(face_);
    std::uint32_t index = FT_Get_Char_Index(face, FT_ULong(cp));
    // Keyed by glyph index, so code points that share a glyph share one entry, including those the
    // face lacks, which have index 0. References into the map survive later insertions.
    auto it = glyphs_.find(index);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    // If loading fails, the blank glyph with advance 0 is cached below and not tried again.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = float(slot->advance.x) / 64.f;
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        g.w = int(bm.width);
        g.h = int(bm.rows);
        // A glyph without a bitmap, such as a space, skips both branches and keeps its advance.
        if (g.w > 0 && g.h > 0 && Place(g.w, g.h, g.x, g.y)) {
            for (int row = 0; row < g.h; ++row)
                for (int col = 0; col < g.w; ++col) {
                    // Rows are pitch bytes apart, which can be more than the glyph's width. Only
                    // the alpha byte of each pixel is written.
                    std::uint8_t a = bm.buffer[row * bm.pitch + col];
                    atlas_->pixels[(std::size_t(g.y + row) * atlas_->width + g.x + col) * 4 + 3] = a;
                }
            atlas_->Touch();
            g.rendered = true;
        } else if (g.w > 0 && g.h > 0) {
            Log::Warning("Fonts: the glyph atlas of " + atlas_->name + " is full");
            // The advance is kept, so the text still leaves the right gap for the glyph that isn't
            // drawn.
            g.w = g.h = 0;
        }
    }
    return glyphs_.emplace(index, g).first->second;
}

// ---- Font ----

FontFace* Font::FaceFor(char32_t cp) const {
    for (FontFace* f : faces)
        if (f->HasChar(cp)) return f;
    return Primary();
}

std::uint64_t Font::Generation() const {
    // Each face's count only rises, so the sum changes whenever one of the atlases grows.
    std::uint64_t g = 0;
    for (FontFace* f : faces) g += f->AtlasGeneration();
    return g;
}

// ---- FontLibrary ----

FontLibrary& FontLibrary::Get() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() {
    table_["Main"] = {"DejaVu Sans", "Noto Sans Arabic"};
    table_["Persian"] = {"Noto Naskh Arabic", "DejaVu Sans"};
}

// Only the objects go; the font table, the resolved patterns and the names already warned about
// stay.
void FontLibrary::Clear() {
    fonts_.clear();
    faces_.clear();
}

void FontLibrary::SetTable(std::string_view text, std::string_view source) {
    // Set before parsing, so that GetFont doesn't load the default table over this one, even when
    // the text turns out to be bad.
    tableLoaded_ = true;
    nlohmann::json j = engine::ParseOutsideJson<nlohmann::json>(text);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("Fonts: " + std::string(source) + " is not a JSON object; the built-in font table is used");
        return;
    }
    if (j.contains("default") && j["default"].is_string()) default_ = j["default"].get<std::string>();
    const nlohmann::json& fonts = j.contains("fonts") ? j["fonts"] : nlohmann::json();
    if (!fonts.is_object()) {
        Log::Error("Fonts: " + std::string(source) + " has no \"fonts\" object");
        return;
    }
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        std::vector<std::string> chain;
        if (it->is_string()) chain.push_back(it->get<std::string>());
        else if (it->is_array())
            for (const auto& p : *it)
                if (p.is_string()) chain.push_back(p.get<std::string>());
        if (chain.empty()) {
            Log::Warning("Fonts: " + std::string(source) + ": font \"" + it.key() +
                         "\" needs a pattern or a list of patterns; skipped");
            continue;
        }
        // Replaces an entry of the same name; built-in entries that the table doesn't mention
        // remain.
        table_[it.key()] = std::move(chain);
    }
    // Cached fonts hold the old chains and must be rebuilt. Faces are kept, as they depend only on
    // file and size. Font pointers given out before this are no longer valid.
    fonts_.clear();
}

bool FontLibrary::LoadTable(std::string_view assetPath) {
    std::string text;
    if (!ReadAssetText(assetPath, text)) {
        // A missing file counts as loaded, otherwise each GetFont call would look for it again.
        tableLoaded_ = true;
        return false;
    }
    SetTable(text, assetPath);
    return true;
}

std::string FontLibrary::Resolve(std::string_view pattern) {
    std::string p(pattern);
    std::error_code ec;
    // A slash marks a file path, which skips fontconfig and is only checked for existence.
    if (p.find('/') != std::string::npos) return std::filesystem::exists(p, ec) ? p : std::string();
    static bool fcOk = FcInit();
    if (!fcOk) return {};
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(p.c_str()));
    if (!pat) return {};
    // fontconfig expects both substitutions to have been applied to the pattern before it is
    // matched.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string file, family;
    if (match) {
        FcChar8* f = nullptr;
        // The string belongs to the match, so it is copied before the match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f) file = reinterpret_cast<char*>(f);
        FcChar8* fam = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam) family = reinterpret_cast<char*>(fam);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    // fontconfig always offers its closest font; a different family means the
    // asked one is not installed, and the next entry of the chain should serve.
    std::string askedFamily = Lower(p.substr(0, p.find(':')));
    // "DejaVu Sans:bold" is compared as "dejavu sans". A pattern with no family, such as ":bold",
    // accepts whatever was matched.
    if (!askedFamily.empty() && Lower(family) != askedFamily) return {};
    return file;
}

Font* FontLibrary::GetFont(std::string_view nameIn, int pixelSize) {
    if (!tableLoaded_) LoadTable();
    pixelSize = std::clamp(pixelSize, 4, 256);
    std::string name(nameIn);
    if (!table_.count(name)) {
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.push_back(name);
            Log::Warning("Fonts: no font named \"" + name + "\"; using \"" + default_ + "\"");
        }
        // If the default name isn't in the table either, any entry will do; the table is never
        // empty because the constructor fills it and nothing erases from it.
        name = table_.count(default_) ? default_ : table_.begin()->first;
    }
    std::string key = name + "#" + std::to_string(pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    auto font = std::make_unique<Font>();
    font->name = name;
    font->pixelSize = pixelSize;
    for (const std::string& pattern : table_[name]) {
        auto r = resolved_.find(pattern);
        if (r == resolved_.end()) {
            // An empty result is stored too, so a pattern that isn't installed is searched and
            // warned about once.
            r = resolved_.emplace(pattern, Resolve(pattern)).first;
            if (r->second.empty()) Log::Warning("Fonts: \"" + pattern + "\" (font \"" + name + "\") is not installed");
        }
        if (r->second.empty()) continue;
        std::string faceKey = r->second + "#" + std::to_string(pixelSize);
        auto f = faces_.find(faceKey);
        if (f == faces_.end()) f = faces_.emplace(faceKey, std::make_unique<FontFace>(r->second, pixelSize)).first;
        // Two patterns can resolve to the same file, and a repeated face would add nothing to the
        // chain. A face that failed to open stays in faces_ and isn't opened again.
        if (f->second->Ok() && std::find(font->faces.begin(), font->faces.end(), f->second.get()) == font->faces.end())
            font->faces.push_back(f->second.get());
    }
    if (font->faces.empty()) Log::Error("Fonts: no face of font \"" + name + "\" could be opened; its labels stay empty");
    return fonts_.emplace(key, std::move(font)).first->second.get();
}

}  // namespace engine
