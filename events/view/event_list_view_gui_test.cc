// The list control over a real event list, in a real window.
#include "events/view/event_list_view.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>

#include "testing/view/gui_test_support.h"

namespace {

using testing_support::Pump;
using testing_support::WaitUntil;

// Gives each test a fresh list and a view over it in a shown frame that has already painted. The
// frame owns the view and the fixture owns the list, so the list is still there when the view's
// destructor takes itself off as observer.
class EventListViewTest : public testing::Test {
 protected:
  void SetUp() override {
    m_list = std::make_unique<CEventList>();
    // A fixed clock gives each row the time "09:05:07", which the text and column width checks
    // rely on.
    m_list->SetClock([] { return EventTime{9, 5, 7}; });
    m_frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(500, 300));
    m_view = new CEventListView(m_frame, wxID_ANY, *m_list);
    m_frame->Show();
    WatchPaints();
    LetPaint();
  }
  void TearDown() override {
    m_frame->Destroy();
    // Destroy puts off the deletion of a top-level window until the event loop is idle, so events
    // are pumped here while the list the view refers to still exists.
    Pump(50);
  }

  // Counts the paints of the window that draws the rows.
  void WatchPaints() {
    // Takes the control's first child as the window that draws the rows. The pointer and the
    // handler belong to one view, so a test that makes another view must call this again.
    m_rows = m_view->GetChildren().front();
    m_rows->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
      ++m_paints;
      // Without Skip the control's own paint handler would not run, and the rows would be counted
      // as painted but never drawn.
      event.Skip();
    });
  }
  // Lets the rows window lay out and paint what the list holds now, so that the checks see
  // what a person would, after the toolkit's idle and paint steps.
  void LetPaint() {
    for (int round = 0; round < 2; ++round) {
      // The count is read before the repaint is asked for, so a paint from an earlier round cannot
      // end the wait.
      const int seen = m_paints;
      m_rows->Refresh();
      ASSERT_TRUE(WaitUntil([&] { return m_paints > seen; })) << "the rows were never painted";
    }
  }
  // Dark pixels on the screen in the cell of row and column: its text (or icon) was drawn.
  int Ink(long row, int column) const {
    wxRect cell;
    EXPECT_TRUE(m_view->GetSubItemRect(row, column, cell));
    const wxImage screen = testing_support::ScreenImage(m_rows);
    int dark = 0;
    // The cell is clipped to the image because it may reach outside the window. A pixel is dark
    // when its three channels add up to less than 384: (200, 90, 90) gives 380 and counts, (128,
    // 128, 128) gives 384 and does not.
    for (int y = std::max(cell.GetTop(), 0); y < std::min(cell.GetBottom(), screen.GetHeight()); ++y)
      for (int x = std::max(cell.GetLeft(), 0); x < std::min(cell.GetRight(), screen.GetWidth()); ++x)
        if (screen.GetRed(x, y) + screen.GetGreen(x, y) + screen.GetBlue(x, y) < 3 * 128) ++dark;
    return dark;
  }

  wxString Text(long row, int column) const { return m_view->GetItemText(row, column); }
  int Image(long row) const {
    wxListItem item;
    item.SetId(row);
    // The mask tells GetItem which field to fill in; here the image index is the one wanted.
    item.SetMask(wxLIST_MASK_IMAGE);
    m_view->GetItem(item);
    return item.GetImage();
  }

  std::unique_ptr<CEventList> m_list;
  wxFrame* m_frame = nullptr;
  CEventListView* m_view = nullptr;
  wxWindow* m_rows = nullptr;
  int m_paints = 0;
};

TEST_F(EventListViewTest, KeepsTheNewestThousandRowsWithTheNewestVisible) {
  // The 1001st message pushes out "message 1", so row 0 becomes "message 2" and row 999 "message
  // 1001".
  for (int i = 1; i <= 1001; ++i) AddEvent(*m_list, EVENT_INFO, "message %d", i);
  LetPaint();

  ASSERT_EQ(m_view->GetItemCount(), 1000);
  EXPECT_EQ(Text(0, 2), "message 2");
  EXPECT_EQ(Text(999, 2), "message 1001");
  EXPECT_TRUE(m_view->IsVisible(999));
  // With the first row out of view, the last one can be visible only because the list was scrolled
  // to it.
  EXPECT_FALSE(m_view->IsVisible(0));
  EXPECT_GT(Ink(999, 2), 0) << "the newest row is not drawn";
}

TEST_F(EventListViewTest, ShowsTimeAndTextAsTheyStand) {
  AddEvent(*m_list, EVENT_INFO, "%s", "100% done, %s %d stays");
  LetPaint();
  EXPECT_GT(Ink(0, 1), 0) << "no time drawn";
  EXPECT_GT(Ink(0, 2), 0) << "no text drawn";
  // The type column carries the icon alone; AppendRow inserts the row with an empty text.
  EXPECT_EQ(Text(0, 0), "");
  EXPECT_EQ(Text(0, 1), "09:05:07");
  EXPECT_EQ(Text(0, 2), "100% done, %s %d stays");
}

