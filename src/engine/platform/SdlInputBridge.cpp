/*
 * Translates SDL events into calls on the engine's input interface. Handle is the entry point: it
 * turns window coordinates and normalized finger positions into pixels with y up, names keys and
 * pad controls in lower case, and gives fingers small ids. Its scaling relies on the sizes last
 * passed to SetSizes, so those must follow every window resize. Controllers and the accelerometer
 * are opened on construction and closed by the destructor, and pads can also come and go through
 * events.
 */
#include "engine/platform/SdlInputBridge.h"

#include <SDL.h>
#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Input.h"

namespace engine {
namespace {
// Null becomes an empty string, as SDL's name lookups may return null. The cast matters because
// tolower is undefined for negative char values.
std::string Lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

SdlInputBridge::SdlInputBridge(IInput& input) : input_(input) {
    OpenControllers();
    OpenAccelerometer();
}

SdlInputBridge::~SdlInputBridge() {
    for (auto& [id, pad] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (accel_) SDL_SensorClose(static_cast<SDL_Sensor*>(accel_));
}

// The floor of 1 keeps Handle from dividing by zero when a window reports no size.
void SdlInputBridge::SetSizes(int windowW, int windowH, int pixelW, int pixelH) {
    windowW_ = std::max(windowW, 1);
    windowH_ = std::max(windowH, 1);
    pixelW_ = std::max(pixelW, 1);
    pixelH_ = std::max(pixelH, 1);
}

void SdlInputBridge::OpenControllers() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            // The instance id stays with a pad while it is connected, whereas the index `i` shifts
            // as devices come and go, so the map is keyed by the id.
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (controllers_.count(id)) {
                // SDL counts opens of the same pad, so this close only balances the extra open
                // above.
                SDL_GameControllerClose(pad);  // opened already (the added event repeats the scan)
                continue;
            }
            controllers_[id] = pad;
            Log::Info(std::string("Input: controller ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
        }
    }
}

// Takes the first accelerometer that opens and ignores the rest.
void SdlInputBridge::OpenAccelerometer() {
    if (!SDL_WasInit(SDL_INIT_SENSOR)) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        if (SDL_Sensor* s = SDL_SensorOpen(i)) {
            accel_ = s;
            accelId_ = SDL_SensorGetInstanceID(s);
            Log::Info("Input: accelerometer found");
            return;
        }
    }
}

// Returns -1 for an unknown finger unless `create` is set. With fingers 1, 2 and 3 down, lifting 1
// makes the next touch 1 again.
int SdlInputBridge::FingerFor(std::int64_t sdlFinger, bool create) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The smallest free id from 1 up (0 is the mouse), as a phone numbers its fingers.
    int id = 1;
    // The ids may be visited in any order, so the search repeats until a full pass meets no clash.
    // With 2 then 1 in use, the first pass raises id to 2, the second to 3, and the third confirms
    // it.
    for (bool taken = true; taken; ) {
        taken = false;
        for (auto& [k, v] : fingers_) {
            if (v == id) {
                taken = true;
                ++id;
            }
        }
    }
    fingers_[sdlFinger] = id;
    return id;
}

void SdlInputBridge::Handle(const SDL_Event& e) {
    // Mouse events come in window units, which differ from pixels on high-density screens. With a
    // 1280x720 window over 2560x1440 pixels, the mouse at (100, 50) becomes (200, 1340).
    float sx = float(pixelW_) / float(windowW_), sy = float(pixelH_) / float(windowH_);
    auto mousePixels = [&](int x, int y) { return Vec2(float(x) * sx, float(pixelH_) - float(y) * sy); };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            std::string name = Lower(SDL_GetKeyName(e.key.keysym.sym));
            // A key of a non-Latin layout (Persian, Russian, ...) goes by its
            // physical position, so WASD and the other bindings still work.
            bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 0x80; });
            if (name.empty() || !ascii) name = Lower(SDL_GetScancodeName(e.key.keysym.scancode));
            // A key without a name in either lookup is dropped.
            if (name.empty()) break;
            // An auto-repeat is no new press, but text editing counts it. X11 also
            // reports a second tap that follows a release within a millisecond
            // (scripted or very fast typing) as a repeat of the first.
            if (e.key.repeat) input_.InjectKeyRepeat(name);
            else input_.InjectKey(name, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            input_.InjectText(e.text.text);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches come as finger events
            Vec2 p = mousePixels(e.motion.x, e.motion.y);
            input_.InjectMousePosition(p);
            // Dragging with the left button held acts as finger 0; without it, only the pointer
            // moves.
            if (e.motion.state & SDL_BUTTON_LMASK) input_.InjectTouch(0, TouchPhase::Moved, p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vec2 p = mousePixels(e.button.x, e.button.y);
            input_.InjectMousePosition(p);
            // Indexed by SDL's button number, which starts at 1, so button 3 is "mouse right" and
            // slot 0 is filler.
            const char* names[] = {"", "mouse left", "mouse middle", "mouse right", "mouse x1", "mouse x2"};
            if (e.button.button >= 1 && e.button.button <= 5) input_.InjectKey(names[e.button.button], down);
            if (e.button.button == SDL_BUTTON_LEFT) {
                input_.InjectTouch(0, down ? TouchPhase::Began : TouchPhase::Ended, p);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            const float y = float(e.wheel.y);
            // Undoes the reversal of natural scrolling, so the same physical turn keeps its sign
            // under either setting.
            input_.InjectWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions run from 0 to 1 with y down, so they scale by the pixel size
            // directly: (0.25, 0.25) on 2560x1440 gives (640, 1080).
            Vec2 p(e.tfinger.x * float(pixelW_), (1.f - e.tfinger.y) * float(pixelH_));
            // Only a press creates an id; a move or lift of a finger whose press was not seen is
            // dropped.
            int id = FingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            input_.InjectTouch(id, phase, p);
            // Frees the id for the next touch, once the end has been reported under it.
            if (phase == TouchPhase::Ended) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenControllers();
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // For a removal, `which` is the instance id, the same value the map uses as its key.
            auto it = controllers_.find(e.cdevice.which);
            if (it != controllers_.end()) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers_.erase(it);
                // A stick left pushed must not keep steering.
                for (const char* axis : {"pad:leftx", "pad:lefty", "pad:rightx", "pad:righty"})
                    input_.InjectControllerAxis(axis, 0);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
            if (name) input_.InjectKey(std::string("pad:") + Lower(name), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis));
            if (!name) break;
            std::string key = std::string("pad:") + Lower(name);
            // The raw range reaches -32768, which would give slightly less than -1 without the
            // clamp.
            float v = std::clamp(float(e.caxis.value) / 32767.f, -1.f, 1.f);
            input_.InjectControllerAxis(key, v);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                // Triggers also act as keys, with some hysteresis against chatter.
                bool& down = triggerDown_[e.caxis.axis];
                // Pressing needs more than 0.5 and releasing needs 0.3 or less, so a trigger
                // resting at 0.4 keeps its current state.
                bool now = down ? v > 0.3f : v > 0.5f;
                if (now != down) input_.InjectKey(key, now);
                // `down` is a reference, so this stores the state for the next event of that
                // trigger.
                down = now;
            }
            break;
        }
        case SDL_SENSORUPDATE: {
            if (e.sensor.which != accelId_) break;
            // SDL reports m/s² with gravity pointing away from the ground; the game wants g, towards it.
            const float g = SDL_STANDARD_GRAVITY;
            // A device at rest that reads 9.80665 on its second value yields a y of -1.
            input_.InjectAcceleration(Vec3(-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g));
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
