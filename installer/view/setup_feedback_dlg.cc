/*
 * Fills the progress page with one framed list view, handed the model's own event list that the
 * page's sounds also listen to. Nested sizers give it all the spare room.
 */
#include "installer/view/setup_feedback_dlg.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "events/view/event_list_view.h"

bool CSetupFeedbackDlg::OnInitDialog() {
  const int margin = FromDIP(10);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Setup progress");
  m_pView = new CEventListView(box->GetStaticBox(), IDC_PROGRESS_EVENTS, GetEventList());
  box->Add(m_pView, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(4)));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(box, wxSizerFlags(1).Expand().Border(wxALL, margin));
  SetSizer(sizer);
  return true;
}
