#include "installer/view/license_page.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "installer/license_text.h"

bool CLicenseDialog::OnInitDialog() {
  m_pText = new wxTextCtrl(this, IDC_LICENSE_TEXT, wxString::FromUTF8(LoadAgreementText()),
                           wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL | wxBORDER_SUNKEN);
  // One group, so that the toolkit keeps exactly one of the two ticked.
  m_pDoNotAccept = new wxRadioButton(this, IDC_DECLINE, "I do not a&ccept the agreement",
                                     wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_pAccept = new wxRadioButton(this, IDC_ACCEPT, "I &accept the agreement");
  // Which one starts ticked, and that each clears the other, is the page's rule.
  m_pAccept->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_model.SetAccepted(true); });
  m_pDoNotAccept->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_model.SetAccepted(false); });

  const int margin = FromDIP(10);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->AddSpacer(margin);
  sizer->Add(m_pText, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, margin));
  sizer->AddSpacer(FromDIP(8));
  sizer->Add(m_pDoNotAccept, wxSizerFlags().Border(wxLEFT | wxRIGHT, margin));
  sizer->AddSpacer(FromDIP(4));
  sizer->Add(m_pAccept, wxSizerFlags().Border(wxLEFT | wxRIGHT, margin));
  sizer->AddSpacer(FromDIP(6));
  SetSizer(sizer);
  return true;
}
