// The wizard's real window, driven in-process with clicks and keys through XTest, over a real
// installation engine installing a small product into a fresh machine image.
#include "installer/view/q7_setup_dialog.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "core/package.h"
#include "core/signature.h"
#include "events/view/event_list_view.h"
#include "installer/process_values.h"
#include "installer/view/license_page.h"
#include "installer/view/setup_feedback_dlg.h"
#include "installer/view/static_header.h"
#include "installer/view/setup_info.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "testing/temp_machine.h"
#include "testing/view/gui_test_support.h"

namespace fs = std::filesystem;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::WaitUntil;
using testing_support::WriteTextFile;

namespace {

const std::string kQ7 = "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7";
const std::string kFixtures = GLAVEN_SOURCE_DIR "/testing/fixtures/product/";
const char kRegistrySection[] =
    "REGISTRY_SECTION\n"
    "CREATEKEY | HKLM | SOFTWARE\\Vorantis\\Q7 |\n"
    "SETVALUE | HKLM | SOFTWARE\\Vorantis\\Q7 | DWORD | Levels | 3 |\n";
const char kExitQuestion[] = "Exit Glaven Setup?";
const char kRestartQuestion[] = "Computer must be restarted for changes to take effect! Restart?";

// The wizard with its message boxes answered by the test, and a hook into the run.
class ScriptedWizard : public CQ7SetupDialog {
 public:
  using CQ7SetupDialog::CQ7SetupDialog;

  std::vector<std::string> asked;
  std::vector<PromptId> askedIds;
  platform::BoxAnswer answer = platform::BoxAnswer::No;
  std::function<void()> duringRun;  // once, when the run first lets the window work
  int pendingCalls = 0;

  void ProcessPendingMessages() override {
    ++pendingCalls;
    if (duringRun) {
      auto once = std::move(duringRun);
      duringRun = nullptr;
      once();
    }
    CQ7SetupDialog::ProcessPendingMessages();
  }

  platform::BoxAnswer Ask(const Prompt& prompt) override {
    asked.push_back(prompt.text);
    askedIds.push_back(prompt.id);
    return prompt.buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::Ok : answer;
  }
};

// Counts the input that has reached the windows, so that a test waits for its own click or
// key to be handled instead of sleeping.
class InputCounter : public wxEventFilter {
 public:
  InputCounter() { wxEvtHandler::AddFilter(this); }
  ~InputCounter() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    // A click acts on the release; a key on its first event, the frame's key hook.
    if (type == wxEVT_LEFT_UP) ++clicks;
    if (type == wxEVT_CHAR_HOOK) ++keys;
    return Event_Skip;
  }
  int clicks = 0;
  int keys = 0;
};

bool IsWithin(wxWindow* window, wxWindow* ancestor) {
  for (wxWindow* w = window; w; w = w->GetParent())
    if (w == ancestor) return true;
  return false;
}

// What the buttons show: caption and state of Back, Next and Cancel, and the skip box.
struct Buttons {
  bool back;
  std::string next;
  bool nextEnabled;
  bool cancel;
  bool operator==(const Buttons& o) const {
    return back == o.back && next == o.next && nextEnabled == o.nextEnabled &&
           cancel == o.cancel;
  }
};

class WizardTest : public testing::Test {
 protected:
  void SetUp() override {
    static const std::string path = std::string(GLAVEN_BIN_DIR) + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    setenv("GLAVEN_COMDLL_MARK", (m_machine.dir() + "/registered.txt").c_str(), 1);
    InitProcessValues();
    SetUpdateMode(false);

    m_wizard = new ScriptedWizard(BuildPackage(WithSetupScript()));
    wxTheApp->SetTopWindow(m_wizard);
    ASSERT_EQ(m_wizard->Initialise(false), CQ7SetupDialog::Start::Ready);
    m_wizard->Show();
    ASSERT_TRUE(WaitUntil([&] { return m_wizard->IsShownOnScreen(); }));
    // Without a window manager keys go to the window under the pointer.
    const wxRect header = Header()->GetScreenRect();
    m_sim.MouseMove(header.GetLeft() + header.GetWidth() / 2, header.GetTop() + 5);
    ASSERT_TRUE(WaitUntil([&] {
      return header.Contains(wxGetMousePosition()) && IsWithin(wxWindow::FindFocus(), m_wizard);
    })) << "the wizard did not get the keyboard";
  }
  void TearDown() override {
    m_wizard->Destroy();
    WaitUntil([&] { return !wxTheApp->IsScheduledForDestruction(m_wizard); });
  }

