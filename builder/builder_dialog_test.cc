#include "builder/builder_dialog.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/package.h"
#include "core/signature.h"
#include "platform/files.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

// Answers as the desktop would, in host paths, and notes what it was asked, in order.
struct ScriptedFace : IBuilderDialogFace {
  std::deque<bool> yesNo;
  std::optional<std::string> folder, fileToOpen;
  std::deque<std::optional<std::string>> saves;
  std::vector<std::string> calls;

  bool AskYesNo(const std::string& text) override {
    calls.push_back("ask: " + text);
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
  }
  std::optional<std::string> ChooseFolder(const std::string& title, unsigned flags,
                                          const std::string& start) override {
    calls.push_back("folder: " + title + " " + std::to_string(flags) + " at " + start);
    return folder;
  }
  std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                              const std::string& start) override {
    calls.push_back("open: " + filter + " at " + start);
    return fileToOpen;
  }
  std::optional<std::string> ChooseFileToSave(const std::string& filter) override {
    calls.push_back("save: " + filter);
    std::optional<std::string> next = saves.front();
    saves.pop_front();
    return next;
  }
  void BeginWork() override { calls.push_back("begin work"); }
  void EndWork() override { calls.push_back("end work"); }
};

// The current folder C:\work holding a builder configuration: one source and a key.
class BuilderDialogModelTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(machine_.Host("C:\\work\\files"));
    fs::create_directories(machine_.Host("C:\\out"));
    WriteTextFile(machine_.Host("C:\\work\\files\\a.txt"), "alpha");
    WriteTextFile(machine_.Host("C:\\work\\Builder_glaven.txt"),
                  "FILE_PACK_SECTION\r\nfiles\\a.txt|X|a.txt|any|\r\n");
    std::vector<uint8_t> privateBlob, publicBlob;
    ASSERT_TRUE(GenerateKeyBlobs(512, privateBlob, publicBlob));
    ASSERT_TRUE(platform::WriteWholeFile("C:\\work\\private_key", privateBlob.data(),
                                         privateBlob.size()));
    fs::current_path(machine_.Host("C:\\work"));
  }
  void TearDown() override { fs::current_path(previous_); }

  TempMachine machine_;
  fs::path previous_ = fs::current_path();
  ScriptedFace face_;
  std::vector<std::string> sounds_;
};

TEST_F(BuilderDialogModelTest, StartsOnTheCurrentFolderAndItsCleanupProgram) {
  CBuilderDialogModel model(face_);
  fs::current_path(machine_.Host("C:\\out"));  // where the dialog is when it starts counts
  model.Start();
  EXPECT_EQ(model.GetConfigFolder(), "C:\\out");
  EXPECT_EQ(model.GetSourceExecutable(), "C:\\out\\q7clean_glaven.exe");
  fs::current_path(machine_.Host("C:\\work"));
  model.Start();
  EXPECT_EQ(model.GetConfigFolder(), "C:\\work");
  EXPECT_EQ(model.GetSourceExecutable(), "C:\\work\\q7clean_glaven.exe");
  EXPECT_TRUE(model.GetEventList().GetRows().empty());
  EXPECT_TRUE(face_.calls.empty());
}

// The choosers open on the path shown, in the desktop's form, and what they give is shown in
// Windows form; cancelled or empty, nothing changes.
TEST_F(BuilderDialogModelTest, ChoosersOpenOnThePathShownAndChangeItOnlyWhenTheyGiveOne) {
  const std::string work = machine_.Host("C:\\work");
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    bool changed;
    std::string folder, source;  // shown afterwards
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, false, "C:\\work", "C:\\work\\q7clean_glaven.exe"},
      {"empty", std::string(), false, "C:\\work", "C:\\work\\q7clean_glaven.exe"},
      {"inside the image", machine_.Host("C:\\out"), true, "C:\\out", "C:\\out"},
      {"outside the image", "/tmp", true, "Z:\\tmp", "Z:\\tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBuilderDialogModel model(face_);
    model.Start();
    face_.calls.clear();
    face_.folder = face_.fileToOpen = c.answer;
    EXPECT_EQ(model.ChooseConfigFolder(), c.changed);
    EXPECT_EQ(model.ChooseSourceExecutable(), c.changed);
    EXPECT_EQ(model.GetConfigFolder(), c.folder);
    EXPECT_EQ(model.GetSourceExecutable(), c.source);
    EXPECT_THAT(face_.calls,
                ElementsAre("folder: Select Directory 9 at " + work,
                            "open: Setup Files (*.exe)|*.exe|| at " + work +
                                "/q7clean_glaven.exe"));
  }
}

TEST_F(BuilderDialogModelTest, BuildAsksTheSigningQuestionThenTheOutputAndWorksAfterTheChoice) {
  CBuilderDialogModel model(face_, [this](const std::string& s) { sounds_.push_back(s); });
  model.Start();
  // Cancelled save: nothing is worked on.
  face_.yesNo = {false};
  face_.saves = {std::nullopt};
  EXPECT_EQ(model.Build(), JobResult::Cancelled);
  EXPECT_THAT(face_.calls, ElementsAre("ask: Would you like to sign files before packaging?",
                                       "save: Setup Files (*.exe)|*.exe||"));

  face_.calls.clear();
  face_.yesNo = {false};
  face_.saves = {machine_.Host("C:\\out\\setup")};
  EXPECT_EQ(model.Build(), JobResult::Succeeded);
  EXPECT_THAT(face_.calls,
              ElementsAre("ask: Would you like to sign files before packaging?",
                          "save: Setup Files (*.exe)|*.exe||", "begin work", "end work"));
  ASSERT_FALSE(model.GetEventList().GetRows().empty());
  EXPECT_EQ(model.GetEventList().GetRows().back().strMessage, "packaging finished");
  CSetupPackage built("C:\\out\\setup.exe", "", "");
  EXPECT_TRUE(built.m_bPackagePresent);
  EXPECT_TRUE(sounds_.empty());

  // Sign Exe works from the start and plays the error's sound into the same list.
  face_.calls.clear();
  EXPECT_EQ(model.SignExe(), JobResult::Failed);  // C:\work\q7clean_glaven.exe is not there
  EXPECT_THAT(face_.calls, ElementsAre("begin work", "end work"));
  EXPECT_FALSE(sounds_.empty());
  EXPECT_EQ(model.GetEventList().GetRows().front().strMessage.rfind("packing file", 0), 0u);
}

}  // namespace
