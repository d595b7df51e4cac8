#pragma once
// Device facts and actions: screen, safe area, device info, keep-awake, URL, quit.
namespace engine {

class IDevice {
public:
    virtual ~IDevice() = default;
};

}  // namespace engine
