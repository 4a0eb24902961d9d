#pragma once
// The base of the wizard's page windows. A page window only draws its controls and forwards
// their clicks to its page's rules (installer/wizard_pages.h); the frame shows and hides it.
#include <wx/panel.h>

class CSetupPage : public wxPanel {
 public:
  CSetupPage() = default;

  // Creates the page window as a child of the frame's window; then OnInitDialog runs.
  bool CreatePage(wxWindow* parent);

  // A disabled page disables every control on it too.
  bool Enable(bool enable = true) override;

 protected:
  // Builds the page's controls, once.
  virtual bool OnInitDialog() { return true; }
};
