/*
 * Runs a table of ids through ActionForElementId: known names in mixed case give their action,
 * while an empty, padded, shortened or lengthened id gives None.
 */
#include "presetup/notice_clicks.h"

#include <gtest/gtest.h>

namespace {

TEST(NoticeClicks, IdsMatchWithoutRegardToCase) {
  struct Case {
    const char* id;
    ClickAction action;
  };
  const Case cases[] = {
      {"continue", ClickAction::Continue}, {"SKIP", ClickAction::Continue},
      {"Skip", ClickAction::Continue},     {"cancel", ClickAction::CancelInstall},
      {"CANCEL", ClickAction::CancelInstall}, {"refresh", ClickAction::Refresh},
      {"ReFrEsH", ClickAction::Refresh},   {"", ClickAction::None},
      {"cancel ", ClickAction::None},      {"continued", ClickAction::None},
      {"canc", ClickAction::None},         {"ok", ClickAction::None},
  };
  // The quotes in the failure text let "cancel " be told from "cancel".
  for (const Case& c : cases) EXPECT_EQ(ActionForElementId(c.id), c.action) << '"' << c.id << '"';
}

}  // namespace
