#pragma once
// Named mutexes and events with the lifetime of Windows' named objects: a name exists exactly
// as long as some process holds it, so a crashed holder leaves nothing stale behind.
#include <string>

#include "platform/errors.h"

namespace platform {

class NamedObject {
 public:
  NamedObject() = default;
  NamedObject(const NamedObject&) = delete;
  NamedObject& operator=(const NamedObject&) = delete;
  NamedObject(NamedObject&& other) noexcept;
  NamedObject& operator=(NamedObject&& other) noexcept;
  ~NamedObject();  // CloseHandle

  bool IsOpen() const { return handle_ >= 0; }
  void Close();

  // Events (manual reset here).
  bool Set();
  bool Reset();
  // WaitForSingleObject with a zero time-out: true when signalled.
  bool IsSignalled() const;

 private:
  friend bool CreateMutex(const std::string&, NamedObject&, bool&);
  friend bool CreateEvent(const std::string&, bool, NamedObject&, bool&);
  friend bool OpenEvent(const std::string&, NamedObject&);
  // A descriptor of the name's file over the machine image, a HANDLE's slot on Windows; -1
  // when closed.
  int handle_ = -1;
};

// CreateMutex: holds the name; alreadyExisted tells whether some process held it already
// (GetLastError() == ERROR_ALREADY_EXISTS on Windows). The ownership is not kept.
bool CreateMutex(const std::string& name, NamedObject& mutex, bool& alreadyExisted);
// CreateEvent (manual reset): a new event starts with initialState; an existing one keeps its state.
bool CreateEvent(const std::string& name, bool initialState, NamedObject& event,
                 bool& alreadyExisted);
// OpenEvent: fails with ERROR_FILE_NOT_FOUND when nobody holds the name.
bool OpenEvent(const std::string& name, NamedObject& event);

}  // namespace platform
