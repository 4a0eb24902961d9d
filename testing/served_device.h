// The product's control device on a machine image, answering every query until destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ServedDevice {
 public:
  // Returns once the device shows in the image's devices folder (or after five seconds).
  ServedDevice(const std::string& machineRoot, const std::string& answer);
  ~ServedDevice();
  ServedDevice(const ServedDevice&) = delete;
  ServedDevice& operator=(const ServedDevice&) = delete;

 private:
  std::vector<uint8_t> answer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testing_support
