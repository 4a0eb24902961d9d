#pragma once
// Message boxes through one small interface: the GUI installs a presenter that shows windows;
// without one (no display) the text goes to standard error and a question takes the answer that
// lets the run go on without harm.
#include <string>

namespace platform {

enum class BoxIcon { None, Error, Warning, Information, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons, BoxAnswer answerWithoutUser) = 0;
};

// Installs the presenter for the process (null restores standard error).
void SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// answerWithoutUser is what a run without a display takes for a question.
BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons = BoxButtons::Ok,
                         BoxAnswer answerWithoutUser = BoxAnswer::Ok);

}  // namespace platform