TEST_F(EventListViewTest, EachKindShowsItsOwnIcon) {
  AddEvent(*m_list, EVENT_WARNING, "warning");
  AddEvent(*m_list, EVENT_ERROR, "error");
  AddEvent(*m_list, EVENT_INFO, "info");
  LetPaint();
  for (long row = 0; row < 3; ++row) EXPECT_GT(Ink(row, 0), 0) << "no icon drawn in row " << row;
  EXPECT_EQ(Image(0), EVENT_WARNING);
  EXPECT_EQ(Image(1), EVENT_ERROR);
  EXPECT_EQ(Image(2), EVENT_INFO);

  // Three different pictures, none of them blank.
  wxImageList* icons = m_view->GetImageList(wxIMAGE_LIST_SMALL);
  ASSERT_NE(icons, nullptr);
  ASSERT_EQ(icons->GetImageCount(), 3);
  wxImage images[3];
  for (int i = 0; i < 3; ++i) {
    images[i] = icons->GetBitmap(i).ConvertToImage();
    ASSERT_EQ(images[i].GetWidth(), 16);
    ASSERT_EQ(images[i].GetHeight(), 16);
  }
  // Compares colours pixel by pixel and stops at the first difference. The fixed bounds hold
  // because each image was asserted to be 16 by 16 above.
  auto same = [](const wxImage& a, const wxImage& b) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
            a.GetBlue(x, y) != b.GetBlue(x, y))
          return false;
    return true;
  };
  EXPECT_FALSE(same(images[0], images[1]));
  EXPECT_FALSE(same(images[1], images[2]));
  EXPECT_FALSE(same(images[0], images[2]));
}

TEST_F(EventListViewTest, ResizeFitsTheTimeColumnAndGivesTheTextColumnTheRest) {
  AddEvent(*m_list, EVENT_INFO, "short");
  const int timeText = m_view->GetTextExtent("09:05:07").GetWidth();
  // The frame starts 500 wide, so this makes it grow and then shrink, and FitColumns has to follow
  // both ways.
  for (int width : {700, 420}) {
    m_frame->SetSize(wxSize(width, 300));
    LetPaint();
    const int client = m_view->GetClientSize().GetWidth();
    const int time = m_view->GetColumnWidth(1);
    EXPECT_GE(time, timeText) << width;
    // The 40 pixels leave room for the margin that autosizing adds around the text.
    EXPECT_LT(time, timeText + 40) << width;
    // The sum is exact because "short" is narrower than the space left over. A text wider than
    // that space would set the column's width instead, and the sum would pass the client width.
    EXPECT_EQ(m_view->GetColumnWidth(0) + time + m_view->GetColumnWidth(2), client) << width;
  }
}

TEST_F(EventListViewTest, RowsDoNotResizeColumns) {
  const int text = m_view->GetColumnWidth(2);
  // 400 letters are far wider than the column, yet adding a row does not call FitColumns; the
  // width would change at the next size event.
  AddEvent(*m_list, EVENT_INFO, "%s", std::string(400, 'x'));
  LetPaint();
  EXPECT_EQ(m_view->GetColumnWidth(2), text);
}

// The toolkit's list has no tips of its own for cut rows: the view gives them.
TEST_F(EventListViewTest, ACutRowShowsItsWholeTextAsTheTip) {
  const std::string longText = "Extracted file \"" + std::string(120, 'x') + "\"";
  AddEvent(*m_list, EVENT_INFO, "short");
  AddEvent(*m_list, EVENT_INFO, "%s", longText);
  LetPaint();
  ASSERT_FALSE(m_view->GetChildren().empty());
  wxWindow* rows = m_view->GetChildren().front();
  // Hands a made-up motion event straight to the rows window, so the real pointer stays where it
  // is. The event object must be set, since OnRowMotion casts it to the window that gets the tip.
  auto moveTo = [&](long item) {
    wxRect rect;
    ASSERT_TRUE(m_view->GetItemRect(item, rect));
    wxMouseEvent motion(wxEVT_MOTION);
    // Half the row's height keeps the point inside the row for HitTest, and 150 pixels is past the
    // 20 and 80 that the first two columns start with.
    motion.SetPosition(wxPoint(rect.GetLeft() + 150, rect.GetTop() + rect.GetHeight() / 2));
    motion.SetEventObject(rows);
    rows->GetEventHandler()->ProcessEvent(motion);
  };
  // The long row comes first, so that the move to the short one shows an old tip being taken away,
  // not just that none was set.
  moveTo(1);
  EXPECT_EQ(rows->GetToolTipText(), longText);
  moveTo(0);
  EXPECT_EQ(rows->GetToolTipText(), "");
}

TEST_F(EventListViewTest, MirrorsRowsAddedBeforeItAndAClear) {
  // The first view has to be gone before the second is made: its destructor sets the list's
  // observer to null, which would otherwise cut off the new view.
  m_frame->Destroy();
  Pump(50);
  // No view exists at this moment, so the row can reach the new one only through the constructor's
  // pass over the rows already held.
  AddEvent(*m_list, EVENT_ERROR, "early");
  m_frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(500, 300));
  m_view = new CEventListView(m_frame, wxID_ANY, *m_list);
  m_frame->Show();
  // m_rows still points at the destroyed view's child, so it must be renewed before LetPaint uses
  // it.
  WatchPaints();
  LetPaint();
  ASSERT_EQ(m_view->GetItemCount(), 1);
  EXPECT_EQ(Text(0, 2), "early");
  EXPECT_GT(Ink(0, 2), 0);
  m_list->DeleteAllItems();
  LetPaint();
  EXPECT_EQ(m_view->GetItemCount(), 0);
}

}  // namespace
