/*
 * Compares the whole id and ignores letter case, so a padded or longer id such as "continued"
 * gives None.
 */
#include "presetup/notice_clicks.h"

#include "platform/text.h"

ClickAction ActionForElementId(const std::string& id) {
  if (platform::EqualsNoCase(id, "continue") || platform::EqualsNoCase(id, "skip")) return ClickAction::Continue;
  if (platform::EqualsNoCase(id, "cancel")) return ClickAction::CancelInstall;
  if (platform::EqualsNoCase(id, "refresh")) return ClickAction::Refresh;
  return ClickAction::None;
}
