#pragma once
// The list control that shows the rows of a CEventList: the kind icon, the time and the text,
// one row per message, the newest scrolled into view. It mirrors the model and keeps nothing
// else; the model decides what the rows are (at most 1000, file mode).
#include <wx/listctrl.h>

#include "events/event_list.h"

class CEventListView : public wxListCtrl, public IEventListObserver {
 public:
  // Shows the rows the list holds already and every change from now on, until destroyed. The
  // list must outlive the view (a window that owns both destroys its children first).
  CEventListView(wxWindow* parent, wxWindowID id, CEventList& list,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~CEventListView() override;

  CEventList& GetEventList() { return m_list; }

  void OnEventAdded(const EventRow& row) override;
  void OnOldestEventRemoved() override;
  void OnEventsCleared() override;

  // Column widths follow the control's size; rows never resize them.
  void FitColumns();

 private:
  void AppendRow(const EventRow& row);
  // A row whose text does not fit its column shows it whole as the pointer's tip.
  void OnRowMotion(wxMouseEvent& event);
  void LayOutRows();
  void OnSize(wxSizeEvent& event);

  CEventList& m_list;
};
