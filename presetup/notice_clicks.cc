#include "presetup/notice_clicks.h"

namespace {

bool SameLetters(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

ClickAction ActionForElementId(const std::string& id) {
  if (SameLetters(id, "continue") || SameLetters(id, "skip")) return ClickAction::Continue;
  if (SameLetters(id, "cancel")) return ClickAction::CancelInstall;
  if (SameLetters(id, "refresh")) return ClickAction::Refresh;
  return ClickAction::None;
}
