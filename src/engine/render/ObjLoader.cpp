/*
 * Turns OBJ text into an indexed mesh in one pass over its lines. ParseObj gathers positions, uvs
 * and normals in separate lists, and each new combination of them used by a face corner becomes
 * one mesh vertex. Indices are resolved against the lists as they stand at that line, so a face
 * can refer only to data above it. The first bad line ends the parse with a null mesh and a
 * message. LoadObj supplies the text from a file and logs any failure.
 */
#include "engine/render/ObjLoader.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/MeshBuilder.h"

namespace engine {
namespace {
// The whole token has to be a number: "1.5x" stops before the end and is refused. from_chars
// ignores the locale, so the decimal sign is always a point.
bool ParseFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The pieces are views into the line, valid only as long as the text behind it. Runs of blanks
// yield no empty pieces.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Resolves one index of a face corner: 1-based, or negative counting from the end.
bool ResolveIndex(std::string_view s, std::size_t count, int& out) {
    // An empty part means "not given", as the uv in 5//7, and is reported as -1 with success.
    if (s.empty()) {
        out = -1;
        return true;
    }
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v == 0) return false;
    // With 8 entries, "3" becomes 2, "-1" becomes 7 and "-8" becomes 0, while "-9" gives -1 and is
    // refused by the range check.
    long idx = v > 0 ? v - 1 : static_cast<long>(count) + v;
    if (idx < 0 || idx >= static_cast<long>(count)) return false;
    out = static_cast<int>(idx);
    return true;
}
}  // namespace

ObjResult ParseObj(std::string_view text, const std::string& name) {
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> tex;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    // Maps a position, uv and normal triple to its mesh vertex, so corners that agree in all three
    // share one. A cube with 8 positions and 6 face normals ends up with 24 vertices, as each
    // position meets three normals.
    std::map<std::tuple<int, int, int>, std::uint32_t> corners;
    bool anyNormals = false, anyUvs = false;
    int lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read when it is called.
    auto fail = [&](const std::string& why) {
        return ObjResult{nullptr, "line " + std::to_string(lineNo) + ": " + why};
    };
    std::size_t start = 0;
    // The last line may lack a newline: end is then the text's size and start moves one past it,
    // which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // Lines ending in CR LF leave the CR behind, and it would otherwise stick to the last
        // token.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        auto tok = Split(line);
        if (tok.empty()) continue;
        const std::string_view kind = tok[0];
        if (kind == "v" || kind == "vn" || kind == "vt") {
            // Numbers beyond those needed are ignored, such as a third uv coordinate.
            std::size_t need = kind == "vt" ? 2 : 3;
            if (tok.size() < need + 1) return fail(std::string(kind) + " needs " + std::to_string(need) + " numbers");
            float f[3] = {0, 0, 0};
            for (std::size_t i = 0; i < need; ++i)
                if (!ParseFloat(tok[i + 1], f[i])) return fail("bad number '" + std::string(tok[i + 1]) + "'");
            // Mirror z (right-handed file, left-handed world).
            if (kind == "v") pos.emplace_back(f[0], f[1], -f[2]);
            else if (kind == "vn") nrm.emplace_back(f[0], f[1], -f[2]);
            else tex.emplace_back(f[0], f[1]);
        } else if (kind == "f") {
            if (tok.size() < 4) return fail("a face needs at least three corners");
            // Mesh vertices of the polygon in file order. A quad 0, 1, 2, 3 later becomes the
            // triangles (0, 2, 1) and (0, 3, 2).
            std::vector<std::uint32_t> face;
            for (std::size_t i = 1; i < tok.size(); ++i) {
                std::string_view c = tok[i];
                std::string_view parts[3];
                int n = 0;
                std::size_t p = 0;
                // Cuts the corner at its slashes, with n counting the parts: "5" gives 1, "5/2"
                // gives 2, and "5//7" gives 3 with an empty middle.
                while (n < 3) {
                    std::size_t slash = c.find('/', p);
                    parts[n++] = c.substr(p, slash == std::string_view::npos ? std::string_view::npos : slash - p);
                    if (slash == std::string_view::npos) break;
                    p = slash + 1;
                }
                int vi = -1, ti = -1, ni = -1;
                // The position is the one part that may not be left out, so emptiness is tested
                // before ResolveIndex, which would accept it.
                if (parts[0].empty() || !ResolveIndex(parts[0], pos.size(), vi))
                    return fail("face index '" + std::string(c) + "' outside 1.." + std::to_string(pos.size()));
                if (n > 1 && !ResolveIndex(parts[1], tex.size(), ti)) return fail("bad uv index in '" + std::string(c) + "'");
                if (n > 2 && !ResolveIndex(parts[2], nrm.size(), ni)) return fail("bad normal index in '" + std::string(c) + "'");
                auto key = std::make_tuple(vi, ti, ni);
                auto it = corners.find(key);
                if (it == corners.end()) {
                    auto idx = static_cast<std::uint32_t>(mesh->positions.size());
                    mesh->positions.push_back(pos[vi]);
                    // Missing uvs and normals are filled with zeros to keep the three arrays the
                    // same length.
                    mesh->uvs.push_back(ti >= 0 ? tex[ti] : Vec2(0.f));
                    mesh->normals.push_back(ni >= 0 ? nrm[ni] : Vec3(0.f));
                    anyUvs |= ti >= 0;
                    anyNormals |= ni >= 0;
                    it = corners.emplace(key, idx).first;
                }
                face.push_back(it->second);
            }
            // A fan; the z mirror turned the file's counter-clockwise order into ours reversed.
            for (std::size_t i = 1; i + 1 < face.size(); ++i)
                mesh->indices.insert(mesh->indices.end(), {face[0], face[i + 1], face[i]});
        }
    }
    if (mesh->indices.empty()) return ObjResult{nullptr, "no faces"};
    // With no uv given anywhere the array holds just the zero fillers, so it is dropped.
    if (!anyUvs) mesh->uvs.clear();
    // Has to wait until the faces are in, since normals are worked out from the triangles.
    if (!anyNormals) mesh->RecalculateNormals();
    mesh->Touch();
    return ObjResult{mesh, {}};
}

ObjResult LoadObj(const std::string& path) {
    // Binary mode passes the bytes on unchanged; ParseObj deals with the line endings itself.
    std::ifstream in(path, std::ios::binary);
    ObjResult r;
    if (!in) {
        r.error = "cannot open file";
    } else {
        std::ostringstream ss;
        ss << in.rdbuf();
        // The temporary string outlives the call, and the result keeps no views into it.
        r = ParseObj(ss.str(), path);
    }
    if (!r.mesh) Log::Error("Mesh '" + path + "' not loaded: " + r.error);
    return r;
}

}  // namespace engine