  virtual bool WithSetupScript() const { return true; }

  std::string BuildPackage(bool withSetupScript) {
    const std::string work = m_machine.dir() + "/work";
    fs::create_directories(work + "/keys");
    std::vector<uint8_t> privateBlob, publicBlob;
    EXPECT_TRUE(GenerateKeyBlobs(512, privateBlob, publicBlob));
    platform::WriteWholeFile(work + "/keys/private_key", privateBlob.data(), privateBlob.size());
    WriteTextFile(work + "/program.exe", "the installer's program part");
    const std::string output = work + "/setup.exe";
    CSetupPackage writer(work + "/program.exe", "", work + "/keys");
    writer.CopyProgramPart(output);
    auto add = [&](const std::string& folder, const std::string& name, const std::string& text) {
      const std::string source = work + "/" + name;
      WriteTextFile(source, text);
      writer.AddFileRecord(folder, name, source, 3);
    };
    add(kQ7, "Q7Admin.exe", "admin");
    // Enough records for the run to let the window work many times.
    for (int i = 0; i < 40; ++i) add(kQ7, "part" + std::to_string(i) + ".dat", "data");
    writer.AddFileRecord(kQ7, "q7clean_glaven.exe", kFixtures + "q7clean_glaven.exe", 3);
    writer.AddFileRecord(kQ7, "Q7MigrationExt.dll", GLAVEN_FIXTURE_DIR "/com_server.dll", 3);
    writer.AddFileRecord(kQ7 + "\\temp", "NDISInst.exe", kFixtures + "NDISInst.exe", 3);
    if (withSetupScript) add(kQ7 + "\\temp", "Builder_glaven.txt", kRegistrySection);
    writer.Finish();
    return output;
  }

  template <typename T>
  T* Find(int id) const {
    return dynamic_cast<T*>(m_wizard->FindWindow(id));
  }
  wxButton* Back() const { return Find<wxButton>(IDC_BACK); }
  wxButton* Next() const { return Find<wxButton>(IDC_NEXT); }
  wxButton* Cancel() const { return Find<wxButton>(IDC_WIZARD_CANCEL); }
  wxCheckBox* Skip() const { return Find<wxCheckBox>(IDC_SKIP); }
  wxRadioButton* Accept() const { return Find<wxRadioButton>(IDC_ACCEPT); }
  wxRadioButton* DoNotAccept() const {
    return Find<wxRadioButton>(IDC_DECLINE);
  }
  CStaticHeader* Header() const { return Find<CStaticHeader>(IDC_HEADER); }

  Buttons State() const {
    EXPECT_FALSE(Skip()->IsShown()) << "the skip box showed on page "
                                    << m_wizard->GetCurrentPageIndex();
    return {Back()->IsEnabled(), Next()->GetLabel().ToStdString(), Next()->IsEnabled(),
            Cancel()->IsEnabled()};
  }

  // Each returns once the window has handled its input (a click's handler may run a whole
  // installation, and a nested click inside it).
  void Click(wxWindow* window) {
    const wxRect rect = window->GetScreenRect();
    const int before = m_input.clicks;
    m_sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    m_sim.MouseClick();
    EXPECT_TRUE(WaitUntil([&] { return m_input.clicks > before; }, 10000))
        << "the click on " << window->GetId() << " did not arrive";
  }
  void Key(int key) {
    const int before = m_input.keys;
    m_sim.Char(key);
    EXPECT_TRUE(WaitUntil([&] { return m_input.keys > before; }, 10000))
        << "the key " << key << " did not arrive";
  }
  // Accept, Next, Finish, and wait for the run to end.
  void InstallToTheEnd() {
    AcceptAndGoToSummary();
    Click(Next());
    ASSERT_TRUE(WaitUntil([&] { return Finished(); }, 60000));
  }
  bool Finished() const { return m_wizard->GetFlow().GetProgressPage().IsFinished(); }
  void AcceptAndGoToSummary() {
    Click(Accept());
    Click(Next());
    ASSERT_EQ(m_wizard->GetCurrentPageIndex(), 1);
  }

