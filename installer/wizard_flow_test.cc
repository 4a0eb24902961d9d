// The wizard's behaviour without any window: a recording face shows what a window would show,
// and a scripted run stands in for the installation.
#include "installer/wizard_flow.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/resource_ids.h"
#include "installer/exit_codes.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Compared against the recorded prompt text, so rewording the question in the wizard fails the
// exit tests here.
const char kExitQuestion[] = "Exit Glaven Setup?";

// Keeps what a window would show after the flow's calls, and answers the boxes.
class RecordingFace : public IWizardFace {
 public:
  void ShowPage(int index) override { shownPage = index; }
  void EnablePage(int index, bool enable) override { pageEnabled[index] = enable; }
  void EnableButton(WizardButton button, bool enable) override { enabled[button] = enable; }
  void SetButtonCaption(WizardButton button, const std::string& caption) override {
    captions[button] = caption;
  }
  void ShowSkipBox(bool show, bool checked) override {
    skipShown = show;
    skipChecked = checked;
  }
  void SetHeaderTexts(const std::string& t, const std::string& s) override {
    title = t;
    subtitle = s;
  }
  void SetPageText(int page, int controlId, const std::string& text) override {
    pageTexts.push_back({page, controlId, text});
  }
  void SetPageCheck(int page, int controlId, bool checked) override {
    checks[{page, controlId}] = checked;
  }
  WizardControl FocusedControl() const override { return focus; }
  void FocusControl(WizardControl control) override { focus = control; }
  platform::BoxAnswer Ask(const Prompt& prompt) override {
    asked.push_back(prompt.text);
    askedIds.push_back(prompt.id);
    return prompt.buttons == platform::BoxButtons::YesNo ? answer : platform::BoxAnswer::Ok;
  }
  void EndDialog(int result) override { endResults.push_back(result); }
  void OnRunStarting() override { runStartedOnPage = shownPage; }
  void ProcessPendingMessages() override {
    if (duringRun) {
      auto once = std::move(duringRun);
      duringRun = nullptr;
      once();
    }
  }
  void OnStepStarting() override {}
  void WhileWaiting() override { ++waits; }
  void OnRunEnded() override { runEndedOnPage = shownPage; }

  struct PageText {
    int page, control;
    std::string text;
    bool operator==(const PageText& o) const {
      return page == o.page && control == o.control && text == o.text;
    }
  };

  // As a freshly made dialog from its template: all enabled, Next reads "Next", no page shown.
  int shownPage = -1;
  std::map<int, bool> pageEnabled;
  std::map<WizardButton, bool> enabled = {
      {WizardButton::Back, true}, {WizardButton::Next, true}, {WizardButton::Cancel, true}};
  std::map<WizardButton, std::string> captions = {{WizardButton::Next, "Next"}};
  bool skipShown = true;  // shown in the template; the flow must hide it
  bool skipChecked = false;
  std::string title, subtitle;
  std::vector<PageText> pageTexts;
  std::vector<std::string> asked;
  std::vector<PromptId> askedIds;
  platform::BoxAnswer answer = platform::BoxAnswer::No;
  std::vector<int> endResults;
  int runStartedOnPage = -1;
  int runEndedOnPage = -1;
  int waits = 0;
  std::map<std::pair<int, int>, bool> checks;  // (page, control) -> ticked
  WizardControl focus = WizardControl::Elsewhere;
  std::function<void()> duringRun;  // once, when the run first lets the window work
};

// The installation as the engine drives its host: rows, a pump, then the closing steps.
class ScriptedRun : public IInstallationRun {
 public:
  ScriptedRun(IInstallationHost& host, CEventList& list, RunOutcome outcome, int& runs,
              int& finishes)
      : m_host(host), m_list(list), m_planned(outcome), m_runs(runs), m_finishes(finishes) {}
  void RunInstallation() override {
    ++m_runs;
    m_list.AddMessage(EVENT_INFO, "a row");
    m_host.ProcessPendingMessages();
    m_host.WhileWaiting();
    m_host.EnableNext(true);
    m_host.EnableCancel(false);
    m_outcome = m_planned;
  }
  void OnFinish() override {
    ++m_finishes;
    m_host.EndDialog(kDialogOk);
  }
  RunOutcome GetOutcome() const override { return m_outcome; }

