/*
 * Builds the summary page once with an empty operations text, then sets the header and fills that
 * text whenever the page is activated. Activation writes through the pointer that OnInitDialog
 * stores, so the controls must have been built by then.
 */
#include "installer/view/summary_page.h"

#include <fmt/printf.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "installer/process_values.h"

bool CSetupInfo::OnInitDialog() {
  const int margin = FromDIP(10);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Setup summary");
  auto* intro = new wxStaticText(box->GetStaticBox(), wxID_ANY,
                                 "The following operations will be performed");
  m_pOperations = new wxStaticText(box->GetStaticBox(), IDC_OPERATIONS, wxString());
  box->Add(intro, wxSizerFlags().Border(wxALL, margin));
  box->Add(m_pOperations, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, margin));

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(box, wxSizerFlags(1).Expand().Border(wxALL, margin));
  SetSizer(sizer);
  return true;
}

void CSetupInfo::OnActivatePage() {
  // Built here and not in OnInitDialog, so the title takes the product name as it stands at each
  // activation.
  SetHeaderTexts(fmt::sprintf("%s Setup Summary", GetProductDisplayName()),
                 "Here is a summary of the steps that will be performed. To change you can press "
                 "back.\nTo proceed press Finish.");
  // The list is fixed: it does not depend on the package.
  m_pOperations->SetLabel(
      "- Regular program setup\n"
      "- Registry key creation\n"
      "- Shortcut creation\n");
}
