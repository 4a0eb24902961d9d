// The header strip's rectangles follow the strip's size; 30, 20 and 40 are absolute.
#include "installer/view_win32/header_strip_win32.h"

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(HeaderStripLayout, TheIconSquareSitsAtTheRightEndAndTheTextsKeepTheirFixedEdges) {
  struct Case {
    RECT client;
    RECT icon, title, subtitle;
  } cases[] = {
      // 377 x 56 dialog units at 6 x 12 pixels per 4 x 8 units.
      {{0, 0, 566, 84}, {492, 10, 556, 74}, {10, 10, 492, 30}, {20, 40, 492, 74}},
      // A wider strip moves the icon to its new right edge and lengthens the texts.
      {{0, 0, 800, 84}, {726, 10, 790, 74}, {10, 10, 726, 30}, {20, 40, 726, 74}},
      // A taller one makes the square larger; the title still ends at 30.
      {{0, 0, 566, 120}, {456, 10, 556, 110}, {10, 10, 456, 30}, {20, 40, 456, 110}},
  };
  for (const Case& c : cases) {
    const CStaticHeader::Layout layout = CStaticHeader::LayoutFor(c.client);
    EXPECT_TRUE(Same(layout.icon, c.icon)) << c.client.right << "x" << c.client.bottom;
    EXPECT_TRUE(Same(layout.title, c.title)) << c.client.right << "x" << c.client.bottom;
    EXPECT_TRUE(Same(layout.subtitle, c.subtitle)) << c.client.right << "x" << c.client.bottom;
  }
}

}  // namespace
