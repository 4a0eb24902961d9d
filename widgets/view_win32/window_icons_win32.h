#pragma once
// A program's icon resource as the big and the small icon of a window, owned by this object:
// destroyed when it goes, or by Release once the window that shows them is gone.
#include <windows.h>

class CWindowIcons {
 public:
  CWindowIcons() = default;
  ~CWindowIcons() { Release(); }
  CWindowIcons(const CWindowIcons&) = delete;
  CWindowIcons& operator=(const CWindowIcons&) = delete;

  // Loads icon iconNumber of the running program at the system's two icon sizes and sets them
  // on window; icons of an earlier call are destroyed first. A size the program lacks is left
  // to the system's default.
  void SetOn(HWND window, int iconNumber);
  void Release();

  HICON Big() const { return m_hBig; }
  HICON Small() const { return m_hSmall; }

 private:
  HICON m_hBig = nullptr;
  HICON m_hSmall = nullptr;
};