 private:
  IInstallationHost& m_host;
  CEventList& m_list;
  RunOutcome m_planned;
  RunOutcome m_outcome = RunOutcome::NotRun;
  int& m_runs;
  int& m_finishes;
};

struct Buttons {
  int page;
  bool back;
  std::string next;
  bool nextEnabled;
  bool cancel;
  bool operator==(const Buttons& o) const {
    return page == o.page && back == o.back && next == o.next && nextEnabled == o.nextEnabled &&
           cancel == o.cancel;
  }
};

// The test library uses this to print a mismatch in readable form; the flags come out as 0 or 1.
std::ostream& operator<<(std::ostream& out, const Buttons& b) {
  return out << "{page " << b.page << ", back " << b.back << ", next \"" << b.next << "\" "
             << b.nextEnabled << ", cancel " << b.cancel << "}";
}

const Buttons kLicenseLocked{0, false, "Next", false, true};
const Buttons kLicenseAccepted{0, false, "Next", true, true};
const Buttons kSummary{1, true, "Finish", true, true};
const Buttons kInstalling{2, false, "OK", false, false};
const Buttons kDone{2, false, "OK", true, false};

class WizardFlowTest : public testing::Test {
 protected:
  // The outcome is copied into the maker, since a reference to the parameter would dangle once the
  // constructor returns. The counters are reached through this.
  explicit WizardFlowTest(RunOutcome outcome = RunOutcome::Succeeded)
      : flow(face, [this, outcome](IInstallationHost& host, CEventList& list) {
          return std::make_unique<ScriptedRun>(host, list, outcome, runs, finishes);
        }) {}

  void SetUp() override { flow.Start(); }

  // What the face shows; it must agree with what the flow says of itself.
  Buttons State() {
    const Buttons shown{face.shownPage, face.enabled[WizardButton::Back],
                        face.captions[WizardButton::Next], face.enabled[WizardButton::Next],
                        face.enabled[WizardButton::Cancel]};
    const Buttons model{flow.GetCurrentPage(), flow.IsButtonEnabled(WizardButton::Back),
                        flow.GetNextCaption(), flow.IsButtonEnabled(WizardButton::Next),
                        flow.IsButtonEnabled(WizardButton::Cancel)};
    EXPECT_EQ(shown, model) << "the face was not told";
    // This makes State() unfit for a page that shows its skip box; the test of a skippable page
    // has to read the face directly.
    EXPECT_FALSE(face.skipShown) << "the skip box showed on page " << face.shownPage;
    return shown;
  }

  void GoToSummary() {
    flow.GetLicensePage().SetAccepted(true);
    flow.OnNext();
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(State(), kSummary);
  }

  RecordingFace face;
  int runs = 0;
  int finishes = 0;
  // Must stay the last member: members are built in declaration order and destroyed in reverse, so
  // the face and both counters exist before the flow and its run use them, and outlive both.
  CWizardFlow flow;
};

