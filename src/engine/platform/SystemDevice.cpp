/*
 * Answers questions about the machine and carries out the few requests that reach the desktop. The
 * constructor reads the system facts once and loads or creates the device id, so the getters
 * return stored values, while the local address is looked up on each call. The storage is used
 * only during construction.
 */
#include "engine/platform/SystemDevice.h"

#include <SDL.h>
#include <random>

#include "engine/base/Log.h"
#include "engine/platform/Storage.h"
#include "engine/platform/SystemInfo.h"

namespace engine {
namespace {
bool IsHexId(const std::string& s) {
    // Capital letters fail the test, matching the lower-case digits LoadOrMakeId writes.
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}
}  // namespace

SystemDevice::SystemDevice(IStorage& storage, bool headless)
    : headless_(headless),
      os_(sysinfo::OperatingSystem()),
      model_(sysinfo::DeviceModel()),
      ramMB_(sysinfo::SystemMemoryMB()) {
    id_ = LoadOrMakeId(storage);
}

std::string SystemDevice::LoadOrMakeId(IStorage& storage) {
    std::string stored;
    if (storage.ReadText(kIdFileName, stored)) {
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
        if (IsHexId(stored)) return stored;
        Log::Warning("Device: the stored device id is malformed; making a new one");
    }
    std::random_device rd;
    std::string id;
    const char* hex = "0123456789abcdef";
    // Each digit takes the low four bits of a fresh random number, so 32 digits carry 128 bits.
    for (int i = 0; i < 32; ++i) id.push_back(hex[rd() & 15u]);
    // The newline added here is stripped again on loading, before the length is checked.
    if (!storage.WriteText(kIdFileName, id + "\n")) {
        Log::Warning("Device: the device id could not be stored; it lasts for this run only");
    }
    return id;
}

std::string SystemDevice::LocalIPv4() const { return sysinfo::FirstIPv4(); }

void SystemDevice::SetKeepAwake(bool on) {
    keepAwake_ = on;
    // The wish is remembered first, because SDL's screen saver calls need the video subsystem
    // running.
    if (headless_ || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

bool SystemDevice::OpenURL(std::string_view url) {
    std::string u(url);
    if (!sysinfo::IsWebUrl(u)) {
        Log::Error("Device: refused to open \"" + u + "\": only http and https addresses are opened");
        return false;
    }
    // Recorded before any attempt to open, so it also holds addresses that were only logged or
    // failed to open.
    lastUrl_ = u;
    if (headless_) {
        Log::Info("Device: headless, not opening " + u);
        return true;
    }
    // SDL hands the address to the desktop's own opener; xdg-open when SDL cannot.
    if (SDL_OpenURL(u.c_str()) == 0) return true;
    Log::Warning(std::string("Device: SDL could not open the link: ") + SDL_GetError());
    if (!sysinfo::LaunchDetached("xdg-open", u)) {
        Log::Error("Device: cannot start xdg-open for " + u);
        return false;
    }
    return true;
}

}  // namespace engine
