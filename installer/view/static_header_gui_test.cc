// The header strip: its layout rules and what it paints, drawn into a bitmap.
#include "installer/view/static_header.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>

#include "testing/view/gui_test_support.h"

namespace {

using testing_support::Pump;

// Puts a header in a shown frame for each test. The frame must be the application's top window,
// because Draw takes the icon from there and not from the header's parent.
class StaticHeaderTest : public testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "header", wxDefaultPosition, wxSize(900, 300));
    m_header = new CStaticHeader(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(700, 100));
    wxTheApp->SetTopWindow(m_frame);
    m_frame->Show();
    Pump(100);
  }
  void TearDown() override {
    // Destroy only marks a top-level window for later deletion, so events are pumped afterwards to
    // let it go, and the header with it, before the next test.
    m_frame->Destroy();
    Pump(50);
  }

  wxImage Paint() {
    const wxSize size = m_header->GetClientSize();
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    {
      // The block ends the drawing context first, which releases the bitmap before it is
      // converted.
      wxMemoryDC dc(bitmap);
      m_header->Draw(dc);
    }
    return bitmap.ConvertToImage();
  }
  static bool IsWhite(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
  }
  static int NonWhiteIn(const wxImage& image, const wxRect& rect) {
    int n = 0;
    // GetBottom and GetRight are the last row and column inside the rectangle, hence the inclusive
    // bounds.
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
      for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
        if (!IsWhite(image, x, y)) ++n;
    return n;
  }
  // A solid dark square of the size Draw asks for, so that each of its pixels counts as not white.
  void GiveFrameAnIcon() {
    wxImage square(32, 32);
    square.SetRGB(wxRect(0, 0, 32, 32), 20, 60, 160);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(square));
    m_frame->SetIcons(wxIconBundle(icon));
  }

  wxFrame* m_frame = nullptr;
  CStaticHeader* m_header = nullptr;
};

// At width 700 the 10 pixel margins leave 10 to 690 across and 10 to 90 down. The icon square is
// as wide as that height, 80, so it starts at 610. Title and subtitle both end there, from 10 and
// 20.
TEST_F(StaticHeaderTest, LayoutFollowsTheWidthWithFixedTitleAndSubtitleEdges) {
  struct Case {
    int width;
    wxRect icon, title, subtitle;  // left, top, width, height
  } cases[] = {
      {700, wxRect(610, 10, 80, 80), wxRect(10, 10, 600, 20), wxRect(20, 40, 590, 50)},
      {900, wxRect(810, 10, 80, 80), wxRect(10, 10, 800, 20), wxRect(20, 40, 790, 50)},
  };
  for (const Case& c : cases) {
    m_header->SetSize(wxSize(c.width, 100));
    Pump(50);
    EXPECT_EQ(m_header->GetIconRect(), c.icon) << c.width;
    EXPECT_EQ(m_header->GetTitleRect(), c.title) << c.width;
    EXPECT_EQ(m_header->GetSubtitleRect(), c.subtitle) << c.width;
  }
}

TEST_F(StaticHeaderTest, EmptyTextsPaintWhiteTheLineAndTheIcon) {
  GiveFrameAnIcon();
  const wxImage image = Paint();
  const wxRect title = m_header->GetTitleRect();
  const wxRect icon = m_header->GetIconRect();
  // Nothing but white where the texts would be.
  EXPECT_EQ(NonWhiteIn(image, wxRect(title.GetLeft(), title.GetTop(), title.GetWidth(), 18)), 0);
  EXPECT_EQ(NonWhiteIn(image, m_header->GetSubtitleRect()), 0);
  // The etched line under the title, across its width.
  const int line = title.GetBottom() + 2;
  // With the title from 10 and 20 high, GetBottom is 29 and the shadow row is 31.
  EXPECT_FALSE(IsWhite(image, title.GetLeft(), line));
  EXPECT_FALSE(IsWhite(image, title.GetRight(), line));
  EXPECT_TRUE(IsWhite(image, title.GetRight() + 5, line));
  // The icon with its top left corner 10 into the icon square.
  EXPECT_FALSE(IsWhite(image, icon.GetLeft() + 10, icon.GetTop()));
  // The icon covers columns 10 to 41 and rows 0 to 31 of its square, so this is its last pixel.
  EXPECT_FALSE(IsWhite(image, icon.GetLeft() + 41, icon.GetTop() + 31));
  EXPECT_TRUE(IsWhite(image, icon.GetLeft() + 9, icon.GetTop()));
  EXPECT_TRUE(IsWhite(image, icon.GetLeft() + 43, icon.GetTop() + 33));
}

TEST_F(StaticHeaderTest, WithoutAnIconTheRestStillPaints) {
  m_header->SetTitle("License Agreement");
  m_header->SetSubtitle("Setup progress feedback");
  const wxImage image = Paint();
  EXPECT_EQ(NonWhiteIn(image, m_header->GetIconRect()), 0);
  EXPECT_GT(NonWhiteIn(image, m_header->GetTitleRect()), 50);
  EXPECT_GT(NonWhiteIn(image, m_header->GetSubtitleRect()), 50);
}

TEST_F(StaticHeaderTest, SubtitleBreaksAtItsLineBreakAndBetweenWords) {
  const wxString subtitle =
      "Here is a summary of the steps that will be performed. To change you can press "
      "back.\nTo proceed press Finish.";
  wxBitmap bitmap(10, 10);
  wxMemoryDC dc(bitmap);
  dc.SetFont(m_frame->GetFont());
  const int full = dc.GetTextExtent(subtitle.BeforeFirst('\n')).GetWidth();
  // At the full width the first paragraph just fits, as only a wider line is broken, so the two
  // larger widths give exactly two lines. At half of it that paragraph wraps, while the shorter
  // second one must stay whole.
  for (int width : {full + 400, full, full / 2}) {
    const wxArrayString lines = CStaticHeader::BreakLines(dc, subtitle, width);
    ASSERT_GE(lines.size(), 2u) << width;
    EXPECT_EQ(lines.Last(), "To proceed press Finish.") << width;
    EXPECT_TRUE(lines[lines.size() - 2].EndsWith("back.")) << width;
    for (const wxString& line : lines) EXPECT_LE(dc.GetTextExtent(line).GetWidth(), width) << width;
    if (width >= full) {
      EXPECT_EQ(lines.size(), 2u) << width;
    }
  }
}

}  // namespace
