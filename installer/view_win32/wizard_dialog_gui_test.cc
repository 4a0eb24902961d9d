// The wizard's real dialogs, driven by control id from a second thread as a person would click
// (BM_CLICK, keys through the dialog's own loop) while the dialog runs modally on this one. A
// scripted run stands in for the installation; it reports and asks through the same host the
// engine uses, so its rows and boxes are the dialog's real ones. Under Wine it runs with
// HKCU\Software\Wine\Drivers Graphics=null: real windows, no X server.
#include "installer/view_win32/wizard_dialog_win32.h"

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/resource_ids.h"
#include "events/event_list.h"
#include "installer/exit_codes.h"
#include "installer/installation_host.h"
#include "platform/win32/wide.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the installation: the rows and boxes of a run, when the test lets it go on.
class ScriptedRun : public IInstallationRun {
 public:
  ScriptedRun(IInstallationHost& host, CEventList& list, bool fail)
      : m_host(host), m_list(list), m_bFail(fail) {}

  void RunInstallation() override {
    running = true;
    AddEvent(m_list, EVENT_INFO, "Extracting package content");
    // The run holds the thread and pumps, as extraction does, until the test lets it finish.
    while (!release) {
      m_host.ProcessPendingMessages();
      Sleep(5);
    }
    AddEvent(m_list, EVENT_INFO, "%s", "100% of \"C:\\x\" written");
    if (m_bFail) {
      AddEvent(m_list, EVENT_ERROR, "%s", "CreateFile [C:\\x] failed");
      AddEvent(m_list, EVENT_ERROR, "Glaven SETUP FAILED");
      m_host.Ask({PromptId::SetupFailed, "Setup failed. Please wait while uninstall completes!!!"});
      m_outcome = RunOutcome::FailedSecondPass;
    } else {
      m_outcome = RunOutcome::Succeeded;
    }
    m_host.EnableNext(true);
    m_host.EnableCancel(false);
    if (!m_bFail) AddEvent(m_list, EVENT_INFO, "*** Glaven SETUP COMPLETED SUCCESSFULLY ***");
    running = false;
  }
  void OnFinish() override {
    if (m_outcome == RunOutcome::Succeeded) {
      restartAsked = true;
      restartWanted =
          m_host.Ask({PromptId::RestartQuestion,
                      "Computer must be restarted for changes to take effect! Restart?",
                      platform::BoxButtons::YesNo}) == platform::BoxAnswer::Yes;
    }
    m_host.EndDialog(kDialogOk);
  }
  RunOutcome GetOutcome() const override { return m_outcome; }

  std::atomic<bool> running{false};
  std::atomic<bool> release{false};
  std::atomic<bool> restartAsked{false};
  std::atomic<bool> restartWanted{false};

 private:
  IInstallationHost& m_host;
  CEventList& m_list;
  bool m_bFail;
  RunOutcome m_outcome = RunOutcome::NotRun;
};

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  // WM_GETTEXT by hand: GetWindowText does not ask another thread's controls for their text.
  SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return platform::win32::Narrow(text);
}

