#include "testing/served_device.h"

#include <chrono>
#include <filesystem>

#include "platform/device.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace testing_support {

ServedDevice::ServedDevice(const std::string& machineRoot, const std::string& answer)
    : answer_(platform::ToUtf16LeBytes(answer, true)) {
  thread_ = std::thread([this] {
    std::string error;
    platform::ServeDevice(
        "TARVEADM",
        [](platform::DWORD, const std::vector<uint8_t>&, platform::DWORD, void* context) {
          return static_cast<ServedDevice*>(context)->answer_;
        },
        this, false, error,
        [](void* context) { return static_cast<ServedDevice*>(context)->stop_.load(); });
  });
  const fs::path devices = fs::path(machineRoot) / "devices";
  std::error_code ec;
  for (int i = 0; i < 500 && (!fs::exists(devices, ec) || fs::is_empty(devices, ec)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

ServedDevice::~ServedDevice() {
  stop_ = true;
  thread_.join();
}

}  // namespace testing_support
