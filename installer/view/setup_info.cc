/*
 * Lays out the summary page: a fixed introduction above an operations text that starts empty. No
 * pointer to that text is kept, so its id is the way to reach it.
 */
#include "installer/view/setup_info.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

bool CSetupInfo::OnInitDialog() {
  const int margin = FromDIP(10);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Setup summary");
  auto* intro = new wxStaticText(box->GetStaticBox(), wxID_ANY,
                                 "The following operations will be performed");
  auto* operations = new wxStaticText(box->GetStaticBox(), IDC_OPERATIONS, wxString());
  box->Add(intro, wxSizerFlags().Border(wxALL, margin));
  // No top border: the introduction's bottom border already makes the gap.
  box->Add(operations, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, margin));

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(box, wxSizerFlags(1).Expand().Border(wxALL, margin));
  SetSizer(sizer);
  return true;
}
