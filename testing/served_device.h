// The product's control device on a machine image, answering every query until destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ServedDevice {
 public:
  // Serves the device on the image of GLAVEN_MACHINE; returns once it answers (or after five
  // seconds, when it could not be set up).
  explicit ServedDevice(const std::string& answer);
  ~ServedDevice();
  ServedDevice(const ServedDevice&) = delete;
  ServedDevice& operator=(const ServedDevice&) = delete;

 private:
  void MarkListening();

  std::vector<uint8_t> answer_;
  std::atomic<bool> stop_{false};
  std::promise<void> listening_;
  std::once_flag listeningOnce_;
  std::thread thread_;
};

}  // namespace testing_support
