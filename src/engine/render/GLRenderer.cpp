/*
 * Draws a frame of the render world with OpenGL. RenderFrame gathers one cull set, then for each
 * camera builds a draw list, clears, draws the sky, meshes, particles, trails, billboards and
 * flares, and runs the camera's image effect if it has one; the 2D overlay goes to the window
 * last. The passes share the current camera, its output rectangle and a stamp that tells each
 * program when its frame uniforms are out of date. Draw steps set the GL state they need and
 * mostly put depth testing and depth writes back afterwards. Init must succeed first, and the GL
 * context must be current throughout.
 */
#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/base/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLResources.h"
#include "engine/render/Shader.h"

#ifndef SKYLANCE_DEFAULT_DATA_DIR
#define SKYLANCE_DEFAULT_DATA_DIR "data"
#endif

namespace engine {
namespace {
// Takes the first candidate that holds Lit.vert: the caller's directory, the environment variable,
// the working directory, then the built-in default. If none does, the first candidate is returned,
// so later read errors name the place that was asked for.
std::string FindShaderDir(const std::string& given) {
    std::vector<std::string> candidates;
    if (!given.empty()) candidates.push_back(given);
    if (const char* env = std::getenv("SKYLANCE_DATA_DIR")) candidates.push_back(std::string(env) + "/shaders");
    candidates.push_back("data/shaders");
    candidates.push_back(std::string(SKYLANCE_DEFAULT_DATA_DIR) + "/shaders");
    // With an error code, an unreadable path counts as absent instead of throwing.
    std::error_code ec;
    for (const std::string& c : candidates)
        if (std::filesystem::exists(c + "/Lit.vert", ec)) return c;
    return candidates.front();
}

// A location of -1 means the program does not use the uniform, so callers can set optional values
// without checking.
void Uniform(GLint loc, const Color& c) {
    if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
}
void Uniform(GLint loc, const Vec3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
void Uniform(GLint loc, const Vec4& v) {
    if (loc >= 0) glUniform4f(loc, v.x, v.y, v.z, v.w);
}
void Uniform(GLint loc, const Mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}
void Uniform(GLint loc, float f) {
    if (loc >= 0) glUniform1f(loc, f);
}

// One vertex is 12 floats: position, normal (0, 0, -1), uv and colour. The order and count must
// agree with kVertexFloats and the layout used to upload these vertices; the overlay writes the
// same layout by hand.
void PushVertex(std::vector<float>& v, const Vec3& p, const Vec2& uv, const Color& c) {
    v.insert(v.end(), {p.x, p.y, p.z, 0.f, 0.f, -1.f, uv.x, uv.y, c.r, c.g, c.b, c.a});
}

// Two triangles of a quad (corners in order around it) with uvs 0..1.
void PushQuad(std::vector<float>& v, const Vec3 (&q)[4], const Color& c) {
    const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Corners 0, 1, 2 and 0, 2, 3 share the diagonal from corner 0 to corner 2, so the four
    // corners become six vertices without an index buffer.
    for (int i : {0, 1, 2, 0, 2, 3}) PushVertex(v, q[i], uv[i], c);
}
}  // namespace

// Holds the GL side of the renderer, which keeps GL types out of the public class. The world is
// only referenced and must outlive it.
struct GLRenderer::Impl {
    explicit Impl(RenderWorld& w) : world(w) {}
    RenderWorld& world;
    CullSet cullSet;  // gathered once a frame for every camera
    DrawList list;    // reused by each camera
    ShaderLibrary shaders;
    GLResources res;
    bool ready = false;
    // Raised whenever the frame uniforms change meaning; a program whose own stamp differs gets
    // them set again in Use.
    unsigned stamp = 0;
    // Stands in for a missing material in DrawDynamic.
    MaterialPtr defaultAdditive = Materials::Additive(nullptr, Color(0.5f, 0.5f, 0.5f, 0.5f), "DefaultParticle");
    // The camera being drawn and where its picture goes.
    const Camera* cam = nullptr;
    // 0 is the window's framebuffer. Blit also reads this and the rectangle below when it has no
    // destination.
    GLuint outputFbo = 0;
    int outX = 0, outY = 0, outW = 1, outH = 1;
    int glErrorsLogged = 0;

