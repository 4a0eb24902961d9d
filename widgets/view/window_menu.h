#pragma once
// The window's own menu. The desktop has no system menu that a program can extend, so the
// window offers one as a pop-up where a user looks for it: Alt+Space, a right click anywhere in
// the window, and the keyboard's context-menu keys (Shift+F10, Menu). It holds Close and the
// items the window adds; a chosen item reaches the window as a menu command with its id.
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>

class wxTopLevelWindow;
class wxMenu;

class CWindowMenu : public wxEvtHandler {
 public:
  // The Close item; not the stock close id, whose shortcut the menu would show but not act on.
  static constexpr int IDM_CLOSE = wxID_HIGHEST + 1;

  explicit CWindowMenu(wxTopLevelWindow* window);
  CWindowMenu(const CWindowMenu&) = delete;
  CWindowMenu& operator=(const CWindowMenu&) = delete;

  void AppendSeparator() { m_items.emplace_back(wxID_SEPARATOR, std::string()); }
  void Append(int id, const std::string& text) { m_items.emplace_back(id, text); }

  // The menu as it is shown (the caller owns it); for tests and for the pop-up itself.
  wxMenu* CreateMenu() const;
  // Pops the menu up at a point of the window's client area (keyboard: its top left corner).
  void Show(const wxPoint& clientPoint);

 private:
  void OnCharHook(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnClose(wxCommandEvent& event);

  wxTopLevelWindow* m_pWindow;
  std::vector<std::pair<int, std::string>> m_items;
};
