/*
 * Fills the page with the event list in a titled box and holds the user there: activation turns
 * Back and Next off, and OK reaches the frame only after m_bFinished is set.
 */
#include "installer/view/progress_page.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "events/view/event_list_view.h"

bool CSetupFeedbackDlg::OnInitDialog() {
  const int margin = FromDIP(10);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Setup progress");
  // The list's parent is the box, not the page, as wxWidgets advises for static box sizers.
  m_pView = new CEventListView(box->GetStaticBox(), IDC_EVENTS, m_list);
  box->Add(m_pView, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(4)));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(box, wxSizerFlags(1).Expand().Border(wxALL, margin));
  SetSizer(sizer);
  return true;
}

void CSetupFeedbackDlg::OnOK() {
  if (m_bFinished) m_frame.OnOkCommand();
}

void CSetupFeedbackDlg::OnActivatePage() {
  m_frame.EnableBack(false);
  m_frame.EnableNext(false);
  SetHeaderTexts("Installing product", "Setup progress feedback");
}
