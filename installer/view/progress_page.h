#pragma once
// The last page: the rows of the installation as it runs.
#include "events/event_list.h"
#include "installer/view/setup_page.h"

class CEventListView;

class CSetupFeedbackDlg : public CSetupPage {
 public:
  static constexpr int kTemplate = 456;
  enum { IDC_EVENTS = 1037 };

  using CSetupPage::CSetupPage;

  CEventList& GetEventList() { return m_list; }
  CEventListView* GetListView() { return m_pView; }

  void OnOK() override;  // once the run is over: the frame's OK command
  void OnCancel() override {}  // the page cannot be left while installing
  void OnActivatePage() override;

  bool m_bFinished = false;  // set by the frame when the run has returned

 protected:
  bool OnInitDialog() override;

 private:
  CEventList m_list{true};
  CEventListView* m_pView = nullptr;
};
