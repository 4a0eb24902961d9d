#include "installer/view_win32/message_boxes_win32.h"

#include <cstdio>

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace {

UINT IconStyle(platform::BoxIcon icon) {
  switch (icon) {
    case platform::BoxIcon::Error: return MB_ICONERROR;
    case platform::BoxIcon::Warning: return MB_ICONEXCLAMATION;
    case platform::BoxIcon::Information: return MB_ICONINFORMATION;
    case platform::BoxIcon::Question: return MB_ICONQUESTION;
    case platform::BoxIcon::None: break;
  }
  return 0;
}

// The box's button code; 0 or less when no box could be shown (no window station or display:
// Windows gives 0, Wine without a display -1).
int ShowBox(HWND owner, const std::string& text, const std::string& caption,
            platform::BoxIcon icon, platform::BoxButtons buttons) {
  UINT style = (buttons == platform::BoxButtons::YesNo ? MB_YESNO : MB_OK) | IconStyle(icon) |
               MB_SETFOREGROUND;
  // Without an owner the box must not hide behind other programs' windows.
  if (!owner) style |= MB_TOPMOST;
  return MessageBoxW(owner, platform::win32::Wide(text).c_str(),
                     platform::win32::Wide(caption).c_str(), style);
}

// A box with only OK gives Ok for every code. For Yes/No, IDNO, IDCANCEL and 0 all become No.
platform::BoxAnswer AnswerOf(int code, platform::BoxButtons buttons) {
  if (buttons != platform::BoxButtons::YesNo) return platform::BoxAnswer::Ok;
  return code == IDYES ? platform::BoxAnswer::Yes : platform::BoxAnswer::No;
}

}  // namespace

platform::BoxAnswer ShowWin32MessageBox(HWND owner, const std::string& text,
                                        const std::string& caption, platform::BoxIcon icon,
                                        platform::BoxButtons buttons) {
  return AnswerOf(ShowBox(owner, text, caption, icon, buttons), buttons);
}

platform::BoxAnswer CWin32MessageBoxes::Show(const std::string& text, const std::string& caption,
                                             platform::BoxIcon icon,
                                             platform::BoxButtons buttons,
                                             platform::BoxAnswer answerWithoutUser) {
  HWND owner = GetActiveWindow();
  if (owner && !IsWindowVisible(owner)) owner = nullptr;
  const int code = ShowBox(owner, text, caption, icon, buttons);
  if (code > 0) return AnswerOf(code, buttons);
  // Nobody can see a box: the text goes where a script reads it.
  std::fprintf(stderr, "%s\n", platform::MakeOneLine(text).c_str());
  std::fflush(stderr);
  return buttons == platform::BoxButtons::YesNo ? answerWithoutUser : platform::BoxAnswer::Ok;
}
