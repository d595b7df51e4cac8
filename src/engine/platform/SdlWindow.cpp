/*
 * Opens an SDL window with an OpenGL context and runs its life from creation to teardown. Create
 * starts the SDL subsystems, backs out when a required step fails, and hands the finished window
 * and context to the constructor. After that PollEvents drains the SDL queue, refreshes the sizes
 * through UpdateSize and passes the events on to the bridge, which feeds the input. Sizes are read
 * back from SDL after a change, so the stored values follow what the desktop granted and not what
 * was asked for.
 */
#include "engine/platform/SdlWindow.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlInputBridge.h"

namespace engine {
namespace {
SDL_Window* Win(void* p) { return static_cast<SDL_Window*>(p); }
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(IInput& input, const Options& options) {
    // Mouse clicks must not also arrive as touches; touches do arrive as mouse
    // events, which the bridge skips by their mouse id.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Window: SDL video cannot start: ") + SDL_GetError());
        return nullptr;
    }
    // Controllers and sensors are optional: a failure is logged and the window still opens without
    // them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Window: no game controller support: ") + SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0)
        Log::Warning(std::string("Window: no sensor support: ") + SDL_GetError());

    // SDL uses these attributes while creating the window and the context, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The desktop variant covers the screen at its current resolution instead of switching the
    // display mode.
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(),
                                          options.x >= 0 ? options.x : int(SDL_WINDOWPOS_CENTERED),
                                          options.y >= 0 ? options.y : int(SDL_WINDOWPOS_CENTERED),
                                          options.width > 0 ? options.width : 1280,
                                          options.height > 0 ? options.height : 720, flags);
    if (!window) {
        Log::Error(std::string("Window: cannot create the window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // A context that exists but cannot be made current counts as a failure too, so it is deleted
    // before its window.
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        Log::Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
        return nullptr;
    }
    if (SDL_GL_SetSwapInterval(0) != 0) Log::Info("Window: the driver keeps its own vsync setting");
    return std::unique_ptr<SdlWindow>(new SdlWindow(input, window, context));
}

SdlWindow::SdlWindow(IInput& input, void* window, void* context)
    : input_(input), window_(window), context_(context), bridge_(std::make_unique<SdlInputBridge>(input)) {
    // UpdateSize calls into bridge_, which the initialiser list has already built by now.
    UpdateSize();
    Log::Info("Window: " + std::to_string(pixelW_) + "x" + std::to_string(pixelH_) + " pixels");
}

SdlWindow::~SdlWindow() {
    // The bridge keeps SDL controller and sensor handles, so it goes before their subsystems are
    // shut down; the context likewise goes before its window.
    bridge_.reset();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(Win(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

void SdlWindow::UpdateSize() {
    SDL_GetWindowSize(Win(window_), &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(Win(window_), &pixelW_, &pixelH_);
    bridge_->SetSizes(windowW_, windowH_, pixelW_, pixelH_);
}

bool SdlWindow::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The flag is never cleared, so once a quit event was seen every later call returns false
        // as well.
        if (e.type == SDL_QUIT) quit_ = true;
        // The new sizes reach the bridge before the event itself, so coordinates of the events
        // that follow are converted with current values.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
        bridge_->Handle(e);
    }
    // SDL is told only when the wanted state differs from the last one applied.
    if (input_.IsCursorVisible() != cursorVisible_) {
        cursorVisible_ = input_.IsCursorVisible();
        SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
    }
    return !quit_;
}

void SdlWindow::Present() { SDL_GL_SwapWindow(Win(window_)); }

void SdlWindow::SetFullscreen(bool on) {
    if (IsFullscreen() == on) return;
    if (SDL_SetWindowFullscreen(Win(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("Window: the window mode did not change: ") + SDL_GetError());
    UpdateSize();
}

// SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so testing this one bit
// recognises both modes.
bool SdlWindow::IsFullscreen() const { return (SDL_GetWindowFlags(Win(window_)) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlWindow::SetWindowSize(int width, int height) {
    // One side that is too small rejects the whole request: 300x600 changes nothing.
    if (width < 320 || height < 240) return;
    SDL_SetWindowSize(Win(window_), width, height);
    UpdateSize();
}

void SdlWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(Win(window_), title.c_str()); }

}  // namespace engine
