#pragma once
// The last page: the rows of the installation as it runs.
#include "events/event_list.h"
#include "events/event_sounds.h"
#include "installer/view/setup_page.h"

class CEventListView;

class CSetupFeedbackDlg : public CSetupPage {
 public:
  static constexpr int kTemplate = 456;
  enum { IDC_EVENTS = 1037 };

  // The list plays the warning and error sounds beside its rows.
  explicit CSetupFeedbackDlg(ISetupFrame& frame) : CSetupPage(frame) { m_list.AddSink(m_sounds); }

  // The list view stops watching m_list as it goes, so it goes first.
  ~CSetupFeedbackDlg() override { DestroyChildren(); }

  CEventList& GetEventList() { return m_list; }
  CEventListView* GetListView() { return m_pView; }

  void OnOK() override;  // once the run is over: the frame's OK command
  void OnCancel() override {}  // the page cannot be left while installing
  void OnActivatePage() override;

  bool m_bFinished = false;  // set by the frame when the run has returned

 protected:
  bool OnInitDialog() override;

 private:
  CEventSounds m_sounds;
  CEventList m_list;
  CEventListView* m_pView = nullptr;
};