  // The progress page's rows, for a failure message.
  std::string Rows() const {
    std::string text;
    for (const EventRow& row : m_wizard->GetProgressPage()->GetEventList().GetRows())
      text += row.strMessage + "\n";
    return text;
  }

  testing_support::TempMachine m_machine;
  ScriptedWizard* m_wizard = nullptr;
  wxUIActionSimulator m_sim;
  InputCounter m_input;
};

std::ostream& operator<<(std::ostream& out, const Buttons& b) {
  return out << "{back " << b.back << ", next \"" << b.next << "\" " << b.nextEnabled
             << ", cancel " << b.cancel << "}";
}

const Buttons kLicenseLocked{false, "Next", false, true};
const Buttons kLicenseAccepted{false, "Next", true, true};
const Buttons kSummary{true, "Finish", true, true};
const Buttons kInstalling{false, "OK", false, false};
const Buttons kDone{false, "OK", true, false};

TEST_F(WizardTest, LicenseHoldsNextUntilAcceptedAndSummaryGoesBackAsLeft) {
  EXPECT_EQ(m_wizard->GetCurrentPageIndex(), 0);
  EXPECT_EQ(m_wizard->GetTitle(), "Vorantis - Glaven Setup");
  EXPECT_TRUE(m_wizard->GetIcons().GetIcon(32).IsOk()) << "icon 473 is not the window's icon";
  EXPECT_EQ(State(), kLicenseLocked);
  EXPECT_TRUE(DoNotAccept()->GetValue());
  EXPECT_FALSE(Accept()->GetValue());
  // The keyboard starts on the page: Enter right away does nothing.
  EXPECT_EQ(wxWindow::FindFocus()->GetParent(), m_wizard->GetPage(0));
  Key(WXK_RETURN);
  EXPECT_EQ(m_wizard->GetCurrentPageIndex(), 0);
  EXPECT_THAT(m_wizard->asked, IsEmpty());
  EXPECT_EQ(Header()->GetTitle(), "License Agreement");
  EXPECT_EQ(Header()->GetSubtitle(),
            "In order to install Glaven on your computer you must accept the license agreement");
  EXPECT_THAT(Find<wxTextCtrl>(IDC_LICENSE_TEXT)->GetValue().ToStdString(),
              testing::StartsWith("GLAVEN END-USER LICENSE AGREEMENT"));

  Click(Accept());
  EXPECT_EQ(State(), kLicenseAccepted);
  Click(DoNotAccept());
  EXPECT_EQ(State(), kLicenseLocked);
  EXPECT_FALSE(Accept()->GetValue());

  // Enter with Next disabled stays; after accepting it moves on.
  Key(WXK_RETURN);
  EXPECT_EQ(m_wizard->GetCurrentPageIndex(), 0);
  Click(Accept());
  Key(WXK_RETURN);
  ASSERT_EQ(m_wizard->GetCurrentPageIndex(), 1);
  EXPECT_EQ(State(), kSummary);
  EXPECT_EQ(Header()->GetTitle(), "Glaven Setup Summary");
  const std::string lines = "- Regular program setup\n- Registry key creation\n- Shortcut creation\n";
  EXPECT_EQ(Find<wxStaticText>(IDC_OPERATIONS)->GetLabel().ToStdString(), lines);

  Click(Back());
  ASSERT_EQ(m_wizard->GetCurrentPageIndex(), 0);
  EXPECT_EQ(State(), kLicenseAccepted);
  EXPECT_TRUE(Accept()->GetValue());
  Click(Next());
  ASSERT_EQ(m_wizard->GetCurrentPageIndex(), 1);
  EXPECT_EQ(Header()->GetSubtitle(),
            "Here is a summary of the steps that will be performed. To change you can press "
            "back.\nTo proceed press Finish.");
  EXPECT_EQ(Find<wxStaticText>(IDC_OPERATIONS)->GetLabel().ToStdString(), lines);
  EXPECT_THAT(m_wizard->asked, IsEmpty());
  EXPECT_FALSE(m_wizard->HasEnded());
}

