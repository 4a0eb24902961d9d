/*
 * Drives wx from test code by dispatching waiting events in short rounds, and copies windows off
 * the screen. WaitUntil and Pump share the same round, and SaveWindowShot stores what ScreenImage
 * returns.
 */
#include "testing/view/gui_test_support.h"

#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace testing_support {

namespace {

void RunPendingOnce() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop) {
    while (loop->Pending()) loop->Dispatch();
  }
  if (wxTheApp) wxTheApp->ProcessPendingEvents();
  wxYield();
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  wxStopWatch watch;
  while (!done()) {
    // The condition is checked once more after the deadline, so a change made in the last round
    // still counts.
    if (watch.Time() > timeoutMs) return done();
    RunPendingOnce();
    wxMilliSleep(10);
  }
  return true;
}

void Pump(int ms) {
  wxStopWatch watch;
  while (watch.Time() < ms) {
    RunPendingOnce();
    wxMilliSleep(10);
  }
}

wxImage ScreenImage(wxWindow* window) {
  // Repaints invalid areas at once, before the pixels are copied.
  window->Update();
  const wxRect rect = window->GetScreenRect();
  wxScreenDC screen;
  wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
  // The bitmap is released from the memory DC before it is converted.
  memory.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

bool SaveWindowShot(wxWindow* window, const std::string& path) {
  return ScreenImage(window).SaveFile(path, wxBITMAP_TYPE_PNG);
}

}  // namespace testing_support
