#pragma once
// COM on the calling thread for the life of one object: the shell's objects and windows need it.
// A thread that had it already keeps its own initialisation.
#include <windows.h>
#include <objbase.h>

namespace platform::win32 {

class ComScope {
 public:
  ComScope() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(m_result)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT m_result;
};

}  // namespace platform::win32
