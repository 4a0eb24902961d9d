// The notice's dialog in this process, under Xvfb, against the stand-in message server: clicks go
// through the X server (wxUIActionSimulator) onto the page's elements.
#include "presetup/view/pre_setup_dlg.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "platform/objects.h"
#include "platform/paths.h"
#include "presetup/cancel_event.h"
#include "testing/message_server.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::MessageServer;
using testing_support::TempMachine;

namespace {

// The server's list of requests is compared with this text, so the query belongs to it.
const char kMessagePath[] = "/glaven/presetup/notice.html?ver=1.05.1025";

// The program file as the installer leaves it: GlavenPreSetup.exe in the image's temporary folder
// (or under another name). Its pages and icon are read from it.
std::string PlaceProgram(const TempMachine& machine, const std::string& name) {
  std::string temp;
  EXPECT_TRUE(platform::GetTempPath(temp));
  const std::string path = temp + name;
  // The copy is made at the host's path for the file, while the caller gets the Windows path,
  // which is what the dialog expects.
  const fs::path host = machine.Host(path);
  fs::create_directories(host.parent_path());
  fs::copy_file(testing_support::ProgramPath("GlavenPreSetup"), host,
                fs::copy_options::overwrite_existing);
  return path;
}

// Runs the dialog modally while steps run in turn: each waits (polled every 50 ms, at most 20 s)
// until its condition holds, then acts. A step that never comes ends the dialog with wxID_ABORT.
struct Step {
  std::string what;
  // Called on each tick until it gives true, so it must bear being repeated.
  std::function<bool()> ready;
  // Null for a step that only waits.
  std::function<void()> act;
};

// Returns the id that ended the dialog. Once the steps are used up nothing here closes it and no
// time limit runs, so the last step must end the dialog or cause its end, as a click on "continue"
// does.
int RunDialog(CPreSetupDlg& dialog, std::vector<Step> steps) {
  size_t next = 0;
  auto started = std::chrono::steady_clock::now();
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // EndModal may be called only while the dialog is modal, so a tick outside that time does
    // nothing.
    if (!dialog.IsModal()) return;
    if (next == steps.size()) return;
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) {
      ADD_FAILURE() << "timed out waiting for: " << steps[next].what;
      dialog.EndModal(wxID_ABORT);
      return;
    }
    if (!steps[next].ready()) return;
    timer.Stop();  // an action may run a nested loop
    Step step = steps[next++];
    // Set before the action runs, so the action's own time counts against the next step: after one
    // of 3 seconds, 17 are left to wait.
    started = std::chrono::steady_clock::now();
    if (step.act) step.act();
    if (dialog.IsModal()) timer.Start(50);
  });
  timer.Start(50);
  const int result = dialog.ShowModal();
  timer.Stop();
  return result;
}

std::string CurrentUrl(const CPreSetupDlg& dialog) {
  return dialog.GetBrowser()->GetCurrentURL().utf8_string();
}

// The address alone is not enough, since it can already be the new one while the page is still
// loading.
bool Showing(const CPreSetupDlg& dialog, const std::string& url) {
  return CurrentUrl(dialog) == url && !dialog.GetBrowser()->IsBusy();
}

std::string RunScript(const CPreSetupDlg& dialog, const std::string& script) {
  wxString result;
  dialog.GetBrowser()->RunScript(wxString::FromUTF8(script), &result);
  return result.utf8_string();
}

// A real click (XTest) in the middle of the element with that id.
void ClickElement(const CPreSetupDlg& dialog, const std::string& id) {
  // An element at left 100, top 40, 80 wide and 20 high gives "140,50". This is a place in the
  // browser's client area, which ClientToScreen turns into one on the screen.
  const std::string rect = RunScript(
      dialog, "var r = document.getElementById('" + id +
                  "').getBoundingClientRect(); Math.round(r.left + r.width / 2) + ',' + "
                  "Math.round(r.top + r.height / 2)");
  int x = 0;
  int y = 0;
  // A failed assertion leaves only this function, without a click; the calling test goes on.
  ASSERT_EQ(std::sscanf(rect.c_str(), "%d,%d", &x, &y), 2) << id << ": " << rect;
  wxUIActionSimulator input;
  input.MouseMove(dialog.GetBrowser()->ClientToScreen(wxPoint(x, y)));
  // Lets the pointer's move be handled before the button goes down, so that the click finds the
  // element under it.
  wxYield();
  input.MouseClick();
}

