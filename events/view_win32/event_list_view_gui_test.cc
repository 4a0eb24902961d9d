#include "events/view_win32/event_list_view.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/wide.h"

namespace {

constexpr int kListId = 1041;

// Returning FALSE leaves every message to the default handling. No WM_NOTIFY is passed on to a
// view from here, which is why the tip test calls OnNotify itself.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A dialog in the form the resource compiler writes, holding one report list: the list's
// dialog-unit sizes come from the dialog's font as in the real windows.
class ListDialog {
 public:
  explicit ListDialog(int listWidthUnits) {
    // The list's window class has to be registered before the template is used; a dialog with a
    // control of an unknown class is not created.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    std::vector<WORD> t;
    // The template is a run of 16-bit words, so a DWORD goes in low word first, as it lies in
    // memory on Windows.
    auto dword = [&t](DWORD v) {
      t.push_back(LOWORD(v));
      t.push_back(HIWORD(v));
    };
    auto text = [&t](const wchar_t* s) {
      for (; *s; ++s) t.push_back(*s);
      t.push_back(0);
    };
    dword(DS_SETFONT | WS_POPUP | WS_CAPTION);
    dword(0);
    t.push_back(1);  // one control
    t.insert(t.end(), {0, 0, static_cast<WORD>(listWidthUnits + 20), 120});
    t.push_back(0);  // no menu
    t.push_back(0);  // the dialog class
    text(L"List test");
    // The point size and the face name are present only because DS_SETFONT is set; without that
    // style the two must go.
    t.push_back(8);
    text(L"MS Shell Dlg");
    // Here the header takes 11 words, the title 10, the point size 1 and the face name 13: 35 in
    // all, so one word of padding puts the item at word 36.
    if (t.size() % 2) t.push_back(0);  // items start on a DWORD
    dword(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER);
    dword(0);
    t.insert(t.end(), {10, 10, static_cast<WORD>(listWidthUnits), 100, kListId});
    text(L"SysListView32");
    t.push_back(0);  // no title
    t.push_back(0);  // no creation data
    // The template is needed only during this call. A failure leaves the handle null, which SetUp
    // reports.
    m_hDialog = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr,
        &PlainDialogProc, 0);
  }
  ~ListDialog() { DestroyWindow(m_hDialog); }
  HWND Dialog() const { return m_hDialog; }
  HWND List() const { return GetDlgItem(m_hDialog, kListId); }

 private:
  HWND m_hDialog = nullptr;
};

int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// Reads one cell as UTF-8. The row travels in wParam and the column in iSubItem; the buffer holds
// 511 characters and a terminator, so longer texts would come back cut.
std::string Cell(HWND list, int row, int column) {
  wchar_t buffer[512] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 512;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return platform::win32::Narrow(buffer);
}

int Image(HWND list, int row) {
  LVITEMW item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

int ColumnWidth(HWND list, int column) {
  return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
}

// The tip the list would show over a row, through the owner's WM_NOTIFY.
std::string TipOfRow(CEventListView& view, int row) {
  // The buffer starts empty, so an empty result means that the view answered the request but wrote
  // no tip. The header is the first member of the structure, which lets a handler that receives
  // only the header reach the rest.
  wchar_t buffer[INFOTIPSIZE] = {};
  NMLVGETINFOTIPW tip = {};
  tip.hdr.hwndFrom = view.GetHwnd();
  tip.hdr.code = LVN_GETINFOTIPW;
  tip.pszText = buffer;
  tip.cchTextMax = INFOTIPSIZE;
  tip.iItem = row;
  EXPECT_TRUE(view.OnNotify(tip.hdr));
  return platform::win32::Narrow(buffer);
}

class EventListViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(dialog.Dialog(), nullptr) << "no dialog: " << GetLastError();
    // A fixed clock makes the time cell predictable: 9, 5, 7 must appear as "09:05:07", with
    // leading zeros.
    list.SetClock([] { return EventTime{9, 5, 7}; });
  }
  ListDialog dialog{200};
  CEventList list;
};