// The wizard on this thread, the person on another. The person's failures are collected and
// reported here, where gtest expects them.
class WizardDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
  }

  // Runs the wizard until it closes while `person` acts on it; returns the exit code.
  int Run(bool fail, const std::function<void()>& person) {
    m_dialog = std::make_unique<CQ7SetupDialog>([this, fail](IWizardFace& face) {
      return std::make_unique<CWizardFlow>(face, [this, fail](IInstallationHost& host,
                                                               CEventList& list) {
        auto run = std::make_unique<ScriptedRun>(host, list, fail);
        m_run = run.get();
        return run;
      });
    });
    if (m_dialog->Initialise(false) != CQ7SetupDialog::Start::Ready) {
      ADD_FAILURE() << "the wizard's window was not made";
      return -1;
    }
    m_hFrame = m_dialog->GetHwnd();
    m_uiThread = GetCurrentThreadId();
    std::thread driver([&] {
      person();
      // Whatever the script left open, the wizard must end for the test to end.
      if (!m_bEnded) Fail("the wizard was still open at the end of the script");
      m_bEnded = true;
      for (int i = 0; i < 100 && IsWindow(m_hFrame); ++i) {
        if (HWND box = FindBox()) PostMessageW(box, WM_CLOSE, 0, 0);
        PostMessageW(m_hFrame, WM_QUIT, 0, 0);
        Sleep(50);
      }
    });
    m_dialog->RunModal();
    m_bEnded = true;
    driver.join();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the driver's, if it posted one
    for (const std::string& failure : m_failures) ADD_FAILURE() << failure;
    return m_dialog->GetFlow().GetExitCode();
  }

  // ---- What the person does and sees (on the driver thread) ----
  void Fail(const std::string& what) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.push_back(what);
  }
  bool WaitFor(const std::function<bool()>& condition, const std::string& what) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (condition()) return true;
      Sleep(10);
    }
    Fail("timed out waiting for: " + what);
    return false;
  }
  HWND Button(int id) const { return GetDlgItem(m_hFrame, id); }
  HWND Page(int index) const { return m_dialog->GetPageHwnd(index); }
  HWND OnPage(int index, int id) const { return GetDlgItem(Page(index), id); }
  void Click(HWND control) { PostMessageW(control, BM_CLICK, 0, 0); }
  void Key(HWND target, WPARAM key) { PostMessageW(target, WM_KEYDOWN, key, 0); }
  bool Enabled(int id) const { return IsWindowEnabled(Button(id)) != FALSE; }
  bool Checked(HWND control) const {
    return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  bool Shown(int page) const { return IsWindowVisible(Page(page)) != FALSE; }
  // Everything posted before has been handled: a check of the hidden skip box, posted after it,
  // shows through. The box is never shown on these pages, so its check plays no part.
  void Settle() {
    HWND skip = Button(IDC_SKIP);
    PostMessageW(skip, BM_SETCHECK, BST_CHECKED, 0);
    WaitFor([&] { return Checked(skip); }, "the posted messages to be handled");
    PostMessageW(skip, BM_SETCHECK, BST_UNCHECKED, 0);
    WaitFor([&] { return !Checked(skip); }, "the posted messages to be handled");
  }

  // A message box of the wizard's thread, if one is open.
  struct BoxSearch {
    DWORD thread;
    HWND frame;
    HWND found;
  };
  static BOOL CALLBACK IsBoxOf(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (window != search->frame && std::wstring(name) == L"#32770" &&
        GetWindowThreadProcessId(window, nullptr) == search->thread && IsWindowVisible(window)) {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }
  HWND FindBox() const {
    BoxSearch search{m_uiThread, m_hFrame, nullptr};
    EnumWindows(IsBoxOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  struct Box {
    HWND window = nullptr;
    std::string caption, text;
  };
  // Waits for a box, reads it and answers it with button `answer` (IDOK, IDYES, IDNO, IDCANCEL
  // for Escape).
  Box Answer(int answer) {
    Box box;
    WaitFor([&] { return (box.window = FindBox()) != nullptr; }, "a message box");
    if (!box.window) return box;
    box.caption = TextOf(box.window);
    box.text = TextOf(GetDlgItem(box.window, 0xFFFF));
    if (answer == IDCANCEL) {
      Key(GetDlgItem(box.window, IDNO) ? GetDlgItem(box.window, IDNO) : box.window, VK_ESCAPE);
    } else if (HWND button = GetDlgItem(box.window, answer)) {
      Click(button);
    } else {
      Fail("the box \"" + box.text + "\" has no button " + std::to_string(answer));
    }
    HWND answered = box.window;
    WaitFor([&] { return !IsWindow(answered); }, "the box to close");
    return box;
  }
  void Expect(bool condition, const std::string& what) {
    if (!condition) Fail(what);
  }
  int ListRows() const {
    return static_cast<int>(
        SendMessageW(OnPage(2, IDC_PROGRESS_EVENTS), LVM_GETITEMCOUNT, 0, 0));
  }
  std::string ListText(int row, int column) const {
    wchar_t text[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(OnPage(2, IDC_PROGRESS_EVENTS), LVM_GETITEMTEXTW, row,
                 reinterpret_cast<LPARAM>(&item));
    return platform::win32::Narrow(text);
  }

  // From the start to the progress page, the run going on.
  void AcceptAndFinish() {
    WaitFor([&] { return Shown(0); }, "the license page");
    Click(OnPage(0, IDC_ACCEPT));
    WaitFor([&] { return Enabled(IDC_NEXT); }, "Next enabled by accepting");
    Click(Button(IDC_NEXT));
    WaitFor([&] { return Shown(1); }, "the summary page");
    Click(Button(IDC_NEXT));
    WaitFor([&] { return m_run && m_run->running; }, "the run to start");
  }

  std::unique_ptr<CQ7SetupDialog> m_dialog;
  ScriptedRun* m_run = nullptr;
  HWND m_hFrame = nullptr;
  DWORD m_uiThread = 0;
  std::atomic<bool> m_bEnded{false};
  std::mutex m_mutex;
  std::vector<std::string> m_failures;
};

TEST_F(WizardDialogTest, AcceptGatesNextAndBackKeepsTheChoice) {
  const int code = Run(false, [&] {
    WaitFor([&] { return Shown(0); }, "the license page");
    Expect(!Enabled(IDC_BACK) && !Enabled(IDC_NEXT) && Enabled(IDC_WIZARD_CANCEL),
           "the license page starts with Back and Next disabled, Cancel enabled");
    Expect(TextOf(Button(IDC_NEXT)) == "Next", "Next reads Next");
    Expect(Checked(OnPage(0, IDC_DECLINE)) && !Checked(OnPage(0, IDC_ACCEPT)),
           "the wizard starts with the agreement not accepted");
    Expect(!IsWindowVisible(Button(IDC_SKIP)), "the skip box is hidden");
    Expect(TextOf(OnPage(0, IDC_LICENSE_TEXT)).size() > 100, "the agreement is shown");

    // Enter with Next disabled does nothing.
    Key(OnPage(0, IDC_LICENSE_TEXT), VK_RETURN);
    Settle();
    Expect(Shown(0) && !FindBox(), "Enter before accepting stays on the license page");

    Click(OnPage(0, IDC_ACCEPT));
    WaitFor([&] { return Enabled(IDC_NEXT); }, "Next enabled by accepting");
    Click(OnPage(0, IDC_DECLINE));
    WaitFor([&] { return !Enabled(IDC_NEXT); }, "Next disabled again by not accepting");
    Expect(!Checked(OnPage(0, IDC_ACCEPT)), "not accepting clears the accept button");
    Click(OnPage(0, IDC_ACCEPT));
    WaitFor([&] { return Enabled(IDC_NEXT); }, "Next enabled by accepting again");
    Expect(!Checked(OnPage(0, IDC_DECLINE)), "accepting clears the other button");

    // Enter inside the page after accepting is Next.
    Key(OnPage(0, IDC_ACCEPT), VK_RETURN);
    WaitFor([&] { return Shown(1); }, "the summary page after Enter");
    Expect(!Shown(0) && !Shown(2), "one page at a time");
    Expect(TextOf(Button(IDC_NEXT)) == "Finish" && Enabled(IDC_BACK) && Enabled(IDC_NEXT),
           "the summary page shows Back and Finish");
    Expect(TextOf(OnPage(1, IDC_OPERATIONS)) ==
               "- Regular program setup\r\n- Registry key creation\r\n- Shortcut creation\r\n",
           "the summary lists the three operations");

    Click(Button(IDC_BACK));
    WaitFor([&] { return Shown(0); }, "the license page after Back");
    Expect(TextOf(Button(IDC_NEXT)) == "Next", "Back restores Next's caption");
    Expect(Checked(OnPage(0, IDC_ACCEPT)) && Enabled(IDC_NEXT) && !Enabled(IDC_BACK),
           "Back finds the agreement accepted and Next enabled");
    Click(Button(IDC_NEXT));
    WaitFor([&] { return Shown(1); }, "the summary page again");
    Expect(TextOf(OnPage(1, IDC_OPERATIONS)) ==
               "- Regular program setup\r\n- Registry key creation\r\n- Shortcut creation\r\n",
           "coming back shows the list once, not doubled");

    Click(Button(IDC_WIZARD_CANCEL));
    const Box question = Answer(IDYES);
    Expect(question.caption == "GlavenSetup" && question.text == "Exit Glaven Setup?",
           "Cancel asks \"Exit Glaven Setup?\" in a GlavenSetup box, not \"" + question.text +
               "\"");
    WaitFor([&] { return !IsWindow(m_hFrame) || m_bEnded; }, "the wizard to close");
  });
  EXPECT_EQ(code, kExitCancelled);
  EXPECT_EQ(m_run->GetOutcome(), RunOutcome::NotRun);
}

TEST_F(WizardDialogTest, EscapeAndCancelAskBeforeLeaving) {
  const int code = Run(false, [&] {
    WaitFor([&] { return Shown(0); }, "the license page");
    Click(OnPage(0, IDC_ACCEPT));
    WaitFor([&] { return Enabled(IDC_NEXT); }, "Next enabled");

    // No leaves the wizard as it was; Escape in the box (IDCANCEL under Wine) is No too.
    Key(OnPage(0, IDC_LICENSE_TEXT), VK_ESCAPE);
    Expect(Answer(IDNO).text == "Exit Glaven Setup?", "Escape asks the exit question");
    Click(Button(IDC_WIZARD_CANCEL));
    Expect(Answer(IDCANCEL).text == "Exit Glaven Setup?", "Cancel asks the exit question");
    PostMessageW(m_hFrame, WM_CLOSE, 0, 0);  // the close box
    Expect(Answer(IDNO).text == "Exit Glaven Setup?", "the close box asks the exit question");
    Settle();
    Expect(Shown(0) && Checked(OnPage(0, IDC_ACCEPT)) && Enabled(IDC_NEXT) && !m_bEnded,
           "answering No leaves the wizard exactly as it was");

    Click(Button(IDC_NEXT));
    WaitFor([&] { return Shown(1); }, "the summary page");
    Key(Button(IDC_NEXT), VK_ESCAPE);
    Answer(IDYES);
    WaitFor([&] { return m_bEnded.load(); }, "Yes to end the wizard");
  });
  EXPECT_EQ(code, kExitCancelled);
}

// Finish runs the installation at once; OK then asks whether to restart, and the answer is
// what the run is told.
class WizardRestartTest : public WizardDialogTest, public testing::WithParamInterface<int> {};

TEST_P(WizardRestartTest, FinishRunsTheInstallationAndOkAsksToRestart) {
  const int answer = GetParam();
  const int code = Run(false, [&] {
    AcceptAndFinish();
    Expect(Shown(2) && !Shown(1), "the progress page shows while the run goes on");
    Expect(!Enabled(IDC_BACK) && !Enabled(IDC_NEXT) && !Enabled(IDC_WIZARD_CANCEL),
           "during the run Back, Next and Cancel are disabled");
    Expect(TextOf(Button(IDC_NEXT)) == "OK", "Next reads OK on the progress page");
    // Typed ahead while the run is busy: none of it may act, now or once the run has returned.
    const int dropped = m_dialog->GetDroppedMessages();
    Key(OnPage(2, IDC_PROGRESS_EVENTS), VK_ESCAPE);
    Key(OnPage(2, IDC_PROGRESS_EVENTS), VK_RETURN);
    Key(Button(IDC_NEXT), VK_RETURN);
    PostMessageW(Button(IDC_WIZARD_CANCEL), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(Button(IDC_WIZARD_CANCEL), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessageW(m_hFrame, WM_CLOSE, 0, 0);
    WaitFor([&] { return m_dialog->GetDroppedMessages() >= dropped + 6; },
            "the keys and clicks of the busy time to be dropped");
    Expect(!FindBox() && !m_bEnded, "keys and clicks during the run do nothing");
    Expect(ListRows() == 1 && ListText(0, 2) == "Extracting package content",
           "the first row shows during the run");

    m_run->release = true;
    WaitFor([&] { return Enabled(IDC_NEXT) && !Enabled(IDC_WIZARD_CANCEL); },
            "OK enabled and Cancel disabled after the run");
    Settle();
    Expect(!FindBox() && !m_bEnded, "nothing typed during the run acts after it");
    Expect(ListRows() == 3, "three rows after the run");
    Expect(ListText(1, 2) == "100% of \"C:\\x\" written", "a percent sign shows unchanged");
    Expect(ListText(2, 2) == "*** Glaven SETUP COMPLETED SUCCESSFULLY ***", "the success row");
    Expect(ListText(2, 1).size() == 8 && ListText(2, 1)[2] == ':', "rows carry the time");
    Key(OnPage(2, IDC_PROGRESS_EVENTS), VK_ESCAPE);
    Click(Button(IDC_WIZARD_CANCEL));
    Settle();
    Expect(!FindBox() && !m_bEnded, "after the run Escape and the disabled Cancel do nothing");

    Click(Button(IDC_NEXT));
    const Box question = Answer(answer);
    Expect(question.text == "Computer must be restarted for changes to take effect! Restart?",
           "OK asks whether to restart, not \"" + question.text + "\"");
    WaitFor([&] { return m_bEnded.load(); }, "the wizard to close after the answer");
  });
  // Answered, whatever the answer: the process says the installation succeeded.
  EXPECT_EQ(code, kExitSuccess);
  EXPECT_TRUE(m_run->restartAsked);
  EXPECT_EQ(m_run->restartWanted.load(), answer == IDYES);
}

INSTANTIATE_TEST_SUITE_P(Answers, WizardRestartTest, testing::Values(IDYES, IDNO, IDCANCEL),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == IDYES  ? std::string("Yes")
                                  : info.param == IDNO ? std::string("No")
                                                       : std::string("Escape");
                         });

TEST_F(WizardDialogTest, AFailedRunTellsAndOkClosesWithoutRestart) {
  const int code = Run(true, [&] {
    AcceptAndFinish();
    m_run->release = true;
    const Box failed = Answer(IDOK);
    Expect(failed.text == "Setup failed. Please wait while uninstall completes!!!",
           "the failure is told in a box, not \"" + failed.text + "\"");
    WaitFor([&] { return Enabled(IDC_NEXT) && !Enabled(IDC_WIZARD_CANCEL); },
            "OK enabled after the failed run");
    Expect(ListRows() == 4 && ListText(3, 2) == "Glaven SETUP FAILED", "the failure rows");
    // Enter on the page is the OK button once the run has returned.
    Key(OnPage(2, IDC_PROGRESS_EVENTS), VK_RETURN);
    WaitFor([&] { return m_bEnded.load(); }, "the wizard to close");
    Expect(!FindBox(), "no restart question after a failure");
  });
  EXPECT_EQ(code, kExitInstallFailed);
  EXPECT_FALSE(m_run->restartAsked);
}

}  // namespace

namespace {

// Enter on a button that the mouse gave the keyboard to (it is not the dialog's default one)
// presses that button, as it does after the keyboard took it there.
TEST_F(WizardDialogTest, EnterOnFinishAfterAClickOnNextStartsTheRun) {
  const int code = Run(false, [&] {
    WaitFor([&] { return Shown(0); }, "the license page");
    Click(OnPage(0, IDC_ACCEPT));
    WaitFor([&] { return Enabled(IDC_NEXT); }, "Next enabled by accepting");
    Click(Button(IDC_NEXT));
    WaitFor([&] { return Shown(1); }, "the summary page");
    Key(Button(IDC_NEXT), VK_RETURN);
    WaitFor([&] { return m_run && m_run->running; }, "Enter on Finish to start the run");
    m_run->release = true;
    WaitFor([&] { return Enabled(IDC_NEXT); }, "OK after the run");
    Click(Button(IDC_NEXT));
    Answer(IDNO);
    WaitFor([&] { return m_bEnded.load(); }, "the wizard to close");
  });
  EXPECT_EQ(code, kExitSuccess);
}

// However the wizard ends after a good run without its restart question, the restart is due.
TEST_F(WizardDialogTest, EndedAfterTheRunWithoutOkTheRestartIsDue) {
  const int code = Run(false, [&] {
    AcceptAndFinish();
    m_run->release = true;
    WaitFor([&] { return Enabled(IDC_NEXT); }, "OK after the run");
    m_bEnded = true;
    PostThreadMessageW(m_uiThread, WM_QUIT, 0, 0);  // the system ends the program
  });
  EXPECT_EQ(code, kExitRestartDue);
  EXPECT_FALSE(m_run->restartAsked);
}

// Each open and close of the wizard gives back every GDI and USER object it took, and painting
// takes none for good. Where GetGuiResources is not kept (Wine), the windows are counted, and
// enough paints to use up a process's GDI handles show a leak of the painting.
BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  EnumChildWindows(window, CountWindow, count);
  return TRUE;
}

int ThreadWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

TEST(WizardDialogResources, OpeningAndClosingTheWizardManyTimesLeaksNoObjects) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  auto openAndClose = [] {
    CQ7SetupDialog dialog([](IWizardFace& face) {
      return std::make_unique<CWizardFlow>(face, [](IInstallationHost& host, CEventList& list) {
        return std::make_unique<ScriptedRun>(host, list, false);
      });
    });
    ASSERT_EQ(dialog.Initialise(false), CQ7SetupDialog::Start::Ready);
    ShowWindow(dialog.GetHwnd(), SW_SHOW);
    RedrawWindow(dialog.GetHwnd(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    AddEvent(dialog.GetFlow().GetEventList(), EVENT_WARNING, "a row with its icon");
  };
  const HANDLE self = GetCurrentProcess();
  openAndClose();  // what the first window takes for good (classes, stock objects)
  const DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(self, GR_USEROBJECTS);
  const int windows = ThreadWindows();
  for (int i = 0; i < 20; ++i) openAndClose();
  EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), gdi);
  EXPECT_EQ(GetGuiResources(self, GR_USEROBJECTS), user);
  EXPECT_EQ(ThreadWindows(), windows);

  // The header strip paints with two fonts: 12,000 paints would use up the 10,000 GDI handles
  // a Windows process may hold (Wine: 16,384) if each made its own.
  CQ7SetupDialog dialog([](IWizardFace& face) {
    return std::make_unique<CWizardFlow>(face, [](IInstallationHost& host, CEventList& list) {
      return std::make_unique<ScriptedRun>(host, list, false);
    });
  });
  ASSERT_EQ(dialog.Initialise(false), CQ7SetupDialog::Start::Ready);
  ShowWindow(dialog.GetHwnd(), SW_SHOW);
  HWND header = GetDlgItem(dialog.GetHwnd(), IDC_HEADER);
  for (int i = 0; i < 12000; ++i)
    RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_NE(probe, nullptr) << "painting the header used up the GDI handles";
  if (probe) DeleteObject(probe);
}

}  // namespace