    void BindOutput(const TexturePtr& target, int x, int y, int w, int h);
    void DrawCamera(Camera& camera);
    void Clear(const Camera& camera);
    void DrawSky();
    GLProgram& Use(const std::string& shader);
    void FrameUniforms(GLProgram& p);
    void ApplyMaterial(GLProgram& p, const Material* m);
    void SetBlend(const Material* m);
    void DrawMesh(const DrawItem& item);
    void DrawParticles(const ParticleSystem& ps);
    void DrawTrail(const Trail& t);
    void DrawBillboards(const std::vector<const Billboard*>& list);
    void DrawFlares(const std::vector<const LensFlare*>& list);
    void DrawDynamic(const Material* m, const std::vector<float>& verts);
    void Blit(const TexturePtr& src, const TexturePtr& dst, const Material* m, int pass);
    void DrawOverlay();
};

GLRenderer::GLRenderer(RenderWorld& world, std::string shaderDir) : impl_(std::make_unique<Impl>(world)) {
    impl_->shaders.SetDirectory(FindShaderDir(shaderDir));
}

GLRenderer::~GLRenderer() = default;

const std::string& GLRenderer::ShaderDirectory() const { return impl_->shaders.Directory(); }

bool GLRenderer::Init() {
    int version = epoxy_gl_version();
    // The version is major x 10 + minor, so 33 is 3.3 and the message splits it back with / and %.
    if (version < 33) {
        Log::Error("OpenGL 3.3 is needed; the context offers " + std::to_string(version / 10) + "." +
                   std::to_string(version % 10));
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info(std::string("Renderer: ") + (renderer ? renderer : "?") + ", shaders from " + impl_->shaders.Directory());
    impl_->res.Init();
    // Building the common shaders now puts their compile time and any error at start-up; Get
    // caches the outcome, so the returned programs can be ignored.
    for (const char* name : {Shader::Lit, Shader::Unlit, Shader::ParticlesAdditive, Shader::Skybox, Shader::Blit, Shader::UI})
        impl_->shaders.Get(name);
    // The handler captures this object, so Shutdown removes it before the resources it draws with
    // are released.
    impl_->world.SetBlitHandler([this](const TexturePtr& s, const TexturePtr& d, const Material* m, int pass) {
        impl_->Blit(s, d, m, pass);
    });
    impl_->ready = true;
    return true;
}

// Needs the GL context still current, as it deletes GL objects. A second call does nothing,
// because ready is cleared at the end.
void GLRenderer::Shutdown() {
    if (!impl_->ready) return;
    impl_->world.SetBlitHandler(nullptr);
    impl_->res.Release();
    impl_->shaders.Release();
    impl_->ready = false;
}

void GLRenderer::RenderFrame() {
    if (!impl_->ready) return;
    RenderWorld& world = impl_->world;
    world.Stats() = {};
    glFrontFace(GL_CW);  // the engine's winding (see Mesh.h)
    // Done once before the camera loop, since each camera's culling reads the same flattened
    // instances. The set points into the world, so instances must not be removed until the cameras
    // are drawn.
    GatherCullSet(world, impl_->cullSet);
    for (Camera* cam : world.CamerasByDepth()) impl_->DrawCamera(*cam);
    // The last camera may have drawn to a texture or to part of the screen, while the overlay
    // covers the whole window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, world.ScreenWidth(), world.ScreenHeight());
    impl_->DrawOverlay();
    impl_->res.EndFrame();
    // A GL error is a renderer bug: say so, but only a few times, not every frame.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (impl_->glErrorsLogged < 5) {
            ++impl_->glErrorsLogged;
            Log::Error("OpenGL error " + std::to_string(e) + " while drawing a frame");
        }
}

// Returns RGBA bytes, four per pixel, from the back buffer. Before Init the result is empty and
// both sizes are 0. Read it before the buffers are swapped, as the back buffer's contents are
// undefined afterwards.
std::vector<std::uint8_t> GLRenderer::ReadPixels(int& width, int& height) {
    width = height = 0;
    if (!impl_->ready) return {};
    int w = impl_->world.ScreenWidth(), h = impl_->world.ScreenHeight();
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4), out(px.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, matching the row size used in the copy below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL reads bottom row first; pictures are stored top row first.
    std::size_t row = std::size_t(w) * 4;
    // With a height of 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
    for (int y = 0; y < h; ++y) std::copy_n(&px[std::size_t(y) * row], row, &out[std::size_t(h - 1 - y) * row]);
    width = w;
    height = h;
    return out;
}

// Selects the target's framebuffer, or the window's when target is null, and remembers the
// rectangle so that Clear and Blit can return to it. Sizes are raised to at least 1 so the
// viewport is never empty.
void GLRenderer::Impl::BindOutput(const TexturePtr& target, int x, int y, int w, int h) {
    outputFbo = target ? res.Target(*target).fbo : 0;
    outX = x;
    outY = y;
    outW = std::max(w, 1);
    outH = std::max(h, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
    glViewport(outX, outY, outW, outH);
}

// Draws one camera from culling to image effect. The order matters: opaque meshes fill the depth
// buffer first, so the blended draws after them are hidden behind solid surfaces and mix with the
// finished picture.
void GLRenderer::Impl::DrawCamera(Camera& camera) {
    BuildDrawList(world, cullSet, camera, list);
    CountDrawList(list, world.Stats());
    cam = &camera;
    // Each camera has its own matrices, so programs used by an earlier camera must take the new
    // ones.
    ++stamp;
    int px = static_cast<int>(camera.PixelX()), py = static_cast<int>(camera.PixelY());
    int pw = static_cast<int>(camera.PixelWidth()), ph = static_cast<int>(camera.PixelHeight());
    TexturePtr effectSource;
    if (camera.onRenderImage) {
        // With an image effect the scene goes to a temporary picture of the camera's pixel size,
        // placed at 0, 0. The camera's own offset applies only when the effect writes the final
        // output.
        effectSource = world.GetTemporary(pw, ph);
        // Image effects read the camera's picture pixel for pixel: the nearest texel is exact and,
        // under a software driver, much cheaper than filtering.
        if (effectSource->filter != TextureFilter::Nearest) {
            effectSource->filter = TextureFilter::Nearest;
            effectSource->Touch();
        }
        BindOutput(effectSource, 0, 0, pw, ph);
    } else {
        BindOutput(camera.target, px, py, pw, ph);
    }
    Clear(camera);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn again at the same depth still shows.
    glDepthFunc(GL_LEQUAL);
    for (const DrawItem& d : list.opaque) DrawMesh(d);
    for (const DrawItem& d : list.transparent) DrawMesh(d);
    for (const ParticleSystem* p : list.particles) DrawParticles(*p);
    for (const Trail* t : list.trails) DrawTrail(*t);
    DrawBillboards(list.billboards);
    DrawFlares(list.flares);
    // Blended materials may have left blending on or depth writes off, and the effect or next
    // camera should not inherit that.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (effectSource) {
        // The effect blits into the camera's real output; null destination means that.
        BindOutput(camera.target, px, py, pw, ph);
        camera.onRenderImage(effectSource, camera.target);
        // Released only after the effect has finished reading it.
        world.ReleaseTemporary(effectSource);
    }
    // The camera pointer is valid only during this call; drawing outside a camera sees null and
    // skips the camera uniforms.
    cam = nullptr;
}

void GLRenderer::Impl::Clear(const Camera& camera) {
    if (camera.clear == ClearMode::Nothing) return;
    // glClear ignores the viewport, so the scissor keeps a camera with a partial rectangle from
    // wiping the rest of the output.
    glEnable(GL_SCISSOR_TEST);
    glScissor(outX, outY, outW, outH);
    // glClear obeys the depth mask; with writes off the old depth values would stay.
    glDepthMask(GL_TRUE);
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    // Other modes reaching this point clear depth alone and keep the colours already drawn.
    if (camera.clear == ClearMode::SolidColor || camera.clear == ClearMode::Skybox) {
        const Color& c = camera.clear == ClearMode::Skybox ? world.sky.horizon : camera.background;
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    if (camera.clear == ClearMode::Skybox) DrawSky();
}

// Makes the shader current and brings its frame uniforms up to date. Uniforms belong to a program
// and last between draws, so they are sent once per stamp, however many meshes use it.
GLProgram& GLRenderer::Impl::Use(const std::string& shader) {
    GLProgram& p = shaders.Get(shader);
    glUseProgram(p.id);
    if (p.stamp != stamp) FrameUniforms(p);
    // Broken shaders share the fallback program: a sky or blit before must not
    // leave it drawing a full-screen triangle for the next mesh.
    if (p.fallback) glUniform1i(p.Loc("uFullscreen"), 0);
    return p;
}

void GLRenderer::Impl::FrameUniforms(GLProgram& p) {
    // Marked even when there is no camera. Flares rely on this: they set their own view and fog
    // after Use, and nothing overwrites them while the stamp stands.
    p.stamp = stamp;
    if (!cam) return;
    Mat4 viewProj = cam->ViewProjection();
    Uniform(p.Loc("uViewProj"), viewProj);
    Uniform(p.Loc("uInvViewProj"), glm::inverse(viewProj));
    Uniform(p.Loc("uCameraPos"), cam->position);
    const DirectionalLight& l = world.light;
    // A disabled sun gets a black light colour, so shaders need no separate switch.
    float k = l.enabled ? l.intensity : 0.f;
    // The light's direction is the way it travels; the uniform points back towards the light.
    Uniform(p.Loc("uLightDir"), -l.Direction());
    Uniform(p.Loc("uLightColor"), Vec3(l.color.r, l.color.g, l.color.b) * k);
    Uniform(p.Loc("uAmbient"), Vec3(world.ambient.r, world.ambient.g, world.ambient.b));
    const Fog& f = world.fog;
    // The shader's fog selector: 0 is off, 1 linear, 2 exponential and 3 exponential squared.
    float mode = !f.enabled ? 0.f : f.mode == FogMode::Linear ? 1.f : f.mode == FogMode::Exponential ? 2.f : 3.f;
    Uniform(p.Loc("uFogParams"), Vec4(mode, f.density, f.start, f.end));
    Uniform(p.Loc("uFogColor"), f.color);
}

// Sets the material's uniforms and textures on the current program. Uniforms keep their last
// value, so the defaults are needed to stop one material's settings from leaking into the next
// that does not mention them.
void GLRenderer::Impl::ApplyMaterial(GLProgram& p, const Material* m) {
    static const int mainTex = Shader::PropertyToID("_MainTex");
    // Defaults first, then the globals, then the material's own values.
    Uniform(p.Loc("_Color"), Color());
    Uniform(p.Loc("_TintColor"), Color(0.5f, 0.5f, 0.5f, 0.5f));
    Uniform(p.Loc("_MainTex_ST"), Vec4(1.f, 1.f, 0.f, 0.f));
    Uniform(p.Loc("_Shininess"), 24.f);
    Uniform(p.Loc("_SpecStrength"), 0.25f);
    Uniform(p.Loc("_Burn"), 0.f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m && m->shader == Shader::ParticlesAdditive ? res.Glow() : res.White());
    GLint mainLoc = p.PropertyLoc(mainTex);
    if (mainLoc >= 0) glUniform1i(mainLoc, 0);
    int unit = 1;
    // A main texture found here repoints its sampler from unit 0 to the new unit. A null texture
    // is passed over, which keeps the earlier binding. If globals and material set the same name,
    // both take a unit and the material's wins.
    auto apply = [&](const PropertyBlock& block) {
        for (const auto& [id, value] : block.Values()) {
            GLint loc = p.PropertyLoc(id);
            if (loc < 0) continue;
            if (const float* f = std::get_if<float>(&value)) glUniform1f(loc, *f);
            else if (const Color* c = std::get_if<Color>(&value)) Uniform(loc, *c);
            else if (const Vec4* v = std::get_if<Vec4>(&value)) Uniform(loc, *v);
            else if (const Mat4* mm = std::get_if<Mat4>(&value)) Uniform(loc, *mm);
            else if (const TexturePtr* t = std::get_if<TexturePtr>(&value); t && *t && unit < 15) {
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, res.Texture(**t));
                glUniform1i(loc, unit++);
            }
        }
    };
    apply(world.globals);
    if (m) apply(*m);
    glActiveTexture(GL_TEXTURE0);
}

// Sets blending, depth writes and face culling together, since each may be left over from the
// previous draw. A null material counts as opaque, writes depth and is single-sided.
void GLRenderer::Impl::SetBlend(const Material* m) {
    BlendMode b = m ? m->blend : BlendMode::Opaque;
    if (b == BlendMode::Opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Additive adds source x alpha to what is there. Otherwise the old colour is first scaled
        // by 1 - alpha: at alpha 0.25, a quarter of the new and three quarters of the old.
        glBlendFunc(GL_SRC_ALPHA, b == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(!m || m->zWrite ? GL_TRUE : GL_FALSE);
    if (m && m->twoSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
}

void GLRenderer::Impl::DrawMesh(const DrawItem& item) {
    static const MaterialPtr magenta = Materials::Magenta();
    // A mesh without a material shows magenta instead of vanishing.
    const Material* m = item.material ? item.material : magenta.get();
    GLProgram& p = Use(m->shader);
    Uniform(p.Loc("uModel"), item.instance->model);
    GLint nl = p.Loc("uNormalMat");
    // The inverse transpose keeps normals perpendicular to the surface when the model is scaled
    // unevenly; the plain model matrix would tilt them.
    if (nl >= 0) glUniformMatrix3fv(nl, 1, GL_FALSE, glm::value_ptr(glm::inverseTranspose(glm::mat3(item.instance->model))));
    ApplyMaterial(p, m);
    GLint countLoc = p.Loc("uPointCount");
    // Only shaders that declare the count pay for the light search, which is done per mesh around
    // its bounding sphere.
    if (countLoc >= 0) {
        Vec3 centre;
        float radius = 0.f;
        item.instance->WorldSphere(centre, radius);
        auto lights = world.LightsReaching(centre, radius);
        // Room for four lights, the most a surface takes, so LightsReaching must not return more.
        Vec4 pos[4];
        Vec3 col[4];
        for (std::size_t i = 0; i < lights.size(); ++i) {
            // The range travels in w, and intensity is already multiplied into the colour.
            pos[i] = Vec4(lights[i]->position, lights[i]->range);
            col[i] = Vec3(lights[i]->color.r, lights[i]->color.g, lights[i]->color.b) * lights[i]->intensity;
        }
        // Sent even when it is 0, or the previous mesh's lights would stay in effect.
        glUniform1i(countLoc, static_cast<GLint>(lights.size()));
        if (!lights.empty()) {
            glUniform4fv(p.Loc("uPointPos[0]"), static_cast<GLsizei>(lights.size()), glm::value_ptr(pos[0]));
            glUniform3fv(p.Loc("uPointColor[0]"), static_cast<GLsizei>(lights.size()), glm::value_ptr(col[0]));
        }
    }
    SetBlend(m);
    // The mesh comes from the draw item, not the instance, because it may be a lower detail level.
    const GLResources::MeshGL& g = res.Mesh(*item.mesh);
    glBindVertexArray(g.vao);
    // The null pointer is an offset of 0 into the index buffer recorded in the vertex array.
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// Draws triangles built this frame. Particles, trails and billboards arrive in world space, hence
// the identity model matrix.
void GLRenderer::Impl::DrawDynamic(const Material* m, const std::vector<float>& verts) {
    if (verts.empty()) return;
    if (!m) m = defaultAdditive.get();
    GLProgram& p = Use(m->shader);
    Uniform(p.Loc("uModel"), Mat4(1.f));
    ApplyMaterial(p, m);
    SetBlend(m);
    // Must follow SetBlend, which may turn culling on; flat ribbons and quads should show from
    // both sides.
    glDisable(GL_CULL_FACE);
    res.DrawDynamic(verts);
}

void GLRenderer::Impl::DrawParticles(const ParticleSystem& ps) {
    std::vector<float> v;
    // Each particle is one quad of six vertices, so the buffer does not grow inside the loop.
    v.reserve(ps.ParticleCount() * 6 * kVertexFloats);
    Vec3 right = cam->Right(), up = cam->Up();
    for (const Particle& pt : ps.Particles()) {
        Vec3 c = ps.WorldPosition(pt);
        // Corners lie half a size from the centre: a size of 2 moves them 1 along each camera
        // axis.
        float h = ps.CurrentSize(pt) * 0.5f;
        Vec3 r = right * h, u = up * h;
        const Vec3 q[4] = {c - r - u, c - r + u, c + r + u, c + r - u};
        PushQuad(v, q, ps.CurrentColor(pt));
    }
    DrawDynamic(ps.material.get(), v);
}

// Builds a ribbon with one quad per pair of neighbouring points, turned to face the camera. With
// fewer than two points nothing is added and DrawDynamic returns at once.
void GLRenderer::Impl::DrawTrail(const Trail& t) {
    const auto& pts = t.Points();
    std::vector<float> v;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const TrailPoint& a = pts[i];
        const TrailPoint& b = pts[i + 1];
        Vec3 along = b.position - a.position;
        Vec3 toCam = cam->position - (a.position + b.position) * 0.5f;
        // Perpendicular to both the segment and the line to the camera, so the ribbon shows its
        // full width.
        Vec3 side = glm::cross(along, toCam);
        float len = glm::length(side);
        // Two equal points, or a segment aimed straight at the camera, give no usable side
        // direction; skipping them avoids dividing by almost zero.
        if (len < 1e-6f) continue;
        side /= len;
        // Width and colour are taken at each end, so the ribbon tapers and fades along its length.
        Vec3 sa = side * (t.WidthAt(a) * 0.5f), sb = side * (t.WidthAt(b) * 0.5f);
        Color ca = t.ColorAt(a), cb = t.ColorAt(b);
        // Across the ribbon the uv runs 0..1 so the glow picture gives soft edges.
        PushVertex(v, a.position - sa, Vec2(0.5f, 0.f), ca);
        PushVertex(v, a.position + sa, Vec2(0.5f, 1.f), ca);
        PushVertex(v, b.position + sb, Vec2(0.5f, 1.f), cb);
        PushVertex(v, a.position - sa, Vec2(0.5f, 0.f), ca);
        PushVertex(v, b.position + sb, Vec2(0.5f, 1.f), cb);
        PushVertex(v, b.position - sb, Vec2(0.5f, 0.f), cb);
    }
    DrawDynamic(t.material.get(), v);
}

// Each billboard has its own material and is drawn separately, in list order.
void GLRenderer::Impl::DrawBillboards(const std::vector<const Billboard*>& list) {
    for (const Billboard* b : list) {
        float a = glm::radians(b->rotation);
        Vec3 right = cam->Right() * std::cos(a) + cam->Up() * std::sin(a);
        // Taken from the turned right axis, so the quad stays square to the view at every
        // rotation.
        Vec3 up = glm::cross(cam->Forward(), right);
        Vec3 r = right * (b->size.x * 0.5f), u = up * (b->size.y * 0.5f);
        const Vec3 q[4] = {b->position - r - u, b->position - r + u, b->position + r + u, b->position + r - u};
        std::vector<float> v;
        PushQuad(v, q, b->color);
        DrawDynamic(b->material.get(), v);
    }
}

void GLRenderer::Impl::DrawFlares(const std::vector<const LensFlare*>& list) {
    if (list.empty()) return;
    // Flares are drawn in screen space: an identity view and no fog.
    const Camera* saved = cam;
    cam = nullptr;
    // Forces Use to stamp the program afresh. With no camera set, the view and fog given below
    // then hold for the whole loop.
    ++stamp;
    GLProgram& p = Use(Shader::ParticlesAdditive);
    Uniform(p.Loc("uViewProj"), Mat4(1.f));
    Uniform(p.Loc("uFogParams"), Vec4(0.f));
    glDisable(GL_DEPTH_TEST);
    float aspect = saved->Aspect();
    for (const LensFlare* f : list) {
        Vec3 vp = saved->WorldToViewportPoint(f->SourceFrom(saved->position));
        // Viewport 0..1 becomes clip space -1..1, so the screen centre at 0.5 maps to 0.
        Vec2 s(vp.x * 2.f - 1.f, vp.y * 2.f - 1.f);
        std::vector<float> v;
        // A glow at the source and a few ghosts along the line through the centre.
        const float along[5] = {0.f, 0.45f, 0.7f, 1.1f, 1.5f};
        const float size[5] = {0.35f, 0.06f, 0.1f, 0.05f, 0.14f};
        const float alpha[5] = {0.9f, 0.35f, 0.25f, 0.4f, 0.2f};
        for (int i = 0; i < 5; ++i) {
            // 0 leaves the glow on the source, 0.5 would be the screen centre, and larger values
            // cross to the far side: 0.7 gives -0.4 x s and 1.5 gives -2 x s.
            Vec2 c = s * (1.f - 2.f * along[i]);
            float hs = size[i] * f->brightness;
            // Clip space spans the same -1..1 both ways, so the width is divided by the aspect to
            // keep the quads square on screen.
            Vec3 r(hs / aspect, 0.f, 0.f), u(0.f, hs, 0.f), cc(c, 0.f);
            const Vec3 q[4] = {cc - r - u, cc - r + u, cc + r + u, cc + r - u};
            Color col = f->color;
            col.a = alpha[i] * std::min(f->brightness, 1.f);
            PushQuad(v, q, col);
        }
        MaterialPtr m = Materials::Additive(f->texture, Color(0.5f, 0.5f, 0.5f, 0.5f), "Flare");
        Uniform(p.Loc("uModel"), Mat4(1.f));
        ApplyMaterial(p, m.get());
        SetBlend(m.get());
        glDisable(GL_CULL_FACE);
        res.DrawDynamic(v);
    }
    glEnable(GL_DEPTH_TEST);
    cam = saved;
    // The particle program still holds the identity view, so the camera's values must be sent
    // again before its next use.
    ++stamp;
}

// The 2D pass: screen pixels, alpha blending, one draw per batch with its scissor.
void GLRenderer::Impl::DrawOverlay() {
    world.overlay.Build();
    const Overlay2D& o = world.overlay;
    // Counted before the early return, so an empty overlay reports its own numbers.
    world.Stats().overlayBatches = static_cast<int>(o.Batches().size());
    world.Stats().overlayTriangles = o.TriangleCount();
    if (o.Batches().empty()) return;
    std::vector<float> v;
    v.reserve(o.Vertices().size() * kVertexFloats);
    for (const OverlayVertex& p : o.Vertices())
        v.insert(v.end(), {p.position.x, p.position.y, 0.f, 0.f, 0.f, -1.f, p.uv.x, p.uv.y, p.color.r, p.color.g,
                           p.color.b, p.color.a});
    ++stamp;
    // Taken straight from the library, without Use, as screen pixels need no camera, light or fog
    // values.
    GLProgram& p = shaders.Get(Shader::UI);
    glUseProgram(p.id);
    GLint sizeLoc = p.Loc("uScreenSize");
    if (sizeLoc >= 0) glUniform2f(sizeLoc, float(world.ScreenWidth()), float(world.ScreenHeight()));
    GLint texLoc = p.Loc("_MainTex");
    if (texLoc >= 0) glUniform1i(texLoc, 0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so coverage builds up correctly: 0.5 drawn over 0.5 gives 0.5 +
    // 0.5 x 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // All batches share one upload; each then draws its own range of vertices, in order, so later
    // batches cover earlier ones.
    res.UploadDynamic(v);
    for (const OverlayBatch& b : o.Batches()) {
        glBindTexture(GL_TEXTURE_2D, b.texture ? res.Texture(*b.texture) : res.White());
        if (b.clip.Enabled()) {
            glEnable(GL_SCISSOR_TEST);
            // GL rejects a negative scissor size, so it becomes 0 and the batch draws nothing.
            glScissor(b.clip.x, b.clip.y, std::max(b.clip.width, 0), std::max(b.clip.height, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        res.DrawUploaded(b.first, b.count);
    }
    // A scissor left on would also crop clears and draws of the next frame.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Fills the background straight after the clear. Depth testing and writes are off, so later
// geometry covers the sky wherever it is drawn.
void GLRenderer::Impl::DrawSky() {
    const Skybox& sky = world.sky;
    const Material* m = sky.material.get();
    GLProgram& p = Use(m ? m->shader : std::string(Shader::Skybox));
    Uniform(p.Loc("_SkyTop"), sky.top);
    Uniform(p.Loc("_SkyHorizon"), sky.horizon);
    Uniform(p.Loc("_SkyBottom"), sky.bottom);
    Uniform(p.Loc("_SunSize"), world.light.enabled ? sky.sunSize : 0.f);
    if (m) ApplyMaterial(p, m);  // the weather's sky material overrides the settings
    GLuint cube = sky.mode == SkyMode::Cubemap ? res.Cubemap(sky.faces) : 0;
    // 0 makes the shader use the gradient, both in gradient mode and when no cube map is
    // available.
    glUniform1i(p.Loc("uUseCube"), cube ? 1 : 0);
    glActiveTexture(GL_TEXTURE15);  // a unit no material property takes
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glUniform1i(p.Loc("uSkyCube"), 15);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(p.Loc("uFullscreen"), 1);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(res.EmptyVao());
    // There is no vertex buffer; the shader works out positions from the vertex number. In the
    // fallback shader, 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), one triangle covering the
    // screen. A core context still needs a vertex array bound.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Draws src over the whole of dst through a material, or the plain blit shader when m is null. A
// null dst means the current camera output. Image effects reach this through the world's blit
// handler.
void GLRenderer::Impl::Blit(const TexturePtr& src, const TexturePtr& dst, const Material* m, int pass) {
    if (dst) {
        const GLResources::TextureGL& t = res.Target(*dst);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, dst->width, dst->height);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
        glViewport(outX, outY, outW, outH);
    }
    GLProgram& p = Use(m ? m->shader : std::string(Shader::Blit));
    ApplyMaterial(p, m);
    // Lets one shader hold several effect steps and pick one by number.
    glUniform1i(p.Loc("uPass"), pass);
    glUniform1i(p.Loc("uFullscreen"), 1);
    if (src) {
        // Bound after ApplyMaterial so that the source replaces any main texture from the globals
        // or the material.
        static const int mainTex = Shader::PropertyToID("_MainTex");
        GLint loc = p.PropertyLoc(mainTex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, res.Texture(*src));
        if (loc >= 0) glUniform1i(loc, 0);
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Opaque materials overwrite the destination; only transparent ones mix with it.
    if (m && m->IsTransparent()) SetBlend(m);
    else glDisable(GL_BLEND);
    glBindVertexArray(res.EmptyVao());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Later draws of this camera go back to its output.
    glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
    glViewport(outX, outY, outW, outH);
}

}  // namespace engine