// Waits until the window has handled all that it was given before: an event posted to the
// dialog comes back (so whatever its handlers queued before it, a fallback's navigation say, has
// run), and then the page answers a script (its process answers in order, after the navigation
// decisions sent to it before). What must not happen is checked after this.
Step Handled(CPreSetupDlg& dialog) {
  auto stage = std::make_shared<int>(0);
  return Step{"the window to handle the input",
              [&dialog, stage] {
                if (*stage == 0) {
                  *stage = 1;
                  dialog.CallAfter([stage] { *stage = 2; });
                }
                return *stage == 2 && RunScript(dialog, "'answered'") == "answered";
              },
              nullptr};
}

class NoticeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<MessageServer>(machine_.dir() + "/server");
    // Replaces the value that an earlier test set for its own server.
    setenv("GLAVEN_MESSAGE_SERVER", server_->Origin().c_str(), 1);
    module_ = PlaceProgram(machine_, "GlavenPreSetup.exe");
  }
  std::string MessageUrl() const { return server_->Origin() + kMessagePath; }
  // Loaded and sized to the document (410 pixels high, a twentieth more), so that what is
  // clicked stays where it was measured.
  Step MessagePageShown(const CPreSetupDlg& dialog) {
    // The step keeps references to the dialog and to this fixture, so it may run only while both
    // are alive.
    return Step{"the message page",
                [&dialog, this] {
                  return Showing(dialog, MessageUrl()) && dialog.GetClientSize().y == 430;
                },
                nullptr};
  }

  // Declared before the server and so destroyed after it, since the server works in a folder below
  // this one's.
  TempMachine machine_;
  std::unique_ptr<MessageServer> server_;
  std::string module_;
};

TEST_F(NoticeDialog, TheFirstNavigationLandsOnTheMessagePageSizedToIt) {
  CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
  EXPECT_EQ(dialog.GetTitle(), "PreSetup");
  wxSize client;
  // The new size comes later than the page, by way of a script's result, so each has its own step
  // and a timeout tells which one was missing.
  const int result = RunDialog(
      dialog, {{"the message page", [&] { return Showing(dialog, MessageUrl()); }, nullptr},
               {"the resize", [&] { return dialog.GetClientSize().y == 430; },
                [&] {
                  client = dialog.GetClientSize();
                  dialog.EndModal(wxID_CLOSE);
                }}});
  // The dialog's own buttons end it with OK or Cancel and a timeout with wxID_ABORT, so this value
  // shows that the last step was reached.
  EXPECT_EQ(result, wxID_CLOSE);
  // The start page's request became the message page: nothing else was asked for.
  EXPECT_EQ(server_->Requests(), std::vector<std::string>{kMessagePath});
  // The policy was asked twice, about the start page and then about the message page it was
  // redirected to, though only the second reached the server.
  EXPECT_EQ(dialog.GetPolicy().NavigationCount(), 2);
  // The page is 410 pixels high: a twentieth (20) more.
  EXPECT_EQ(client.y, 430);
}

TEST_F(NoticeDialog, ContinueAndSkipEndWithOkAndLeaveTheEventClear) {
  for (const char* id : {"continue", "skip", "CONTINUE"}) {
    platform::NamedObject event;
    bool existed = false;
    // The test plays the installer here and makes the event before the dialog opens. Each round
    // has its own event and dialog, so one id's result cannot carry over to the next.
    ASSERT_TRUE(platform::CreateEvent(kCancelInstallEventName, false, event, existed));
    CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
    const int result =
        RunDialog(dialog, {MessagePageShown(dialog),
                           {"a click", [] { return true; }, [&] { ClickElement(dialog, id); }}});
    EXPECT_EQ(result, wxID_OK) << id;
    EXPECT_FALSE(event.IsSignalled()) << id;
  }
}

TEST_F(NoticeDialog, CancelSetsTheInstallersEventAndWithoutOneOnlyCloses) {
  for (const char* id : {"cancel", "CANCEL"}) {
    platform::NamedObject event;
    bool existed = false;
    ASSERT_TRUE(platform::CreateEvent(kCancelInstallEventName, false, event, existed));
    CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
    const int result =
        RunDialog(dialog, {MessagePageShown(dialog),
                           {"a click", [] { return true; }, [&] { ClickElement(dialog, id); }}});
    EXPECT_EQ(result, wxID_CANCEL) << id;
    EXPECT_TRUE(event.IsSignalled()) << id;
  }

  // This part needs the loop's events to be gone with their scope; one still there would be found
  // by OpenEvent below.
  CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
  const int result = RunDialog(
      dialog, {MessagePageShown(dialog),
               {"a click", [] { return true; }, [&] { ClickElement(dialog, "cancel"); }}});
  EXPECT_EQ(result, wxID_CANCEL);
  platform::NamedObject probe;
  EXPECT_FALSE(platform::OpenEvent(kCancelInstallEventName, probe)) << "the notice made the event";
}

