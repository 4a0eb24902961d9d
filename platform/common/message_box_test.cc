// Message boxes without a display go to standard error and take the given answer; a presenter,
// once installed, gets every box instead.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;

TEST(MessageBoxTest, WithoutPresenterWritesCaptionAndTextToStandardError) {
  // Two YesNo rows pass different answers, No and Yes, so a fixed reply could not pass both. The
  // "100%" row shows that text is written as it stands and not read as a format string, and the
  // row without a caption that the ": " goes too.
  const struct {
    const char* caption;
    const char* text;
    BoxButtons buttons;
    BoxAnswer answerWithoutUser;
    const char* line;
  } cases[] = {
      {"Glaven", "Only member of Administrator group can run Setup!", BoxButtons::Ok, BoxAnswer::Ok,
       "Glaven: Only member of Administrator group can run Setup!\n"},
      {"Setup", "Restart now? 100% done", BoxButtons::YesNo, BoxAnswer::No,
       "Setup: Restart now? 100% done\n"},
      {"Setup", "Go on?", BoxButtons::YesNo, BoxAnswer::Yes, "Setup: Go on?\n"},
      {"", "No caption", BoxButtons::Ok, BoxAnswer::Ok, "No caption\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    BoxAnswer answer = platform::ShowMessageBox(c.text, c.caption, BoxIcon::Question, c.buttons,
                                                c.answerWithoutUser);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(answer, c.answerWithoutUser);
  }
}

// Joins the five arguments into one string, so that a single comparison covers them all and their
// order.
class RecordingPresenter : public platform::MessageBoxPresenter {
 public:
  BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                 BoxButtons buttons, BoxAnswer answerWithoutUser) override {
    seen = caption + "|" + text + "|" + std::to_string(static_cast<int>(icon)) + "|" +
           std::to_string(static_cast<int>(buttons)) + "|" +
           std::to_string(static_cast<int>(answerWithoutUser));
    // Differs from the No that the test passes as answerWithoutUser, which shows whose answer
    // comes back.
    return BoxAnswer::Yes;
  }
  std::string seen;
};

TEST(MessageBoxTest, PresenterTakesOverUntilRemoved) {
  RecordingPresenter presenter;
  platform::SetMessageBoxPresenter(&presenter);
  testing::internal::CaptureStderr();
  BoxAnswer answer = platform::ShowMessageBox("Restart?", "Glaven", BoxIcon::Warning,
                                              BoxButtons::YesNo, BoxAnswer::No);
  // Removed before the checks, because the presenter is a local object and the global pointer
  // would outlive it.
  platform::SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(answer, BoxAnswer::Yes);
  // The enums count from zero in declaration order: Warning is 2, YesNo is 1 and No is 2.
  EXPECT_EQ(presenter.seen, "Glaven|Restart?|2|1|2");

  // With null stored the box is written out again; the defaulted last argument makes the answer
  // Ok.
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::ShowMessageBox("Back", "Glaven", BoxIcon::Error), BoxAnswer::Ok);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Glaven: Back\n");
}

}  // namespace
