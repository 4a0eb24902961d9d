#include "events/view_win32/event_list_view.h"

#include <algorithm>
#include <string>

#include "platform/win32/wide.h"

namespace {

constexpr int kIconSize = 16;
// The icon and the margin the control leaves beside it.
constexpr int kTypeColumnWidth = kIconSize + 4;
// The margin the control leaves around a cell's text, in pixels.
constexpr int kCellMargin = 12;
constexpr wchar_t kViewProperty[] = L"GlavenEventListView";

// The stock icons of the three kinds, in kind order (the kind is the image index).
HIMAGELIST MakeKindIcons() {
  HIMAGELIST icons = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, 3, 0);
  if (!icons) return nullptr;  // rows then show without their kind icons
  // IDI_WARNING, IDI_ERROR, IDI_INFORMATION, as wide resource names.
  const LPCWSTR ids[] = {MAKEINTRESOURCEW(32515), MAKEINTRESOURCEW(32513),
                         MAKEINTRESOURCEW(32516)};
  for (LPCWSTR id : ids) {
    auto icon = static_cast<HICON>(LoadImageW(nullptr, id, IMAGE_ICON, kIconSize, kIconSize, 0));
    if (icon) {
      ImageList_AddIcon(icons, icon);
      DestroyIcon(icon);
    } else {
      // A gap would shift the later kinds onto the wrong icons: the shared large icon, shrunk.
      ImageList_AddIcon(icons, LoadIconW(nullptr, id));
    }
  }
  return icons;
}

void InsertColumn(HWND list, int index, const wchar_t* name, int format, int width) {
  LVCOLUMNW column = {};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.fmt = format;
  column.cx = width;
  column.pszText = const_cast<wchar_t*>(name);
  column.iSubItem = index;
  SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

void SetCellText(HWND list, int row, int column, const std::wstring& text) {
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

std::wstring CellText(HWND list, int row, int column) {
  std::wstring text(1024, L'\0');
  for (;;) {
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto length = static_cast<size_t>(
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    if (length + 1 < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(text.size() * 2);
  }
}

int ClientWidth(HWND list) {
  RECT client = {};
  GetClientRect(list, &client);
  return client.right - client.left;
}

int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

int TextWidth(HWND list, const std::wstring& text) {
  return static_cast<int>(
             SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str()))) +
         kCellMargin;
}

}  // namespace

CEventListView::CEventListView(HWND list, CEventList& model) : m_hList(list), m_model(model) {
  // The view owns the icons: the control must not destroy them as well, whichever goes first.
  const LONG_PTR style = GetWindowLongPtrW(m_hList, GWL_STYLE);
  if (!(style & LVS_SHAREIMAGELISTS))
    SetWindowLongPtrW(m_hList, GWL_STYLE, style | LVS_SHAREIMAGELISTS);
  m_hIcons = MakeKindIcons();
  if (m_hIcons)
    SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hIcons));
  // The names are never shown (no header); they name the columns for tools that read them.
  InsertColumn(m_hList, kTypeColumn, L"_Type_", LVCFMT_LEFT, kTypeColumnWidth);
  // As wide as a time in the list's font from the start, so that its text never moves.
  InsertColumn(m_hList, kTimeColumn, L"_MessageTime_", LVCFMT_CENTER, TextWidth(m_hList, L"00:00:00"));
  InsertColumn(m_hList, kTextColumn, L"_MessageText_", LVCFMT_LEFT, 0);
  const DWORD styles = LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;
  SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);

  SetPropW(m_hList, kViewProperty, this);
  m_pOriginalProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProc)));

  for (const EventRow& row : m_model.GetRows()) AppendRow(row);
  FitColumns();
  ShowNewest();
  m_model.SetObserver(this);
}

CEventListView::~CEventListView() {
  m_model.SetObserver(nullptr);
  if (IsWindow(m_hList)) {
    SetWindowLongPtrW(m_hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pOriginalProc));
    RemovePropW(m_hList, kViewProperty);
    // The list would draw from an image list that is gone.
    SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  }
  if (m_hIcons) ImageList_Destroy(m_hIcons);
}