TEST_F(NoticeDialog, RefreshAsksForTheMessagePageAgainWithoutAnotherRedirect) {
  CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
  // After the click the old page still has the right address and height, so the second request is
  // awaited before MessagePageShown is used again. Without that step it could pass on the page
  // that is about to be replaced.
  RunDialog(dialog, {MessagePageShown(dialog),
                     {"a click", [] { return true; }, [&] { ClickElement(dialog, "refresh"); }},
                     {"the second request", [&] { return server_->Requests().size() == 2; },
                      nullptr},
                     MessagePageShown(dialog),
                     {"the end", [] { return true; }, [&] { dialog.EndModal(wxID_CLOSE); }}});
  EXPECT_EQ(server_->Requests(), (std::vector<std::string>{kMessagePath, kMessagePath}));
  EXPECT_EQ(dialog.GetPolicy().NavigationCount(), 4);  // start, message, app:000 link, refresh
}

TEST_F(NoticeDialog, RefusedAddressesAreCancelledAndThePageStays) {
  for (const char* id : {"marker", "other", "attacker_query", "attacker_sub"}) {
    CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
    size_t requests = 0;
    RunDialog(dialog, {MessagePageShown(dialog),
                       {"a click", [] { return true; },
                        [&] {
                          requests = server_->Requests().size();
                          ClickElement(dialog, id);
                        }},
                       {"the request", [&] { return dialog.GetPolicy().NavigationCount() == 3; },
                        nullptr},
                       Handled(dialog),
                       {"the end", [] { return true; }, [&] { dialog.EndModal(wxID_CLOSE); }}});
    EXPECT_EQ(CurrentUrl(dialog), MessageUrl()) << id;
    EXPECT_EQ(server_->Requests().size(), requests) << id;
  }
  // A page of the maker's host is shown, and so is the program's own page 104 when a page asks.
  CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
  const std::string page104 = dialog.GetPolicy().LocalPageUrl(kAntiVirusPage);
  std::string heading;
  RunDialog(dialog,
            {MessagePageShown(dialog),
             {"a click", [] { return true; }, [&] { ClickElement(dialog, "second"); }},
             {"the second page",
              [&] { return Showing(dialog, server_->Origin() + "/glaven/second.html"); },
              [&] { RunScript(dialog, "location.href = '" + page104 + "'"); }},
             {"page 104", [&] { return Showing(dialog, page104); },
              [&] {
                heading = RunScript(dialog, "document.querySelector('h1').textContent");
                dialog.EndModal(wxID_CLOSE);
              }}});
  EXPECT_EQ(heading, "Pre-installation Anti-Virus Scan");
}

TEST_F(NoticeDialog, AFailedMessagePageShowsTheOfflineNoticeOnce) {
  for (const bool serverDown : {true, false}) {
    MessageServer failing(machine_.dir() + "/failing", 500);
    const std::string origin =
        serverDown ? "http://127.0.0.1:" + std::to_string(testing_support::DeadPort(
                                               machine_.dir() + "/dead"))
                   : failing.Origin();
    const std::string messageUrl = origin + kMessagePath;
    CPreSetupDlg dialog(nullptr, messageUrl, module_);
    const std::string page129 = dialog.GetPolicy().LocalPageUrl(kOfflineNoticePage);
    std::string heading;
    RunDialog(dialog, {{"page 129", [&] { return Showing(dialog, page129); }, nullptr},
                       Handled(dialog),
                       {"the end", [] { return true; },
                        [&] {
                          heading = RunScript(dialog, "document.querySelector('h1').textContent");
                          dialog.EndModal(wxID_CLOSE);
                        }}});
    EXPECT_EQ(CurrentUrl(dialog), page129) << (serverDown ? "down" : "500");
    EXPECT_EQ(heading, "Glaven Pre-installation");
    // The start page, the message page, the fallback: no second fallback.
    EXPECT_EQ(dialog.GetPolicy().NavigationCount(), 3) << (serverDown ? "down" : "500");
    if (!serverDown) {
      EXPECT_EQ(failing.Requests().size(), 1u);
    }
  }
}

