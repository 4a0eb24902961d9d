// Named mutexes and events over Windows' own named objects. The handle sits in the int member
// (kernel handles carry 32 significant bits).
#include "platform/objects.h"

#include <utility>

#include "platform/win32/handle_slot.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

using win32::Fail;
using win32::H;
using win32::Slot;

NamedObject::NamedObject(NamedObject&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

NamedObject& NamedObject::operator=(NamedObject&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

NamedObject::~NamedObject() { Close(); }

void NamedObject::Close() {
  if (handle_ >= 0) win32api::CloseAnyHandle(H(handle_));
  handle_ = -1;
}

bool NamedObject::Set() { return handle_ >= 0 ? win32api::EventSet(H(handle_)) : Fail(ERROR_INVALID_HANDLE); }
bool NamedObject::Reset() {
  return handle_ >= 0 ? win32api::EventReset(H(handle_)) : Fail(ERROR_INVALID_HANDLE);
}
bool NamedObject::IsSignalled() const { return handle_ >= 0 && win32api::IsObjectSignalled(H(handle_)); }

bool CreateMutex(const std::string& name, NamedObject& mutex, bool& alreadyExisted) {
  mutex.Close();
  win32api::Handle h = win32api::MutexCreate(win32::Wide(name), alreadyExisted);
  if (!h) return false;
  mutex.handle_ = Slot(h);
  return true;
}

bool CreateEvent(const std::string& name, bool initialState, NamedObject& event,
                 bool& alreadyExisted) {
  event.Close();
  win32api::Handle h = win32api::EventCreate(win32::Wide(name), initialState, alreadyExisted);
  if (!h) return false;
  event.handle_ = Slot(h);
  return true;
}

bool OpenEvent(const std::string& name, NamedObject& event) {
  event.Close();
  win32api::Handle h = win32api::EventOpen(win32::Wide(name));
  if (!h) return false;
  event.handle_ = Slot(h);
  return true;
}

}  // namespace platform
