#pragma once
// Turns SDL events into calls of the input's injection API: keys by name,
// the left mouse button as finger 0, touch fingers as ids 1, 2, ...,
// game controllers as "pad:" keys and axes, the accelerometer in g.
#include <cstdint>
#include <map>

union SDL_Event;

namespace engine {

class IInput;

class SdlInputBridge {
public:
    explicit SdlInputBridge(IInput& input);
    ~SdlInputBridge();
    SdlInputBridge(const SdlInputBridge&) = delete;
    SdlInputBridge& operator=(const SdlInputBridge&) = delete;

    // Window size in screen units and drawable size in pixels, for coordinates.
    void SetSizes(int windowW, int windowH, int pixelW, int pixelH);
    void Handle(const SDL_Event& event);

private:
    void OpenControllers();
    void OpenAccelerometer();
    int FingerFor(std::int64_t sdlFinger, bool create);

    IInput& input_;
    std::map<std::int32_t, void*> controllers_;  // instance id -> SDL_GameController*
    std::map<std::int64_t, int> fingers_;
    std::map<int, bool> triggerDown_;
    void* accel_ = nullptr;  // SDL_Sensor*
    std::int32_t accelId_ = -1;
    int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
};

}  // namespace engine
