/*
 * Keeps GPU copies of meshes and textures in maps keyed by object address, and uploads one again
 * when its stored version differs from the object's. Mesh, Texture and Target create or refresh a
 * copy on demand and stamp it with the current frame number; EndFrame advances that number and
 * frees copies whose stamp is too old. Geometry built per frame goes through one growing vertex
 * buffer shared by DrawDynamic, UploadDynamic and DrawUploaded. Init must run with a GL context
 * current before that buffer or the built-in textures are used.
 */
#include "engine/render/GLResources.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Counted in EndFrame calls, not in seconds: at 60 frames a second, 300 is five seconds.
constexpr unsigned kKeepFrames = 300;

void Free(GLResources::MeshGL& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
}

void Free(GLResources::TextureGL& t) {
    glDeleteTextures(1, &t.tex);
    // Only render targets get a framebuffer, and only those with depth get a renderbuffer.
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
}

// Frees the copies nobody drew with for a while.
template <class Map>
void Purge(Map& map, unsigned frame) {
    for (auto it = map.begin(); it != map.end();) {
        // The unsigned difference stays right when the frame counter wraps. A copy last used in
        // frame 10 survives at 310, since 300 is not above the limit, and goes at 311.
        if (frame - it->second.lastUsed > kKeepFrames) {
            Free(it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

// Writes the attribute layout into the bound vertex array and ties it to the buffer bound to
// GL_ARRAY_BUFFER at that moment, so both must be bound first. With 4-byte floats the stride is 48
// bytes and the four attributes start at 0, 12, 24 and 32.
void VertexLayout() {
    const GLsizei stride = kVertexFloats * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += sizes[i] * sizeof(float);
    }
}

GLuint MakeTexture(int w, int h, const std::uint8_t* px) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // No mipmaps are made here and GL's default minifying filter needs them, so a plain linear one
    // is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}
}  // namespace

void GLResources::Init() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, white);
    // A soft round dot: the default particle, trail and flare picture.
    const int n = 64;
    std::vector<std::uint8_t> glow(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2.f - 1.f, dy = (y + 0.5f) / n * 2.f - 1.f;
            // Falls from the centre to the rim and is clamped, so the corners outside the circle
            // stay at 0. Halfway out, a = 0.5 is squared to 0.25, which is stored as 63.
            float a = std::max(0.f, 1.f - std::sqrt(dx * dx + dy * dy));
            std::uint8_t v = static_cast<std::uint8_t>(255.f * a * a);
            std::uint8_t* p = &glow[(y * n + x) * 4];
            // Colour stays white even where alpha is 0, so filtering between texels does not
            // darken the rim.
            p[0] = p[1] = p[2] = 255;
            p[3] = v;
        }
    glow_ = MakeTexture(n, n, glow.data());
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    // Needed only once: the vertex array remembers dynVbo_ by name, and later glBufferData calls
    // resize the storage under the same name.
    VertexLayout();
    glBindVertexArray(0);
}

void GLResources::Release() {
    for (auto& [k, m] : meshes_) Free(m);
    for (auto& [k, t] : textures_) Free(t);
    meshes_.clear();
    textures_.clear();
    if (cube_) glDeleteTextures(1, &cube_);
    // Zeroed so that a later Cubemap call builds a new texture instead of returning the deleted
    // one.
    cube_ = 0;
    cubeVersions_ = {};
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &glow_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteBuffers(1, &dynVbo_);
}

// The returned reference points into the map: it survives later insertions, but not the EndFrame
// that purges its entry.
const GLResources::MeshGL& GLResources::Mesh(const engine::Mesh& mesh) {
    MeshGL& m = meshes_[&mesh];
    m.lastUsed = frame_;
    // The vao test covers a mesh that was never touched, whose version 0 equals that of a new
    // entry.
    if (m.vao && m.version == mesh.Version()) return m;
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
    }
    std::vector<float> v;
    v.reserve(mesh.positions.size() * kVertexFloats);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.f);
        Color c = i < mesh.colors.size() ? mesh.colors[i] : Color();
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
    // Indices outside the vertices would read past the buffer on the GPU.
    std::vector<std::uint32_t> idx;
    idx.reserve(mesh.indices.size());
    // Whole triangles are dropped, not single indices, so the rest stay aligned in threes. With 4
    // positions, (0, 1, 4) goes because 4 is not below 4. Writing i + 2 < size also avoids the
    // unsigned wrap that size - 2 would give on an empty list.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (std::max({a, b, c}) < mesh.positions.size()) idx.insert(idx.end(), {a, b, c});
    }
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the bound vertex array, so m.vao has to be bound
    // before this.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    VertexLayout();
    glBindVertexArray(0);
    // Counts the indices kept, which can be fewer than the mesh holds.
    m.count = static_cast<GLsizei>(idx.size());
    m.version = mesh.Version();
    return m;
}

