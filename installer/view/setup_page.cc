/*
 * Creates page windows hidden before their controls are built, and passes enabling and disabling
 * on to each direct child.
 */
#include "installer/view/setup_page.h"

bool CSetupPage::CreatePage(wxWindow* parent) {
  if (!Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)) return false;
  Hide();
  return OnInitDialog();
}

bool CSetupPage::Enable(bool enable) {
  const bool changed = wxPanel::Enable(enable);
  for (wxWindow* child : GetChildren()) child->Enable(enable);
  return changed;
}
