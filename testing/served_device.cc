#include "testing/served_device.h"

#include <chrono>

#include "platform/device.h"
#include "platform/text.h"

namespace testing_support {

ServedDevice::ServedDevice(const std::string& answer)
    : answer_(platform::ToUtf16LeBytes(answer, true)) {
  std::future<void> listening = listening_.get_future();
  thread_ = std::thread([this] {
    std::string error;
    platform::ServeDevice(
        "TARVEADM",
        [](platform::DWORD, const std::vector<uint8_t>&, platform::DWORD, void* context) {
          return static_cast<ServedDevice*>(context)->answer_;
        },
        this, false, error,
        // The server asks first as soon as the device answers.
        [](void* context) {
          auto* self = static_cast<ServedDevice*>(context);
          self->MarkListening();
          return self->stop_.load();
        });
    MarkListening();  // a server that could not start keeps nobody waiting
  });
  listening.wait_for(std::chrono::seconds(5));
}

ServedDevice::~ServedDevice() {
  stop_ = true;
  thread_.join();
}

void ServedDevice::MarkListening() {
  std::call_once(listeningOnce_, [this] { listening_.set_value(); });
}

}  // namespace testing_support
