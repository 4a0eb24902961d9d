// Control devices are the system's drivers: this side is only a client.
#include "platform/device.h"

#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

bool DeviceIoControl(const std::string& deviceName, DWORD controlCode,
                     const std::vector<uint8_t>& input, DWORD outputSize,
                     std::vector<uint8_t>& output) {
  return win32api::DeviceControl(win32::Wide(deviceName), controlCode, input, outputSize, output);
}

bool ServeDevice(const std::string& name, DeviceAnswer, void*, bool, std::string& error,
                 DeviceStop) {
  error = "a device is served by a driver on Windows, not by a program: " + name;
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace platform