TEST_F(WizardFlowTest, ButtonsAtEveryStepFromTheLicenseToTheEnd) {
  struct Step {
    const char* what;
    std::function<void()> action;
    Buttons expected;
  };
  Buttons whileRunning{};
  face.duringRun = [&] { whileRunning = State(); };
  CLicensePageModel& license = flow.GetLicensePage();
  const std::vector<Step> steps = {
      {"start", [] {}, kLicenseLocked},
      {"Next while not accepted", [&] { flow.OnNext(); }, kLicenseLocked},
      {"Back on the first page", [&] { flow.OnBack(); }, kLicenseLocked},
      {"accept", [&] { license.SetAccepted(true); }, kLicenseAccepted},
      {"do not accept", [&] { license.SetAccepted(false); }, kLicenseLocked},
      {"accept again", [&] { license.SetAccepted(true); }, kLicenseAccepted},
      {"OK command on the license", [&] { flow.OnOkCommand(); }, kLicenseAccepted},
      {"Next", [&] { flow.OnNext(); }, kSummary},
      {"Back keeps the choice", [&] { flow.OnBack(); }, kLicenseAccepted},
      {"Next again", [&] { flow.OnNext(); }, kSummary},
      {"Enter in the summary", [&] { flow.OnEnterInPage(); }, kSummary},
      {"OK command on the summary", [&] { flow.OnOkCommand(); }, kSummary},
      {"Finish runs to the end", [&] { flow.OnNext(); }, kDone},
      {"Back after the run", [&] { flow.OnBack(); }, kDone},
      {"Escape after the run", [&] { flow.OnEscape(); }, kDone},
      {"Cancel after the run", [&] { flow.OnCancel(); }, kDone},
  };
  for (const Step& step : steps) {
    step.action();
    EXPECT_EQ(State(), step.expected) << step.what;
  }
  EXPECT_TRUE(license.IsAccepted());
  EXPECT_EQ(whileRunning, kInstalling);
  EXPECT_EQ(face.runStartedOnPage, 2) << "the run started before the progress page showed";
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(flow.GetProgressPage().IsFinished());
  EXPECT_THAT(face.asked, IsEmpty());
  EXPECT_EQ(finishes, 0);
  EXPECT_FALSE(flow.HasEnded());

  // OK ends the wizard through the run's end (the restart question lives there).
  flow.OnNext();
  EXPECT_EQ(finishes, 1);
  EXPECT_THAT(face.endResults, ElementsAre(kDialogOk));
  EXPECT_EQ(flow.GetExitCode(), kExitSuccess);
  // Nothing more reaches the run once the wizard has ended.
  flow.OnNext();
  flow.OnOkCommand();
  EXPECT_EQ(finishes, 1);
}

TEST_F(WizardFlowTest, EachPageSetsItsHeaderAndTheSummaryItsListOnce) {
  EXPECT_EQ(face.title, "License Agreement");
  EXPECT_EQ(face.subtitle,
            "In order to install Glaven on your computer you must accept the license agreement");
  GoToSummary();
  EXPECT_EQ(face.title, "Glaven Setup Summary");
  EXPECT_EQ(face.subtitle,
            "Here is a summary of the steps that will be performed. To change you can press "
            "back.\nTo proceed press Finish.");
  flow.OnBack();
  flow.OnNext();
  const RecordingFace::PageText list{
      1, 1038, "- Regular program setup\n- Registry key creation\n- Shortcut creation\n"};
  // Two visits give two identical entries. If the list grew on each visit, the second would carry
  // six lines instead of three.
  EXPECT_THAT(face.pageTexts, ElementsAre(list, list));
  std::string titleWhileRunning;
  face.duringRun = [&] { titleWhileRunning = face.title + " / " + face.subtitle; };
  flow.OnNext();
  EXPECT_EQ(titleWhileRunning, "Installing product / Setup progress feedback");
  EXPECT_EQ(flow.GetEventList().GetRows().size(), 1u) << "the run reports into the progress page";
}

TEST_F(WizardFlowTest, EnterMovesOnOnlyWhereNextWouldAndNeverDuringTheRun) {
  // With Next disabled the license page's OnOK does nothing; after acceptance the same key acts as
  // Next.
  flow.OnEnterInPage();
  EXPECT_EQ(State(), kLicenseLocked);
  flow.GetLicensePage().SetAccepted(true);
  flow.OnEnterInPage();
  EXPECT_EQ(State(), kSummary);
  // These arrive before RunInstallation has returned, while m_bFinished is still false, so the
  // progress page drops the Enter.
  face.duringRun = [&] {
    flow.OnEnterInPage();
    flow.OnOkCommand();
    flow.OnEscape();
  };
  flow.OnNext();
  EXPECT_EQ(finishes, 0) << "Enter ended the wizard during the run";
  EXPECT_THAT(face.asked, IsEmpty()) << "Escape on the progress page asked";
  // Once the run has returned, Enter in the page is the OK button.
  flow.OnEnterInPage();
  EXPECT_EQ(finishes, 1);
}

