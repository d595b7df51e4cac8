#pragma once
// GPU copies of meshes, textures and render targets (private to the GL
// renderer). Each is uploaded on first use and again when its version changes;
// copies unused for a few seconds are freed, so dropped meshes do not pile up.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

// Interleaved vertex: position 3, normal 3, uv 2, colour 4.
constexpr int kVertexFloats = 12;

class GLResources {
public:
    struct MeshGL {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        std::uint64_t version = 0;
        unsigned lastUsed = 0;
    };
    struct TextureGL {
        GLuint tex = 0, fbo = 0, depth = 0;
        int width = 0, height = 0;
        std::uint64_t version = 0;
        unsigned lastUsed = 0;
    };

    void Init();
    void Release();
    const MeshGL& Mesh(const engine::Mesh& mesh);
    GLuint Texture(const engine::Texture& tex);
    // The framebuffer of a render target (made on first use).
    const TextureGL& Target(const engine::Texture& tex);
    // A cube map from six square faces (+x, -x, +y, -y, +z, -z); 0 when a face
    // is missing or the sizes differ.
    GLuint Cubemap(const std::array<TexturePtr, 6>& faces);
    GLuint White() const { return white_; }
    GLuint Glow() const { return glow_; }
    GLuint EmptyVao() const { return emptyVao_; }
    // Draws triangles from interleaved vertices built this frame.
    void DrawDynamic(const std::vector<float>& vertices);
    // Uploads vertices built this frame once; DrawUploaded draws a range of them.
    void UploadDynamic(const std::vector<float>& vertices);
    void DrawUploaded(std::size_t firstVertex, std::size_t vertexCount);
    void EndFrame();

private:
    GLuint Upload(const engine::Texture& tex, GLuint existing);
    std::unordered_map<const engine::Mesh*, MeshGL> meshes_;
    std::unordered_map<const engine::Texture*, TextureGL> textures_;
    GLuint white_ = 0, glow_ = 0, emptyVao_ = 0, dynVao_ = 0, dynVbo_ = 0;
    std::size_t dynCapacity_ = 0;
    GLuint cube_ = 0;
    std::array<std::uint64_t, 6> cubeVersions_{};
    unsigned frame_ = 0;
};

}  // namespace engine