TEST_F(WizardTest, NoToTheExitQuestionLeavesEverythingAsItWas) {
  // Escape on the license page and Cancel on the summary page both ask.
  Key(WXK_ESCAPE);
  EXPECT_THAT(m_wizard->asked, ElementsAre(kExitQuestion));
  EXPECT_EQ(State(), kLicenseLocked);
  AcceptAndGoToSummary();
  Click(Cancel());
  Key(WXK_ESCAPE);
  EXPECT_THAT(m_wizard->asked, ElementsAre(kExitQuestion, kExitQuestion, kExitQuestion));
  EXPECT_EQ(m_wizard->GetCurrentPageIndex(), 1);
  EXPECT_EQ(State(), kSummary);
  EXPECT_FALSE(m_wizard->HasEnded());
  EXPECT_TRUE(m_wizard->IsShown());

  // The window's close box asks too; Yes ends the wizard with Cancel before anything ran.
  m_wizard->answer = platform::BoxAnswer::Yes;
  m_wizard->Close();  // the close event is handled at once
  EXPECT_EQ(m_wizard->asked.size(), 4u);
  EXPECT_EQ(m_wizard->GetEndResult(), kDialogCancel);
  EXPECT_EQ(m_wizard->GetExitCode(), 1);
  EXPECT_FALSE(fs::exists(m_machine.Host("C:\\Program Files\\Vorantis\\Q7")));
}

TEST_F(WizardTest, FinishRunsTheInstallationInTheWindowAndEscapeNeverLeaves) {
  AcceptAndGoToSummary();
  std::vector<std::string> seenDuringRun;
  Buttons whileRunning{};
  size_t rowsWhileRunning = 0;
  m_wizard->duringRun = [&] {
    whileRunning = State();
    EXPECT_EQ(m_wizard->GetCurrentPageIndex(), 2);
    EXPECT_TRUE(m_wizard->GetProgressPage()->IsShown());
    EXPECT_EQ(Header()->GetTitle(), "Installing product");
    EXPECT_EQ(Header()->GetSubtitle(), "Setup progress feedback");
    // Next, which had the focus, is disabled now: the page has taken the keyboard, so the keys
    // below reach the wizard, which drops them as it drops the clicks.
    wxWindow* focus = wxWindow::FindFocus();
    EXPECT_TRUE(focus && (focus == m_wizard->GetProgressPage() ||
                          m_wizard->GetProgressPage()->IsDescendant(focus)));
    const int dropped = m_wizard->GetDroppedInput();
    m_sim.Char(WXK_ESCAPE);
    m_sim.Char(WXK_RETURN);
    m_sim.Char(WXK_RETURN);
    const wxRect cancel = Cancel()->GetScreenRect();
    m_sim.MouseMove(cancel.GetLeft() + cancel.GetWidth() / 2, cancel.GetTop() + cancel.GetHeight() / 2);
    m_sim.MouseClick();
    EXPECT_TRUE(WaitUntil([&] { return m_wizard->GetDroppedInput() >= dropped + 4; }, 10000))
        << "the keys and the click did not arrive";
    rowsWhileRunning = m_wizard->GetProgressPage()->GetListView()->GetItemCount();
  };
  Click(Next());
  ASSERT_TRUE(WaitUntil([&] { return Finished(); }, 60000));

  EXPECT_EQ(whileRunning, kInstalling);
  EXPECT_GT(rowsWhileRunning, 0u) << "no rows showed while the run went on";
  EXPECT_GT(m_wizard->pendingCalls, 40);
  EXPECT_EQ(State(), kDone);
  EXPECT_EQ(m_wizard->GetFlow().GetOutcome(), RunOutcome::Succeeded) << Rows();
  CEventListView* rows = m_wizard->GetProgressPage()->GetListView();
  EXPECT_EQ(rows->GetItemText(rows->GetItemCount() - 1, 2),
            "*** Glaven SETUP COMPLETED SUCCESSFULLY ***");
  EXPECT_TRUE(rows->IsVisible(rows->GetItemCount() - 1));
  EXPECT_THAT(m_wizard->asked, IsEmpty())
      << "a key or click of the busy time asked something, during the run or after it";
  EXPECT_FALSE(m_wizard->HasEnded());
  // Ended now, without OK: the restart is still due.
  EXPECT_EQ(m_wizard->GetExitCode(), 3010);

  rows->SetFocus();
  Key(WXK_ESCAPE);
  EXPECT_THAT(m_wizard->asked, IsEmpty());
  EXPECT_FALSE(m_wizard->HasEnded());

  // Enter on the finished page is the OK button: the restart question, here answered No.
  const unsigned boots = platform::BootCount();
  Key(WXK_RETURN);
  EXPECT_THAT(m_wizard->asked, ElementsAre(kRestartQuestion));
  EXPECT_THAT(m_wizard->askedIds, ElementsAre(PromptId::RestartQuestion));
  EXPECT_EQ(m_wizard->GetEndResult(), kDialogOk);
  EXPECT_EQ(m_wizard->GetExitCode(), 0);
  EXPECT_EQ(platform::BootCount(), boots);
  EXPECT_TRUE(fs::exists(m_machine.Host("C:\\Program Files\\Vorantis\\Q7\\part39.dat")));
}