TEST_F(WizardFlowTest, NoToTheExitQuestionLeavesEverythingAndYesEndsWithCancel) {
  // The face answers No by default, so this attempt and the two on the summary each ask and change
  // nothing.
  flow.OnEscape();
  EXPECT_EQ(State(), kLicenseLocked);
  GoToSummary();
  flow.OnCancel();
  flow.OnEscape();
  EXPECT_THAT(face.asked, ElementsAre(kExitQuestion, kExitQuestion, kExitQuestion));
  EXPECT_THAT(face.askedIds, ElementsAre(PromptId::ExitQuestion, PromptId::ExitQuestion,
                                         PromptId::ExitQuestion));
  EXPECT_EQ(State(), kSummary);
  EXPECT_FALSE(flow.HasEnded());

  face.answer = platform::BoxAnswer::Yes;
  flow.OnCancel();
  EXPECT_THAT(face.endResults, ElementsAre(kDialogCancel));
  EXPECT_EQ(flow.GetEndResult(), kDialogCancel);
  EXPECT_EQ(flow.GetExitCode(), kExitCancelled);
  // An ended wizard starts nothing.
  flow.OnNext();
  flow.OnCancel();
  // OnNext on the summary would have been Finish, so 0 shows that the ended wizard holds the run
  // back.
  EXPECT_EQ(runs, 0);
  // Three questions answered No and one answered Yes; the OnCancel after the end adds none.
  EXPECT_EQ(face.asked.size(), 4u);
}

TEST_F(WizardFlowTest, NothingTheUserDoesDuringTheRunActsAndCancelStaysDisabled) {
  GoToSummary();
  face.answer = platform::BoxAnswer::Yes;
  face.focus = WizardControl::Next;
  face.duringRun = [&] {
    EXPECT_TRUE(flow.IsRunning());
    flow.OnCancel();
    flow.OnEscape();
    flow.OnNext();
    flow.OnBack();
    flow.OnOkCommand();
    flow.OnEnterInPage();
    for (WizardControl focus : {WizardControl::Back, WizardControl::Next, WizardControl::Cancel,
                                WizardControl::SkipBox, WizardControl::Page,
                                WizardControl::Elsewhere}) {
      flow.OnKey(WizardKey::Enter, focus);
      flow.OnKey(WizardKey::Escape, focus);
    }
  };
  flow.OnNext();
  EXPECT_THAT(face.asked, IsEmpty());
  EXPECT_THAT(face.endResults, IsEmpty());
  EXPECT_EQ(finishes, 0);
  EXPECT_EQ(face.waits, 1) << "the run's waits do not reach the face";
  EXPECT_EQ(face.runEndedOnPage, 2);
  EXPECT_FALSE(flow.IsRunning());
  EXPECT_EQ(State(), kDone);
  // Closed now by anything but OK (the system ends the program): the restart is still due.
  EXPECT_EQ(flow.GetExitCode(), kExitRestartDue);
  flow.OnKey(WizardKey::Enter, WizardControl::Page);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(flow.GetExitCode(), kExitSuccess);
}

