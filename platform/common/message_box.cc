#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

#include "platform/text.h"

namespace platform {

namespace {
std::atomic<MessageBoxPresenter*> g_presenter{nullptr};
}

void SetMessageBoxPresenter(MessageBoxPresenter* presenter) { g_presenter.store(presenter); }

BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons, BoxAnswer answerWithoutUser) {
  if (MessageBoxPresenter* presenter = g_presenter.load())
    return presenter->Show(text, caption, icon, buttons, answerWithoutUser);
  // Without a display nobody can answer: report on standard error and go on.
  // One line, whatever the text holds: nothing in it can pass for a line of its own.
  std::string line = MakeOneLine(caption.empty() ? text : caption + ": " + text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return answerWithoutUser;
}

}  // namespace platform