LRESULT CALLBACK CEventListView::ListProc(HWND hwnd, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  auto* view = static_cast<CEventListView*>(GetPropW(hwnd, kViewProperty));
  if (!view) return DefWindowProcW(hwnd, message, wParam, lParam);
  const LRESULT result = CallWindowProcW(view->m_pOriginalProc, hwnd, message, wParam, lParam);
  if (message == WM_SIZE) view->FitColumns();
  return result;
}

void CEventListView::AppendRow(const EventRow& row) {
  LVITEMW item = {};
  item.mask = LVIF_IMAGE | LVIF_TEXT;
  item.iItem = RowCount(m_hList);
  item.iImage = row.nKind;
  item.pszText = const_cast<wchar_t*>(L"");
  const int index =
      static_cast<int>(SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (index < 0) return;
  SetCellText(m_hList, index, kTimeColumn, platform::win32::Wide(row.strTime));
  // Set as it stands: the text was formatted by the model and is never a format here.
  const std::wstring text = platform::win32::Wide(row.strMessage);
  SetCellText(m_hList, index, kTextColumn, text);
  // A row longer than the column widens it, so that the list scrolls sideways to it rather
  // than cutting it; one measure per row.
  const int width = TextWidth(m_hList, text);
  if (width > SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, kTextColumn, 0))
    SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, kTextColumn, width);
}

void CEventListView::ShowNewest() {
  const int count = RowCount(m_hList);
  if (count > 0) SendMessageW(m_hList, LVM_ENSUREVISIBLE, count - 1, FALSE);
  // A run holds the interface thread between rows: paint now, not when the run is over.
  UpdateWindow(m_hList);
}

void CEventListView::OnEventAdded(const EventRow& row) {
  AppendRow(row);
  ShowNewest();
}

void CEventListView::OnOldestEventRemoved() {
  if (RowCount(m_hList) > 0) SendMessageW(m_hList, LVM_DELETEITEM, 0, 0);
}

void CEventListView::OnEventsCleared() {
  SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  UpdateWindow(m_hList);
}

void CEventListView::FitColumns() {
  SendMessageW(m_hList, WM_SETREDRAW, FALSE, 0);
  const int typeWidth =
      static_cast<int>(SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, kTypeColumn, 0));
  const int timeWidth =
      static_cast<int>(SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, kTimeColumn, 0));
  // The text column takes the rest, less room for a vertical scroll bar so that one appearing
  // never adds a horizontal one; or its longest text when that is wider (the list then scrolls
  // sideways).
  int contentWidth = 0;
  if (RowCount(m_hList) > 0) {
    SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, kTextColumn, LVSCW_AUTOSIZE);
    contentWidth = static_cast<int>(SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, kTextColumn, 0));
  }
  const int rest =
      ClientWidth(m_hList) - typeWidth - timeWidth - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, kTextColumn, std::max({contentWidth, rest, 0}));
  SendMessageW(m_hList, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_hList, nullptr, TRUE);
}

bool CEventListView::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != m_hList || header.code != LVN_GETINFOTIPW) return false;
  const auto& tip = reinterpret_cast<const NMLVGETINFOTIPW&>(header);
  if (!tip.pszText || tip.cchTextMax <= 0 || tip.iItem < 0) return true;
  const std::wstring text = CellText(m_hList, tip.iItem, kTextColumn);
  const int textWidth = static_cast<int>(
      SendMessageW(m_hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
  const int columnWidth =
      static_cast<int>(SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, kTextColumn, 0));
  if (textWidth + kCellMargin <= columnWidth) return true;
  const size_t room = static_cast<size_t>(tip.cchTextMax) - 1;
  const size_t length = std::min(room, text.size());
  text.copy(tip.pszText, length);
  tip.pszText[length] = L'\0';
  return true;
}
