#pragma once
// The desktop's device services. Headless, nothing leaves the process: keep-awake
// is only remembered and URLs are checked and logged, not opened.
#include "engine/platform/Device.h"

namespace engine {

class IStorage;

class SystemDevice final : public IDevice {
public:
    // The storage keeps the device id; it must outlive the device.
    SystemDevice(IStorage& storage, bool headless);

    std::string OperatingSystem() const override { return os_; }
    std::string DeviceModel() const override { return model_; }
    std::string DeviceUniqueIdentifier() const override { return id_; }
    int SystemMemoryMB() const override { return ramMB_; }
    int GraphicsMemoryMB() const override { return vramMB_; }
    std::string LocalIPv4() const override;

    void SetKeepAwake(bool on) override;
    bool KeepAwake() const override { return keepAwake_; }
    bool OpenURL(std::string_view url) override;
    void RequestQuit() override { quit_ = true; }
    bool QuitRequested() const override { return quit_; }

    // The renderer may know better than the fallback (1024 MB).
    void SetGraphicsMemoryMB(int mb) { vramMB_ = mb > 0 ? mb : vramMB_; }
    // The last address OpenURL accepted (headless runs check it).
    const std::string& LastOpenedURL() const { return lastUrl_; }

    static constexpr const char* kIdFileName = "device_id";

private:
    std::string LoadOrMakeId(IStorage& storage);

    bool headless_;
    std::string os_, model_, id_, lastUrl_;
    int ramMB_ = 0, vramMB_ = 1024;
    bool keepAwake_ = false, quit_ = false;
};

}  // namespace engine