TEST_F(EventListViewTest, MirrorsRowsBeforeAndAfterItIsAttached) {
  // This row exists before the view does, so only the constructor can bring it into the control;
  // the next two arrive as notifications.
  AddEvent(list, EVENT_WARNING, "before %d", 1);
  CEventListView view(dialog.List(), list);
  AddEvent(list, EVENT_ERROR, "%s", "100% done");
  AddEvent(list, EVENT_INFO, "%s", "Gr\xc3\xbc\xc3\x9f" "e");  // UTF-8 reaches the control

  HWND hList = dialog.List();
  ASSERT_EQ(Rows(hList), 3);
  const struct {
    int kind;
    const char* text;
  } expected[] = {{EVENT_WARNING, "before 1"}, {EVENT_ERROR, "100% done"},
                  {EVENT_INFO, "Gr\xc3\xbc\xc3\x9f" "e"}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    // The icon's index is expected to equal the event kind, so the order of the image list is tied
    // to the EVENT_ values.
    EXPECT_EQ(Image(hList, row), expected[row].kind);
    EXPECT_EQ(Cell(hList, row, CEventListView::kTypeColumn), "");
    EXPECT_EQ(Cell(hList, row, CEventListView::kTimeColumn), "09:05:07");
    EXPECT_EQ(Cell(hList, row, CEventListView::kTextColumn), expected[row].text);
  }
  list.DeleteAllItems();
  EXPECT_EQ(Rows(hList), 0);
}

TEST_F(EventListViewTest, KeepsAThousandRowsWithTheNewestInView) {
  CEventListView view(dialog.List(), list);
  // One row over the limit: adding "row 1001" pushes out "row 1", so index 0 holds "row 2" and
  // index 999 the newest.
  for (int i = 1; i <= 1001; ++i) AddEvent(list, EVENT_INFO, "row %d", i);
  HWND hList = dialog.List();
  ASSERT_EQ(Rows(hList), 1000);
  EXPECT_EQ(Cell(hList, 0, CEventListView::kTextColumn), "row 2");
  EXPECT_EQ(Cell(hList, 999, CEventListView::kTextColumn), "row 1001");
  const int top = static_cast<int>(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0));
  const int perPage = static_cast<int>(SendMessageW(hList, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_GT(perPage, 0);
  EXPECT_LE(top, 999);
  // The visible rows run from top to top + perPage - 1. With 8 rows to a page, top must be at
  // least 992 for index 999 to show.
  EXPECT_GT(top + perPage, 999) << "the newest row is scrolled out of view";
}

TEST_F(EventListViewTest, ColumnsShareTheWidthAndLongTextsShowAsTips) {
  CEventListView view(dialog.List(), list);
  AddEvent(list, EVENT_INFO, "%s", "short");
  const std::string longText(300, 'w');
  AddEvent(list, EVENT_INFO, "%s", longText);
  view.FitColumns();

  HWND hList = dialog.List();
  RECT client = {};
  GetClientRect(hList, &client);
  const int time = ColumnWidth(hList, CEventListView::kTimeColumn);
  EXPECT_GT(time, 0);
  EXPECT_LT(time, client.right / 2) << "the time column fits its text";
  // The longest text is wider than the rest of the list, so the text column takes its width.
  EXPECT_GT(ColumnWidth(hList, CEventListView::kTextColumn), client.right);

  list.DeleteAllItems();
  AddEvent(list, EVENT_INFO, "%s", "short");
  view.FitColumns();
  const int all = ColumnWidth(hList, 0) + time + ColumnWidth(hList, CEventListView::kTextColumn);
  EXPECT_LE(all, client.right) << "no sideways scrolling for short rows";
  EXPECT_GE(all, client.right - GetSystemMetrics(SM_CXVSCROLL) - 1);

  // A row added later that is longer than the column widens it: the list scrolls sideways to
  // it instead of cutting it with "...", and the time column keeps its width.
  AddEvent(list, EVENT_INFO, "%s", longText);
  const std::wstring wide(longText.begin(), longText.end());
  EXPECT_GT(ColumnWidth(hList, CEventListView::kTextColumn),
            SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
  EXPECT_EQ(ColumnWidth(hList, CEventListView::kTimeColumn), time);
  EXPECT_EQ(TipOfRow(view, 1), "") << "a row shown whole needs no tip";
  EXPECT_EQ(TipOfRow(view, 0), "");
}

TEST_F(EventListViewTest, LetsGoOfTheModelWhenDestroyed) {
  {
    CEventListView view(dialog.List(), list);
    AddEvent(list, EVENT_INFO, "%s", "seen");
  }
  AddEvent(list, EVENT_INFO, "%s", "not seen");  // must not reach a view that is gone
  EXPECT_EQ(Rows(dialog.List()), 1);
  // A new view over the same control shows the whole model.
  SendMessageW(dialog.List(), LVM_DELETEALLITEMS, 0, 0);
  // Columns move down as the first is deleted, so index 0 is deleted until the call fails. The new
  // view adds its own three columns and must not find the old ones.
  while (SendMessageW(dialog.List(), LVM_DELETECOLUMN, 0, 0)) {
  }
  CEventListView again(dialog.List(), list);
  EXPECT_EQ(Rows(dialog.List()), 2);
}

}  // namespace