GLuint GLResources::Upload(const engine::Texture& tex, GLuint t) {
    if (!t) glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // A bad size or too few bytes gives a single magenta texel instead of a read past the end of
    // the pixels.
    bool ok = tex.width > 0 && tex.height > 0 && tex.pixels.size() >= std::size_t(tex.width) * tex.height * 4;
    const std::uint8_t magenta[4] = {255, 0, 255, 255};
    // Rows are stored top first; GL's first row is the bottom, so uv (0,0) is the
    // picture's bottom-left corner as in every other engine convention here.
    std::vector<std::uint8_t> flipped;
    if (ok) {
        flipped.resize(tex.pixels.size());
        std::size_t row = std::size_t(tex.width) * 4;
        // In a picture of 4 rows, row 0 lands in row 3.
        for (int y = 0; y < tex.height; ++y)
            std::copy_n(&tex.pixels[std::size_t(y) * row], row, &flipped[std::size_t(tex.height - 1 - y) * row]);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ok ? tex.width : 1, ok ? tex.height : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 ok ? flipped.data() : magenta);
    bool mip = ok && tex.mipmaps;
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    GLint mag = tex.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    // A mipmapped filter on a texture without mipmaps makes it incomplete, so it is chosen only
    // when they were generated.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    GLint wrap = tex.wrap == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

GLuint GLResources::Texture(const engine::Texture& tex) {
    // Target allocates storage without reading tex.pixels, so Upload does not overwrite what was
    // drawn into a render target.
    if (tex.renderTarget) return Target(tex).tex;
    TextureGL& t = textures_[&tex];
    t.lastUsed = frame_;
    if (!t.tex || t.version != tex.Version()) {
        // Passing the old name back refills the same texture object; 0 makes a new one.
        t.tex = Upload(tex, t.tex);
        t.version = tex.Version();
    }
    return t.tex;
}

const GLResources::TextureGL& GLResources::Target(const engine::Texture& tex) {
    TextureGL& t = textures_[&tex];
    t.lastUsed = frame_;
    // A new size or version reallocates the storage, which discards the picture drawn so far.
    if (t.fbo && t.width == tex.width && t.height == tex.height && t.version == tex.Version()) return t;
    // Made while another target may be bound for drawing: put that one back after.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (!t.tex) glGenTextures(1, &t.tex);
    if (!t.fbo) glGenFramebuffers(1, &t.fbo);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    // The null pointer only reserves storage; the contents are undefined until something clears or
    // draws them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width, tex.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint filter = tex.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    if (tex.depth) {
        if (!t.depth) glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, tex.width, tex.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Render target '" + tex.name + "' is incomplete; drawing into it shows nothing");
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    // Recorded even when the framebuffer is incomplete, so the error is logged once per size or
    // version and not on every call.
    t.width = tex.width;
    t.height = tex.height;
    t.version = tex.Version();
    return t;
}

GLuint GLResources::Cubemap(const std::array<TexturePtr, 6>& faces) {
    std::array<std::uint64_t, 6> versions{};
    for (int i = 0; i < 6; ++i) {
        const TexturePtr& f = faces[i];
        // Face 0 is tested for null in the first pass, before the later passes read its width.
        if (!f || f->width != f->height || f->width != faces[0]->width ||
            f->pixels.size() < std::size_t(f->width) * f->height * 4)
            return 0;
        versions[i] = f->Version();
    }
    // One cube map is kept, and a change in any one face's version reloads all six.
    if (cube_ && versions == cubeVersions_) return cube_;
    if (!cube_) glGenTextures(1, &cube_);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Cube faces are read top row first, as the pictures are stored.
    for (int i = 0; i < 6; ++i)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGBA8, faces[i]->width, faces[i]->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, faces[i]->pixels.data());
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_CUBE_MAP, w, GL_CLAMP_TO_EDGE);
    cubeVersions_ = versions;
    return cube_;
}

void GLResources::DrawDynamic(const std::vector<float>& vertices) {
    if (vertices.empty()) return;
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    std::size_t bytes = vertices.size() * sizeof(float);
    if (bytes > dynCapacity_) {
        // At least doubles, so slowly growing input seldom reallocates: from 1000 bytes, a need of
        // 1200 gives 2000 and a need of 3000 gives 3000.
        dynCapacity_ = std::max(bytes, dynCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / kVertexFloats));
    glBindVertexArray(0);
}

// Fills the buffer from its start, as DrawDynamic does, so a DrawDynamic call between this and
// DrawUploaded would replace the vertices still to be drawn.
void GLResources::UploadDynamic(const std::vector<float>& vertices) {
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    std::size_t bytes = vertices.size() * sizeof(float);
    if (bytes > dynCapacity_) {
        dynCapacity_ = std::max(bytes, dynCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

// Both arguments count vertices, not floats: a range starting at float 120 has firstVertex 10.
void GLResources::DrawUploaded(std::size_t firstVertex, std::size_t vertexCount) {
    if (!vertexCount) return;
    glBindVertexArray(dynVao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(firstVertex), static_cast<GLsizei>(vertexCount));
    glBindVertexArray(0);
}

void GLResources::EndFrame() {
    // Advanced before purging, so a copy used in the frame just ended has age 1 and is kept.
    ++frame_;
    Purge(meshes_, frame_);
    Purge(textures_, frame_);
}

}  // namespace engine
