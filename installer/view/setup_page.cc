#include "installer/view/setup_page.h"

#include "installer/view/static_header.h"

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

void CSetupPage::SetHeaderTexts(const std::string& title, const std::string& subtitle) {
  CStaticHeader* header = m_frame.GetHeader();
  if (!header) return;
  header->SetTitle(title);
  header->SetSubtitle(subtitle);
}
