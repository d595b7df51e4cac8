#pragma once
// Device facts and actions: device info, keep-awake, URL, quit. (Screen size,
// safe area and orientation are the window's.)
#include <string>
#include <string_view>

namespace engine {

class IDevice {
public:
    virtual ~IDevice() = default;
    // "Debian GNU/Linux 12 (bookworm) 6.1.0-13-amd64"
    virtual std::string OperatingSystem() const = 0;
    virtual std::string DeviceModel() const = 0;
    // A random id made on first run and kept in the data folder ("device_id").
    virtual std::string DeviceUniqueIdentifier() const = 0;
    virtual int SystemMemoryMB() const = 0;
    virtual int GraphicsMemoryMB() const = 0;
    // The first non-loopback IPv4 address, else "127.0.0.1".
    virtual std::string LocalIPv4() const = 0;

    virtual void SetKeepAwake(bool on) = 0;
    virtual bool KeepAwake() const = 0;
    // Opens an http(s) address in the desktop's browser; anything else is refused.
    virtual bool OpenURL(std::string_view url) = 0;
    // The app loop ends the run at the end of the frame in which this was asked.
    virtual void RequestQuit() = 0;
    virtual bool QuitRequested() const = 0;
};

}  // namespace engine
