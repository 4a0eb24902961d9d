#include "widgets/view_win32/window_icons_win32.h"

namespace {

HICON LoadIconSized(int iconNumber, int metricX, int metricY) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconNumber),
                                       IMAGE_ICON, GetSystemMetrics(metricX),
                                       GetSystemMetrics(metricY), 0));
}

}  // namespace

void CWindowIcons::SetOn(HWND window, int iconNumber) {
  Release();
  m_hBig = LoadIconSized(iconNumber, SM_CXICON, SM_CYICON);
  m_hSmall = LoadIconSized(iconNumber, SM_CXSMICON, SM_CYSMICON);
  if (m_hBig) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hBig));
  if (m_hSmall) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmall));
}

void CWindowIcons::Release() {
  if (m_hBig) DestroyIcon(m_hBig);
  if (m_hSmall) DestroyIcon(m_hSmall);
  m_hBig = m_hSmall = nullptr;
}
