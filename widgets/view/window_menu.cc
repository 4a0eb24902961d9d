/*
 * Ties a pop-up menu to a top-level window by binding handlers to the window's events. The key and
 * context-menu handlers both end in Show, which builds a fresh menu from m_items each time, so an
 * item added later appears at the next opening. Close comes back to OnClose; other ids are left to
 * the window's own handlers.
 */
#include "widgets/view/window_menu.h"

#include <memory>

#include <wx/menu.h>
#include <wx/toplevel.h>

CWindowMenu::CWindowMenu(wxTopLevelWindow* window) : m_pWindow(window) {
  m_pWindow->Bind(wxEVT_CHAR_HOOK, &CWindowMenu::OnCharHook, this);
  // Right clicks and the context-menu keys on any control of the window come up to it.
  m_pWindow->Bind(wxEVT_CONTEXT_MENU, &CWindowMenu::OnContextMenu, this);
  m_pWindow->Bind(wxEVT_MENU, &CWindowMenu::OnClose, this, IDM_CLOSE);
}

wxMenu* CWindowMenu::CreateMenu() const {
  auto* menu = new wxMenu;
  menu->Append(IDM_CLOSE, "&Close");
  for (const auto& [id, text] : m_items) {
    if (id == wxID_SEPARATOR)
      menu->AppendSeparator();
    else
      menu->Append(id, wxString::FromUTF8(text));
  }
  return menu;
}

void CWindowMenu::Show(const wxPoint& clientPoint) {
  // PopupMenu returns only when the menu has been dismissed, so the menu can be deleted right
  // after it.
  std::unique_ptr<wxMenu> menu(CreateMenu());
  m_pWindow->PopupMenu(menu.get(), clientPoint);
}

void CWindowMenu::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_SPACE && event.GetModifiers() == wxMOD_ALT) {
    Show(wxPoint(0, 0));
    return;
  }
  // Without Skip no other key would reach the window's controls.
  event.Skip();
}

void CWindowMenu::OnContextMenu(wxContextMenuEvent& event) {
  const wxPoint screen = event.GetPosition();
  // From the keyboard the event has no position.
  Show(screen == wxDefaultPosition ? wxPoint(0, 0) : m_pWindow->ScreenToClient(screen));
}

// Close sends a close event, so the window can still refuse, as with its title-bar button.
void CWindowMenu::OnClose(wxCommandEvent&) { m_pWindow->Close(); }