// OK on the finished page: the restart question (or the update's notice) and the restart.
struct RestartCase {
  const char* name;
  bool update;
  bool mayRestart;
  platform::BoxAnswer answer;
  std::vector<std::string> asked;
  std::vector<PromptId> ids;
  unsigned boots;
};

void PrintTo(const RestartCase& c, std::ostream* out) { *out << c.name; }
const char kUpdateNotice[] =
    "Computer restarts now in order changes to take effect! \r\n\r\nPlease save and close all "
    "opened applications.";
const char kRebootFailed[] = "System reboot failed. Please restart at a later time!";

class RestartTest : public WizardTest, public testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, OkAsksAndRestartsOnTheRestartAnswer) {
  const RestartCase& c = GetParam();
  ASSERT_EQ(testing_support::RunCommand(std::string("glaven-machine set shutdown-privilege ") +
                                        (c.mayRestart ? "yes" : "no")),
            0);
  InstallToTheEnd();
  ASSERT_EQ(State(), kDone) << Rows();
  // Update mode is fixed at start-up; here it only decides what OK says.
  SetUpdateMode(c.update);
  m_wizard->answer = c.answer;
  Click(Next());
  SetUpdateMode(false);
  EXPECT_EQ(m_wizard->asked, c.asked);
  EXPECT_EQ(m_wizard->askedIds, c.ids);
  EXPECT_EQ(platform::BootCount(), c.boots);
  EXPECT_EQ(m_wizard->GetEndResult(), kDialogOk);
  EXPECT_EQ(m_wizard->GetExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RestartTest,
    testing::Values(
        RestartCase{"Yes", false, true, platform::BoxAnswer::Yes, {kRestartQuestion},
                    {PromptId::RestartQuestion}, 1},
        RestartCase{"Update", true, true, platform::BoxAnswer::Ok, {kUpdateNotice},
                    {PromptId::UpdateRestartNotice}, 1},
        RestartCase{"Refused", false, false, platform::BoxAnswer::Yes,
                    {kRestartQuestion, kRebootFailed},
                    {PromptId::RestartQuestion, PromptId::RebootFailed}, 0}),
    [](const testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

class FailingWizardTest : public WizardTest {
 protected:
  bool WithSetupScript() const override { return false; }
};

TEST_F(FailingWizardTest, AFailedRunClosesOnOkWithoutRestartAndExitsWithFour) {
  InstallToTheEnd();
  EXPECT_EQ(State(), kDone);
  EXPECT_EQ(m_wizard->GetFlow().GetOutcome(), RunOutcome::FailedSecondPass) << Rows();
  // The missing setup script is an unexpected error of the second pass.
  EXPECT_THAT(m_wizard->asked,
              ElementsAre("Unexpected error occured",
                          "Setup failed. Please wait while uninstall completes!!!",
                          "Uninstall completed!!!"));
  EXPECT_THAT(m_wizard->askedIds,
              ElementsAre(PromptId::UnexpectedError, PromptId::SetupFailed,
                          PromptId::UninstallDone));
  Click(Next());
  EXPECT_EQ(m_wizard->asked.size(), 3u) << "a failed run offered a restart";
  EXPECT_EQ(m_wizard->GetEndResult(), kDialogOk);
  EXPECT_EQ(m_wizard->GetExitCode(), 4);
  EXPECT_EQ(platform::BootCount(), 0u);
}

// The pre-setup notice runs while the frame initialises, before any page exists; a cancel there
// ends the setup without a window.
TEST(WizardNotice, RunsBeforeThePagesAndACancelThereShowsNothing) {
  testing_support::TempMachine machine;
  InitProcessValues();
  const std::string mark = machine.dir() + "/notice.txt";
  setenv("GLAVEN_NOTICE_MARK", mark.c_str(), 1);
  for (const char* answer : {"cancel", "continue"}) {
    SCOPED_TRACE(answer);
    setenv("GLAVEN_NOTICE_ANSWER", answer, 1);
    fs::remove(mark);
    auto* wizard = new CQ7SetupDialog(machine.dir() + "/no package here");
    const bool shown = wizard->Initialise(true) == CQ7SetupDialog::Start::Ready;
    EXPECT_TRUE(fs::exists(mark)) << "the notice did not run";
    EXPECT_EQ(shown, std::string(answer) != "cancel");
    EXPECT_FALSE(wizard->IsShown());
    // Pages are made only after the notice, and only when the setup goes on.
    EXPECT_EQ(wizard->GetPage(0)->GetParent() != nullptr, shown);
    if (!shown) {
      EXPECT_EQ(wizard->GetExitCode(), 1);
    }
    wizard->Destroy();
    WaitUntil([&] { return !wxTheApp->IsScheduledForDestruction(wizard); });
  }
  unsetenv("GLAVEN_NOTICE_ANSWER");
  unsetenv("GLAVEN_NOTICE_MARK");
}

// None of the three pages is skippable; a page that were would get the box and its state.
TEST_F(WizardTest, ASkippablePageShowsTheSkipBoxAndFollowsIt) {
  CWizardPage& rules = m_wizard->GetFlow().GetPage(1);
  CSetupPage* summary = m_wizard->GetPage(1);
  rules.SetSkippable(true);
  rules.SetSkipped(true);
  AcceptAndGoToSummary();
  ASSERT_TRUE(Skip()->IsShown());
  EXPECT_TRUE(Skip()->GetValue());
  EXPECT_FALSE(summary->IsThisEnabled());
  Click(Skip());
  EXPECT_FALSE(Skip()->GetValue());
  EXPECT_FALSE(rules.IsSkipped());
  EXPECT_TRUE(summary->IsThisEnabled());
  Click(Back());
  EXPECT_FALSE(Skip()->IsShown());
}

TEST_F(WizardTest, ADisabledPageDisablesEveryControlOnIt) {
  for (size_t i = 0; i < m_wizard->GetPageCount(); ++i) {
    CSetupPage* page = m_wizard->GetPage(static_cast<int>(i));
    ASSERT_FALSE(page->GetChildren().empty()) << i;
    page->Enable(false);
    for (wxWindow* child : page->GetChildren()) EXPECT_FALSE(child->IsThisEnabled()) << i;
    page->Enable(true);
    for (wxWindow* child : page->GetChildren()) EXPECT_TRUE(child->IsThisEnabled()) << i;
  }
}

}  // namespace
