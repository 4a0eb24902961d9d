#pragma once
// The last page's window: the rows of the installation as it runs, from the page's list.
#include "core/resource_ids.h"
#include "events/event_sounds.h"
#include "installer/view/setup_page.h"
#include "installer/wizard_pages.h"

class CEventListView;

class CSetupFeedbackDlg : public CSetupPage {
 public:
  // The list plays the warning and error sounds beside its rows.
  explicit CSetupFeedbackDlg(CProgressPageModel& model) : m_model(model) {
    model.GetEventList().AddSink(m_sounds);
  }

  // The list view stops watching the list as it goes, so it goes first.
  ~CSetupFeedbackDlg() override { DestroyChildren(); }

  CEventList& GetEventList() { return m_model.GetEventList(); }
  CEventListView* GetListView() { return m_pView; }

 protected:
  bool OnInitDialog() override;

 private:
  CProgressPageModel& m_model;
  CEventSounds m_sounds;
  CEventListView* m_pView = nullptr;
};
