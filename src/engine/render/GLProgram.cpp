/*
 * Turns shader sources on disk into linked GL programs and hands them out by name. The first
 * request for a name reads both stages with their includes, compiles and links them, and caches
 * the result; later requests are a map lookup. A failure is cached as a null entry, so a broken
 * shader is neither rebuilt nor logged again until Release, and callers get the shared magenta
 * program instead. Building and releasing need a current GL context.
 */
#include "engine/render/GLProgram.h"

#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {
// Flat magenta; fullscreen passes (no vertex buffers) get a screen triangle.
const char* kFallbackVert = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform int uFullscreen;
void main() {
    if (uFullscreen == 1) {
        vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
        gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
    } else {
        gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
    }
})";
const char* kFallbackFrag = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); })";

// Returns 0 on failure with the shader object already deleted, so the caller owns only a non-zero
// result.
GLuint Compile(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

// A name the program lacks is cached as -1 too, so an optional uniform costs one driver query per
// program.
GLint GLProgram::Loc(const char* name) {
    auto it = named.find(name);
    if (it != named.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    named.emplace(name, l);
    return l;
}

GLint GLProgram::PropertyLoc(int propertyId) {
    auto it = properties.find(propertyId);
    if (it != properties.end()) return it->second;
    GLint l = glGetUniformLocation(id, Shader::PropertyName(propertyId).c_str());
    properties.emplace(propertyId, l);
    return l;
}

GLuint ShaderLibrary::Build(const std::string& name, const std::string& vert, const std::string& frag,
                            std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vert, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, frag, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL keeps an attached shader alive until its program is deleted, so from here the program is
    // the only owner.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = "link " + name + ": " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Appends to out, so an included file's text lands where it is named. The depth limit stops a file
// that includes itself; after a failure out may hold partial text.
bool ShaderLibrary::ReadSource(const std::string& file, std::string& out, int depth, std::string* error) const {
    if (depth > 4) {
        if (error) *error = "includes nested too deep in " + file;
        return false;
    }
    std::ifstream in(dir_ + "/" + file);
    if (!in) {
        if (error) *error = "cannot read " + dir_ + "/" + file;
        return false;
    }
    // A tiny #include "file" so the fog and fullscreen code is written once.
    std::string line;
    while (std::getline(in, line)) {
        auto pos = line.find("#include \"");
        if (pos != std::string::npos) {
            // The searched text is 10 characters long: for #include "fog" at column 0 the name
            // starts at 10, the closing quote is at 13 and the length is 3.
            auto end = line.find('"', pos + 10);
            if (end == std::string::npos || !ReadSource(line.substr(pos + 10, end - pos - 10), out, depth + 1, error))
                return false;
            continue;
        }
        out += line;
        out += '\n';
    }
    return true;
}

GLProgram& ShaderLibrary::Fallback() {
    // Built on first need. If even this program fails, its id stays 0 and later calls do not retry
    // until Release.
    if (!fallback_) {
        fallback_ = std::make_unique<GLProgram>();
        std::string error;
        fallback_->id = Build("fallback", kFallbackVert, kFallbackFrag, &error);
        fallback_->fallback = true;
        if (!fallback_->id) Log::Error("The magenta fallback shader failed: " + error);
    }
    return *fallback_;
}

GLProgram& ShaderLibrary::Get(const std::string& name) {
    auto it = programs_.find(name);
    if (it != programs_.end()) return it->second ? *it->second : Fallback();
    std::string vert, frag, error;
    GLuint id = 0;
    if (ReadSource(name + ".vert", vert, 0, &error) && ReadSource(name + ".frag", frag, 0, &error))
        id = Build(name, vert, frag, &error);
    if (!id) {
        Log::Error("Shader '" + name + "' unusable (" + error + "); drawing it magenta");
        programs_.emplace(name, nullptr);
        return Fallback();
    }
    auto prog = std::make_unique<GLProgram>();
    prog->id = id;
    // The program lives on the heap, so this reference survives the move and later rehashes of the
    // map, up to Release.
    GLProgram& ref = *prog;
    programs_.emplace(name, std::move(prog));
    return ref;
}

void ShaderLibrary::Release() {
    for (auto& [name, p] : programs_)
        if (p && p->id) glDeleteProgram(p->id);
    programs_.clear();
    if (fallback_ && fallback_->id) glDeleteProgram(fallback_->id);
    fallback_.reset();
}

}  // namespace engine