// Enter and Escape as the faces report them: the key, and where the keyboard is.
TEST_F(WizardFlowTest, EnterAndEscapeByPageAndFocus) {
  enum Effect { Stays, Forward, Backward, Asks, Finishes };
  struct Case {
    int page;  // 0 not accepted, 1 accepted, 2 summary, 3 done
    WizardKey key;
    WizardControl focus;
    Effect effect;
  };
  using K = WizardKey;
  using F = WizardControl;
  const Case cases[] = {
      {0, K::Enter, F::Page, Stays},        {0, K::Enter, F::Elsewhere, Stays},
      {0, K::Enter, F::Cancel, Asks},       {0, K::Escape, F::Page, Asks},
      {0, K::Escape, F::Next, Asks},        {1, K::Enter, F::Page, Forward},
      {1, K::Enter, F::Next, Forward},      {1, K::Enter, F::SkipBox, Stays},
      {1, K::Enter, F::Elsewhere, Stays},   {1, K::Enter, F::Back, Stays},
      {2, K::Enter, F::Next, Forward},      {2, K::Enter, F::Back, Backward},
      {2, K::Enter, F::Page, Stays},        {2, K::Enter, F::Elsewhere, Stays},
      {2, K::Escape, F::Elsewhere, Asks},   {2, K::Enter, F::Cancel, Asks},
      {3, K::Enter, F::Page, Finishes},     {3, K::Enter, F::Next, Finishes},
      {3, K::Enter, F::Elsewhere, Finishes}, {3, K::Escape, F::Page, Stays},
      {3, K::Enter, F::Cancel, Stays},      {3, K::Enter, F::Back, Stays},
  };
  for (const Case& c : cases) {
    RecordingFace face;
    int runs = 0, finishes = 0;
    CWizardFlow flow(face, [&](IInstallationHost& host, CEventList& list) {
      return std::make_unique<ScriptedRun>(host, list, RunOutcome::Succeeded, runs, finishes);
    });
    flow.Start();
    if (c.page >= 1) flow.GetLicensePage().SetAccepted(true);
    if (c.page >= 2) flow.OnNext();
    if (c.page >= 3) flow.OnNext();
    const int page = flow.GetCurrentPage();
    flow.OnKey(c.key, c.focus);
    const Effect effect = !face.asked.empty()               ? Asks
                          : finishes > 0                    ? Finishes
                          : flow.GetCurrentPage() > page    ? Forward
                          : flow.GetCurrentPage() < page    ? Backward
                                                            : Stays;
    EXPECT_EQ(effect, c.effect) << "page state " << c.page << ", key "
                                << static_cast<int>(c.key) << ", focus "
                                << static_cast<int>(c.focus);
  }
}

TEST_F(WizardFlowTest, TheKeyboardStaysOnBackOrNextWhileTheyWorkElseGoesToThePage) {
  EXPECT_EQ(face.focus, WizardControl::Page) << "the wizard starts on the agreement";
  EXPECT_EQ(flow.GetStartingFocus(), WizardControl::Page);
  flow.GetLicensePage().SetAccepted(true);
  // Enter in the page: the summary has nothing for the keyboard, Next takes it.
  flow.OnKey(WizardKey::Enter, WizardControl::Page);
  EXPECT_EQ(face.focus, WizardControl::Next);
  face.focus = WizardControl::Back;
  flow.OnBack();
  EXPECT_EQ(face.focus, WizardControl::Page) << "Back is disabled on the first page";
  face.focus = WizardControl::Next;
  flow.OnNext();
  EXPECT_EQ(face.focus, WizardControl::Next) << "a click on Next keeps it there";
  face.focus = WizardControl::Back;
  flow.OnBack();
  face.focus = WizardControl::Next;
  flow.OnNext();
  WizardControl duringRun = WizardControl::Elsewhere;
  face.duringRun = [&] { duringRun = face.focus; };
  flow.OnNext();
  EXPECT_EQ(duringRun, WizardControl::Page) << "Finish, now disabled, kept the keyboard";
  // Refusing the agreement takes the keyboard off Next as it disables it.
  RecordingFace other;
  int runs = 0, finishes = 0;
  CWizardFlow second(other, [&](IInstallationHost& host, CEventList& list) {
    return std::make_unique<ScriptedRun>(host, list, RunOutcome::Succeeded, runs, finishes);
  });
  second.Start();
  second.GetLicensePage().SetAccepted(true);
  other.focus = WizardControl::Next;
  second.GetLicensePage().SetAccepted(false);
  EXPECT_EQ(other.focus, WizardControl::Page);
}

