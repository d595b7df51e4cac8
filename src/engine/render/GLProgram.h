#pragma once
// GL programs built from data/shaders/<name>.vert/.frag (private to the GL
// renderer: includes GL). A shader that cannot be read, compiled or linked
// is logged once and replaced by a flat magenta program.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

struct GLProgram {
    GLuint id = 0;
    bool fallback = false;
    unsigned stamp = 0;  // the camera pass whose frame uniforms are set
    std::unordered_map<std::string, GLint> named;
    std::unordered_map<int, GLint> properties;
    GLint Loc(const char* name);
    GLint PropertyLoc(int propertyId);
};

class ShaderLibrary {
public:
    void SetDirectory(std::string dir) { dir_ = std::move(dir); }
    const std::string& Directory() const { return dir_; }
    GLProgram& Get(const std::string& name);
    void Release();

    // Builds a program from sources; empty string and a logged reason on failure.
    static GLuint Build(const std::string& name, const std::string& vert, const std::string& frag, std::string* error);

private:
    bool ReadSource(const std::string& file, std::string& out, int depth, std::string* error) const;
    GLProgram& Fallback();

    std::string dir_;
    std::unordered_map<std::string, std::unique_ptr<GLProgram>> programs_;
    std::unique_ptr<GLProgram> fallback_;
};

}  // namespace engine
