/*
 * Runs platform::ServeDevice on its own thread and lets a test watch the exchange from another.
 * Answer records the request, wakes WaitUntilAsked and, when holding, sleeps until Release; then
 * it returns the bytes given at construction. The flags and the recorded request are guarded by
 * one mutex, and one condition variable serves both directions. The destructor ends the serving
 * and joins the thread.
 */
#pragma once
// Test fixture: the product's control device, served once from a thread of the test process
// with a fixed answer, optionally held back until the test lets it go.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/text.h"

namespace testing_support {

class ServedProductDevice {
 public:
  // answerBytes as the device sends them; see Utf16Answer for a text answer.
  ServedProductDevice(const std::string& machineRoot, std::vector<uint8_t> answerBytes,
                      bool holdUntilReleased = false)
      : answer_(std::move(answerBytes)), hold_(holdUntilReleased) {
    // The callbacks are static functions, so this object goes along as their context; it has to
    // outlive the thread, which the join in the destructor ensures.
    thread_ = std::thread([this] {
      std::string error;
      platform::ServeDevice("TARVEADM", &ServedProductDevice::Answer, this, true, error,
                            &ServedProductDevice::Stopping);
    });
    // The device is there once its socket is.
    const auto socket = std::filesystem::path(machineRoot) / "devices";
    // Gives up after 500 × 10 ms, 5 seconds, without reporting it.
    for (int i = 0; i < 500 && !HasEntries(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  ~ServedProductDevice() {
    {
      // The lock ends with this block because Release takes the same mutex, which is not
      // recursive. Release then frees an answer still being held, so that the join need not sit
      // out its time limit.
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    Release();
    thread_.join();
  }

  static std::vector<uint8_t> Utf16Answer(const std::string& text) {
    return platform::ToUtf16LeBytes(text, true);
  }

  // Waits until the request has arrived (and is being held, when holding).
  bool WaitUntilAsked(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // asked_ is never reset, so a request that came before this call counts and the wait returns
    // at once.
    return changed_.wait_for(lock, limit, [this] { return asked_; });
  }
  bool Asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stays set: after one release, later requests are answered without being held.
    released_ = true;
    changed_.notify_all();
  }
  // Zero until a request has arrived, so wait for one first; the same goes for the size, and the
  // input is empty until then.
  platform::DWORD LastCode() {
    std::lock_guard<std::mutex> lock(mutex_);
    return code_;
  }
  std::vector<uint8_t> LastInput() {
    std::lock_guard<std::mutex> lock(mutex_);
    return input_;
  }
  platform::DWORD LastOutputSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputSize_;
  }

 private:
  using DWORD = platform::DWORD;

  static bool HasEntries(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::exists(folder, ec) &&
           !std::filesystem::is_empty(folder, ec);
  }

  static bool Stopping(void* context) {
    auto* self = static_cast<ServedProductDevice*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    return self->stopping_;
  }

  static std::vector<uint8_t> Answer(DWORD code, const std::vector<uint8_t>& input,
                                     DWORD outputSize, void* context) {
    auto* self = static_cast<ServedProductDevice*>(context);
    std::unique_lock<std::mutex> lock(self->mutex_);
    self->asked_ = true;
    self->code_ = code;
    self->input_ = input;
    self->outputSize_ = outputSize;
    self->changed_.notify_all();
    // Waiting gives up the mutex, so the test can read the recorded request and call Release
    // meanwhile. After 30 seconds the answer goes out even without a release.
    if (self->hold_)
      self->changed_.wait_for(lock, std::chrono::seconds(30), [self] { return self->released_; });
    return self->answer_;
  }

  std::vector<uint8_t> answer_;
  bool hold_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;
  bool released_ = false;
  bool stopping_ = false;
  DWORD code_ = 0;
  std::vector<uint8_t> input_;
  DWORD outputSize_ = 0;
  std::thread thread_;
};

}  // namespace testing_support
