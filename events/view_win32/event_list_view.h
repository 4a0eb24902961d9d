#pragma once
// The report list that shows the rows of a CEventList in a Win32 dialog: the kind icon, the time
// and the text, one row per message, the newest scrolled into view and painted at once (a run
// holds the interface thread, so nothing else would paint it). It mirrors the model and keeps
// nothing else; the model decides what the rows are (at most 1000, file mode).
#include <windows.h>

#include <commctrl.h>

#include "events/event_list.h"

class CEventListView : public IEventListObserver {
 public:
  enum Column { kTypeColumn = 0, kTimeColumn = 1, kTextColumn = 2 };

  // Takes over list, a SysListView32 of a dialog (report view, no column header): gives it the
  // kind icons and the three columns, shows the rows the model holds already and every change
  // from now on, until destroyed. The model must outlive the view; the view must go before the
  // list's window does (the owner deletes it on WM_DESTROY).
  CEventListView(HWND list, CEventList& model);
  ~CEventListView() override;
  CEventListView(const CEventListView&) = delete;
  CEventListView& operator=(const CEventListView&) = delete;

  HWND GetHwnd() const { return m_hList; }
  CEventList& GetEventList() { return m_model; }

  void OnEventAdded(const EventRow& row) override;
  void OnOldestEventRemoved() override;
  void OnEventsCleared() override;

  // Column widths follow the control's size (it calls this itself on WM_SIZE); rows never
  // resize them.
  void FitColumns();

  // The owner passes on its WM_NOTIFY: a row whose text does not fit its column shows it whole
  // as the pointer's tip. True when the notification was the list's tip request.
  bool OnNotify(const NMHDR& header);

 private:
  static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void AppendRow(const EventRow& row);
  void ShowNewest();

  HWND m_hList;
  CEventList& m_model;
  HIMAGELIST m_hIcons = nullptr;
  WNDPROC m_pOriginalProc = nullptr;
};