TEST_F(WizardFlowTest, TheLicenseStartsNotAcceptedAndEachChoiceClearsTheOther) {
  using Checks = std::map<std::pair<int, int>, bool>;
  EXPECT_EQ(face.checks, (Checks{{{0, IDC_ACCEPT}, false}, {{0, IDC_DECLINE}, true}}));
  flow.GetLicensePage().SetAccepted(true);
  EXPECT_EQ(face.checks, (Checks{{{0, IDC_ACCEPT}, true}, {{0, IDC_DECLINE}, false}}));
  flow.GetLicensePage().SetAccepted(false);
  EXPECT_EQ(face.checks, (Checks{{{0, IDC_ACCEPT}, false}, {{0, IDC_DECLINE}, true}}));
}

TEST(WizardFlowNotice, ACancelInTheNoticeEndsWithOne) {
  for (bool cancelled : {true, false}) {
    RecordingFace face;
    int runs = 0, finishes = 0, notices = 0;
    CWizardFlow flow(
        face,
        [&](IInstallationHost& host, CEventList& list) {
          return std::make_unique<ScriptedRun>(host, list, RunOutcome::Succeeded, runs, finishes);
        },
        [&] {
          ++notices;
          return cancelled;
        });
    EXPECT_EQ(flow.RunPreSetupNotice(), cancelled);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(face.shownPage, -1) << "the notice showed a page";
    EXPECT_EQ(flow.GetExitCode(), kExitCancelled);
  }
}

class FailedRunFlowTest : public WizardFlowTest {
 protected:
  // TEST_F builds its fixture without arguments, so another outcome needs a derived fixture.
  FailedRunFlowTest() : WizardFlowTest(RunOutcome::FailedSecondPass) {}
};

TEST_F(FailedRunFlowTest, AFailedRunEndsOnOkWithTheFailureCode) {
  GoToSummary();
  flow.OnNext();
  EXPECT_EQ(State(), kDone);
  flow.OnNext();
  // The dialog result is the same as after a success; the exit code is what tells the failure.
  EXPECT_THAT(face.endResults, ElementsAre(kDialogOk));
  EXPECT_EQ(flow.GetExitCode(), kExitInstallFailed);
}

TEST_F(WizardFlowTest, ASkippablePageShowsTheBoxWithItsStateAndFollowsIt) {
  CWizardPage& summary = flow.GetPage(1);
  summary.SetSkippable(true);
  summary.SetSkipped(true);
  flow.GetLicensePage().SetAccepted(true);
  flow.OnNext();
  EXPECT_TRUE(face.skipShown);
  EXPECT_TRUE(face.skipChecked);
  EXPECT_TRUE(flow.IsSkipBoxShown());
  EXPECT_FALSE(face.pageEnabled.at(1));
  flow.OnSkip(false);
  EXPECT_FALSE(summary.IsSkipped());
  EXPECT_TRUE(face.pageEnabled.at(1));
  flow.OnSkip(true);
  EXPECT_TRUE(summary.IsSkipped());
  EXPECT_FALSE(face.pageEnabled.at(1));
  flow.OnBack();
  EXPECT_FALSE(face.skipShown);
  EXPECT_FALSE(flow.IsSkipBoxShown());
  // The box of a page that is not shown changes nothing.
  flow.OnSkip(false);
  EXPECT_TRUE(summary.IsSkipped());
}

// A restart still due changes the code of a success alone: 0 becomes 3010, while 1 and 4 stay. The
// numbers are written out, so changing a code fails here.
TEST(ExitCodeFor, EachOutcomeWithAndWithoutARestartStillDue) {
  struct Case {
    RunOutcome outcome;
    int code, codeWithRestartDue;
  } cases[] = {
      {RunOutcome::NotRun, 1, 1},
      {RunOutcome::Succeeded, 0, 3010},
      {RunOutcome::FailedFirstPass, 4, 4},
      {RunOutcome::FailedSecondPass, 4, 4},  // its cleanup waits for the restart: still a failure
  };
  for (const Case& c : cases) {
    // The restart argument is left out, which also checks that its default means none is due.
    EXPECT_EQ(ExitCodeFor(c.outcome), c.code) << static_cast<int>(c.outcome);
    EXPECT_EQ(ExitCodeFor(c.outcome, true), c.codeWithRestartDue) << static_cast<int>(c.outcome);
  }
}

}  // namespace
