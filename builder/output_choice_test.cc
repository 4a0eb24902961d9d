/*
 * Tests the loop that asks for an output name, and the wording of its replace question. Scripted
 * prompts supply the dialog's results and the yes/no answers from queues and record what was
 * asked, so each case checks the result, the questions and the number of dialogs.
 */
#include "builder/output_choice.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_machine.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Hands out the chosen names in turn (none: cancelled) and answers the questions in turn.
class ScriptedPrompts : public IOutputPrompts {
 public:
  std::deque<std::optional<std::string>> choices;
  std::deque<bool> answers;
  std::vector<std::string> asked;
  int chooserOpened = 0;

  std::optional<std::string> ChooseFileToSave() override {
    ++chooserOpened;
    // A case must supply enough choices: front() on an empty deque is undefined. The same holds
    // for answers below.
    std::optional<std::string> choice = choices.front();
    choices.pop_front();
    return choice;
  }
  bool AskYesNo(const std::string& text) override {
    asked.push_back(text);
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class OutputChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_machine.Host("C:\\out"));
    // The only file in C:\out, so just the name setup.exe can lead to a question.
    testing_support::WriteTextFile(m_machine.Host("C:\\out") + "/setup.exe", "an earlier build");
  }
  testing_support::TempMachine m_machine;
};

const char kReplaceSetup[] = "A file named \"setup.exe\" already exists. Do you want to replace it?";

TEST_F(OutputChoiceTest, AnExistingFileUnderTheAppendedNameIsReplacedOnlyOnYes) {
  struct Case {
    const char* what;
    // One element for each time the dialog should open; nullopt stands for cancelling it.
    std::vector<std::optional<std::string>> choices;
    std::vector<bool> answers;
    std::optional<std::string> result;
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"Yes replaces", {"C:\\out\\setup"}, {true}, "C:\\out\\setup", {kReplaceSetup}},
      {"No asks for another name",
       {"C:\\out\\setup", "C:\\out\\other"}, {false}, "C:\\out\\other", {kReplaceSetup}},
      {"No, then cancel", {"C:\\out\\setup", std::nullopt}, {false}, std::nullopt,
       {kReplaceSetup}},
      // The save dialog has asked about the very name it gave.
      {"the name as chosen", {"C:\\out\\setup.exe"}, {}, "C:\\out\\setup.exe", {}},
      {"no such file", {"C:\\out\\fresh"}, {}, "C:\\out\\fresh", {}},
      // Build writes SETUP.EXE.exe, which is not there.
      {"the appended name differs in case", {"C:\\out\\SETUP.EXE"}, {}, "C:\\out\\SETUP.EXE", {}},
      {"cancelled", {std::nullopt}, {}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    prompts.choices.assign(c.choices.begin(), c.choices.end());
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(ChooseOutputPath(prompts), c.result) << c.what;
    // Cases with no expected question also have no answers queued.
    EXPECT_EQ(prompts.asked, c.asked) << c.what;
    // Equal counts mean that every scripted choice was used and the dialog was not opened again
    // after the name was settled.
    EXPECT_EQ(prompts.chooserOpened, static_cast<int>(c.choices.size())) << c.what;
  }
}

TEST(ReplaceQuestion, NamesTheLastPartOfThePath) {
  EXPECT_EQ(ReplaceQuestion("C:\\a b\\x.exe"),
            "A file named \"x.exe\" already exists. Do you want to replace it?");
  // Without a backslash the whole string is the name.
  EXPECT_EQ(ReplaceQuestion("x.exe"),
            "A file named \"x.exe\" already exists. Do you want to replace it?");
}

}  // namespace
