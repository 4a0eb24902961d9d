#include "events/view/event_list_view.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/imaglist.h>

namespace {

constexpr int kIconSize = 16;
constexpr int kTypeColumnWidth = 20;
constexpr int kTimeColumnWidth = 80;
// What the type and time columns and the border take from the client width.
constexpr int kFixedColumnsWidth = 105;

enum Column { kTypeColumn = 0, kTimeColumn = 1, kTextColumn = 2 };

// The stock art for the three kinds, in kind order (the kind is the image index).
wxImageList* MakeKindIcons() {
  auto* icons = new wxImageList(kIconSize, kIconSize, true, 3);
  const wxArtID ids[] = {wxART_WARNING, wxART_ERROR, wxART_INFORMATION};
  for (const wxArtID& id : ids) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_MENU, wxSize(kIconSize, kIconSize));
    if (bitmap.IsOk() && (bitmap.GetWidth() != kIconSize || bitmap.GetHeight() != kIconSize)) {
      wxImage image = bitmap.ConvertToImage();
      bitmap = wxBitmap(image.Rescale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH));
    }
    // An image list with a gap would shift the later kinds onto the wrong icons.
    if (!bitmap.IsOk()) bitmap = wxBitmap(kIconSize, kIconSize);
    icons->Add(bitmap);
  }
  return icons;
}

}  // namespace

CEventListView::CEventListView(wxWindow* parent, wxWindowID id, CEventList& list,
                               const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_NO_HEADER | wxBORDER_SUNKEN),
      m_list(list) {
  AssignImageList(MakeKindIcons(), wxIMAGE_LIST_SMALL);
  // The names are never shown (no header); they name the columns for tools that read them.
  InsertColumn(kTypeColumn, "_Type_", wxLIST_FORMAT_LEFT, kTypeColumnWidth);
  InsertColumn(kTimeColumn, "_MessageTime_", wxLIST_FORMAT_CENTRE, kTimeColumnWidth);
  InsertColumn(kTextColumn, "_MessageText_", wxLIST_FORMAT_LEFT,
               std::max(0, GetClientSize().GetWidth() - kFixedColumnsWidth));
  Bind(wxEVT_SIZE, &CEventListView::OnSize, this);
  // The rows are drawn by a child window of the control; the pointer moves over that.
  for (wxWindow* child : GetChildren()) child->Bind(wxEVT_MOTION, &CEventListView::OnRowMotion, this);

  for (const EventRow& row : m_list.GetRows()) AppendRow(row);
  if (GetItemCount() > 0) EnsureVisible(GetItemCount() - 1);
  m_list.SetObserver(this);
}

CEventListView::~CEventListView() { m_list.SetObserver(nullptr); }

void CEventListView::AppendRow(const EventRow& row) {
  const long index = InsertItem(GetItemCount(), wxString(), row.nKind);
  SetItem(index, kTimeColumn, wxString::FromUTF8(row.strTime));
  // Set as it stands: the text was formatted by the model and is never a format here.
  SetItem(index, kTextColumn, wxString::FromUTF8(row.strMessage));
}

void CEventListView::OnEventAdded(const EventRow& row) {
  AppendRow(row);
  LayOutRows();
  EnsureVisible(GetItemCount() - 1);
}

void CEventListView::OnOldestEventRemoved() {
  if (GetItemCount() > 0) DeleteItem(0);
  LayOutRows();
}

void CEventListView::OnEventsCleared() {
  DeleteAllItems();
  LayOutRows();
}

void CEventListView::LayOutRows() {
  // The toolkit's list lays out changed rows only when idle and paints nothing until then: a
  // caller that adds rows and lets the window paint before it is idle (an installation run)
  // would see the rows wiped off the screen. Its idle step is run here instead.
  wxListCtrl::OnInternalIdle();
}

void CEventListView::FitColumns() {
  const int clientWidth = GetClientSize().GetWidth();
  Freeze();
  // The time column fits its text; the text column takes what is left, or its longest text
  // when that is wider (the list then scrolls sideways).
  if (GetItemCount() > 0) SetColumnWidth(kTimeColumn, wxLIST_AUTOSIZE);
  int contentWidth = 0;
  if (GetItemCount() > 0) {
    SetColumnWidth(kTextColumn, wxLIST_AUTOSIZE);
    contentWidth = GetColumnWidth(kTextColumn);
  }
  const int rest =
      clientWidth - GetColumnWidth(kTypeColumn) - GetColumnWidth(kTimeColumn);
  SetColumnWidth(kTextColumn, std::max(contentWidth, rest));
  Thaw();
}

void CEventListView::OnRowMotion(wxMouseEvent& event) {
  event.Skip();
  auto* rows = static_cast<wxWindow*>(event.GetEventObject());
  int flags = 0;
  const long item = HitTest(event.GetPosition(), flags);
  wxString tip;
  if (item >= 0) {
    const wxString text = GetItemText(item, kTextColumn);
    // The margin the control leaves around a cell's text.
    if (GetTextExtent(text).GetWidth() + 8 > GetColumnWidth(kTextColumn)) tip = text;
  }
  if (rows->GetToolTipText() == tip) return;
  if (tip.empty())
    rows->UnsetToolTip();
  else
    rows->SetToolTip(tip);
}

void CEventListView::OnSize(wxSizeEvent& event) {
  FitColumns();
  event.Skip();
}