TEST_F(NoticeDialog, UnderAnotherNameItsOwnPagesAreRefusedTheFallbackIncluded) {
  const std::string renamed = PlaceProgram(machine_, "notice.exe");
  const std::string deadUrl =
      "http://127.0.0.1:" + std::to_string(testing_support::DeadPort(machine_.dir() + "/dead")) +
      kMessagePath;
  CPreSetupDlg dialog(nullptr, deadUrl, renamed);
  RunDialog(dialog, {{"the refused fallback",
                      [&] { return dialog.GetPolicy().NavigationCount() == 3; }, nullptr},
                     Handled(dialog),
                     {"the end", [] { return true; }, [&] { dialog.EndModal(wxID_CLOSE); }}});
  EXPECT_NE(CurrentUrl(dialog), dialog.GetPolicy().LocalPageUrl(kOfflineNoticePage));
  EXPECT_EQ(dialog.GetPolicy().NavigationCount(), 3) << "the fallback was tried again";

  // With the message page up, its own page 104 is refused too.
  CPreSetupDlg shown(nullptr, MessageUrl(), renamed);
  RunDialog(shown, {MessagePageShown(shown),
                    {"the request", [] { return true; },
                     [&] {
                       RunScript(shown, "location.href = '" +
                                            shown.GetPolicy().LocalPageUrl(kAntiVirusPage) + "'");
                     }},
                    {"the refusal", [&] { return shown.GetPolicy().NavigationCount() == 3; },
                     nullptr},
                    Handled(shown),
                    {"the end", [] { return true; }, [&] { shown.EndModal(wxID_CLOSE); }}});
  EXPECT_EQ(CurrentUrl(shown), MessageUrl());
}

TEST_F(NoticeDialog, F5NeverReachesTheBrowser) {
  // The page counts the keys it is given; a key after F5 shows that keys do reach it.
  CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
  std::string keys;
  RunDialog(dialog, {MessagePageShown(dialog),
                     {"F5", [] { return true; },
                      [&] {
                        RunScript(dialog,
                                  "window.keys = ''; document.addEventListener('keydown', "
                                  "function (e) { window.keys += e.key + ' '; }); 1");
                        // A click on the page's text gives it the keyboard.
                        wxUIActionSimulator input;
                        input.MouseMove(dialog.GetBrowser()->ClientToScreen(wxPoint(400, 150)));
                        wxYield();
                        input.MouseClick();
                        wxYield();
                        input.Char(WXK_F5);
                        input.Char('x');
                      }},
                     {"the key after it", [&] { return RunScript(dialog, "window.keys") != ""; },
                      [&] { keys = RunScript(dialog, "window.keys"); }},
                     Handled(dialog),
                     {"the end", [] { return true; }, [&] { dialog.EndModal(wxID_CLOSE); }}});
  EXPECT_EQ(keys, "x ");
  EXPECT_EQ(server_->Requests().size(), 1u);
  EXPECT_EQ(dialog.GetPolicy().NavigationCount(), 2);
}

TEST_F(NoticeDialog, NewWindowLinksOpenInTheUsersBrowserOnlyForWebAddresses) {
  // The desktop's opener, replaced by one that notes what it was given.
  const std::string bin = machine_.dir() + "/bin";
  const std::string opened = machine_.dir() + "/opened";
  fs::create_directories(bin);
  testing_support::WriteTextFile(bin + "/xdg-open",
                                 "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  setenv("BROWSER", (bin + "/xdg-open").c_str(), 1);

  CPreSetupDlg dialog(nullptr, MessageUrl(), module_);
  RunDialog(dialog, {MessagePageShown(dialog),
                     {"a click", [] { return true; }, [&] { ClickElement(dialog, "scanner_file"); }},
                     Handled(dialog),
                     {"a click", [] { return true; }, [&] { ClickElement(dialog, "scanner"); }},
                     {"the opener", [&] { return fs::exists(opened); }, nullptr},
                     Handled(dialog),
                     {"the end", [] { return true; }, [&] { dialog.EndModal(wxID_CLOSE); }}});
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(testing_support::ReadTextFile(opened), "http://scanner.example/scan\n");
  EXPECT_EQ(CurrentUrl(dialog), MessageUrl());
  EXPECT_EQ(wxTopLevelWindows.GetCount(), 1u) << "a window of ours was opened";
}

}  // namespace
