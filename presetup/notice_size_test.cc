/*
 * Checks SizeForDocument's added height, its limits and the case without a screen.
 */
#include "presetup/notice_size.h"

#include <gtest/gtest.h>

namespace {

TEST(NoticeSize, TheDocumentWithATwentiethMoreHeightWithinTheScreen) {
  const NoticeSize screen{1280, 1000};
  NoticeSize size = SizeForDocument(600, 419, screen);
  EXPECT_EQ(size.width, 600);
  EXPECT_EQ(size.height, 419 + 20);  // integer division
  size = SizeForDocument(2000, 5000, screen);
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 1000);
  // 19 / 20 is 0, so no height is added.
  size = SizeForDocument(300, 19, NoticeSize{});  // no screen known: no limit
  EXPECT_EQ(size.height, 19);
}

}  // namespace
