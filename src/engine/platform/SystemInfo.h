#pragma once
// Facts about this machine, read from the OS (Linux).
#include <string>
#include <string_view>

namespace engine::sysinfo {

// MemTotal of /proc/meminfo text in MB; 0 when absent.
int ParseMemTotalMB(std::string_view meminfo);
int SystemMemoryMB();
// PRETTY_NAME of /etc/os-release and the kernel release.
std::string OperatingSystem();
// DMI vendor and product when readable, else the CPU architecture.
std::string DeviceModel();
std::string FirstIPv4();
// True for an absolute http:// or https:// address without spaces or control characters.
bool IsWebUrl(std::string_view url);
// CPU time this process used so far, all threads, user and system (getrusage), in milliseconds.
double ProcessCpuMs();
// Runs `program url` detached, without a shell; false when it cannot be started.
bool LaunchDetached(const std::string& program, const std::string& argument);

}  // namespace engine::sysinfo
