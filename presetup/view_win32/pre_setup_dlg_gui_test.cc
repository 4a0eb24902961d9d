// The notice's windows in this process under Wine: what the system's web browser control reports
// when it is hosted here (Wine without its HTML engine, as Debian ships it) and what the notice
// makes of it, the choice of the native notice, and the native notice driven by control id from a
// second thread. Runs with HKCU\Software\Wine\Drivers Graphics=null: real windows, no X server.
#include "presetup/view_win32/pre_setup_dlg_win32.h"

#include <windows.h>

#include <ole2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/resource_ids.h"
#include "presetup/view_win32/native_notice_win32.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kMessagePage[] = "https://www.vorantis.example/glaven/presetup/notice.html?ver=1.05.1025";
// What Wine's control answers (urlmon's codes): the maker's page cannot be fetched here, and
// without the HTML engine there is no "res" protocol.
constexpr long kDownloadFailure = static_cast<long>(0x800C0008);  // INET_E_DOWNLOAD_FAILURE
constexpr long kNoSuchProtocol = static_cast<long>(0x800401E4);   // MK_E_SYNTAX

std::string ModulePath() {
  char path[1024] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

// This test program under a name of the notice's choosing in the temporary folder: it carries the
// notice's pages, as the program does.
std::string CopyOfThisProgram(const std::string& name) {
  char temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  const std::string copy = std::string(temp) + name;
  EXPECT_TRUE(CopyFileA(ModulePath().c_str(), copy.c_str(), FALSE)) << copy;
  return copy;
}

// Pumps this thread's messages until done() holds or 20 s have gone (only a fault waits that
// long). The control raises its events from inside the message loop.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (Clock::now() > end) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

struct Event {
  std::string kind;  // "navigate" (allowed or not), "error", "complete"
  std::string url;
  bool allowed = false;
  long status = 0;
  bool operator==(const Event& o) const {
    return kind == o.kind && url == o.url && allowed == o.allowed && status == o.status;
  }
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << e.kind << " " << e.url << (e.allowed ? " allowed" : "") << " 0x" << std::hex
             << e.status << std::dec;
}

// The dialog as the program runs it, with every event it forwards written down.
class RecordingDlg : public CPreSetupDlg {
 public:
  using CPreSetupDlg::CPreSetupDlg;
  std::vector<Event> events;
  using CPreSetupDlg::NavigateLater;

  bool Has(const std::string& kind, const std::string& url) const {
    for (const Event& e : events)
      if (e.kind == kind && e.url == url) return true;
    return false;
  }

 protected:
  bool OnBeforeNavigate(const std::string& url) override {
    const bool allowed = CPreSetupDlg::OnBeforeNavigate(url);
    events.push_back({"navigate", url, allowed, 0});
    return allowed;
  }
  bool OnNavigateError(const std::string& url, long status) override {
    events.push_back({"error", url, false, status});
    return CPreSetupDlg::OnNavigateError(url, status);
  }
  void OnDocumentComplete(const std::string& url) override {
    events.push_back({"complete", url, false, 0});
    CPreSetupDlg::OnDocumentComplete(url);
  }
};

class OleScope {
 public:
  OleScope() : ok(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleScope() {
    if (ok) OleUninitialize();
  }
  const bool ok;
};

std::string Res(const std::string& module, int page) {
  return "res://" + module + "/" + std::to_string(page);
}

TEST(BrowserUnderWine, WithoutTheHtmlEngineTheNoticeIsNotShownInTheBrowser) {
  OleScope ole;
  ASSERT_TRUE(ole.ok);
  EXPECT_FALSE(CBrowserHost::HtmlEngineAvailable());
  CPreSetupDlg dialog(kMessagePage, CopyOfThisProgram("GlavenPreSetup.exe"));
  EXPECT_FALSE(dialog.Create());
  EXPECT_EQ(dialog.GetWindow(), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "PreSetup"), nullptr);
}

// The control itself is there: it asks before every navigation and reports the failures, and
// the notice answers as the policy says. It never completes a document.
TEST(BrowserUnderWine, NavigationsGoThroughThePolicyAndFailuresToThePage129) {
  OleScope ole;
  ASSERT_TRUE(ole.ok);
  const std::string module = CopyOfThisProgram("GlavenPreSetup.exe");
  RecordingDlg dialog(kMessagePage, module);
  ASSERT_TRUE(dialog.Create(CPreSetupDlg::Engine::NotRequired));
  ASSERT_TRUE(PumpUntil([&] { return dialog.Has("error", Res(module, 129)); }))
      << "events: " << testing::PrintToString(dialog.events);
  const std::vector<Event> expected = {
      {"navigate", Res(module, 104), false, 0},  // the first request: the message page instead
      {"navigate", kMessagePage, true, 0},
      {"error", kMessagePage, false, kDownloadFailure},
      {"navigate", Res(module, 129), true, 0},  // the page carried in the program
      {"error", Res(module, 129), false, kNoSuchProtocol},
  };
  EXPECT_EQ(dialog.events, expected);
  EXPECT_EQ(dialog.GetPolicy().NavigationCount(), 3);

  // Refused addresses end at the policy: no error follows them. The maker's page fails once
  // more, and the fallback that failed is not tried again.
  dialog.events.clear();
  dialog.NavigateLater("https://attacker.example/?x=www.vorantis.example");
  ASSERT_TRUE(PumpUntil([&] { return dialog.events.size() >= 1; }));
  dialog.NavigateLater("https://www.vorantis.example/app:000");
  ASSERT_TRUE(PumpUntil([&] { return dialog.events.size() >= 2; }));
  dialog.NavigateLater(kMessagePage);
  ASSERT_TRUE(PumpUntil([&] { return dialog.Has("error", kMessagePage); }))
      << "events: " << testing::PrintToString(dialog.events);
  const std::vector<Event> after = {
      {"navigate", "https://attacker.example/?x=www.vorantis.example", false, 0},
      {"navigate", "https://www.vorantis.example/app:000", false, 0},
      {"navigate", kMessagePage, true, 0},
      {"error", kMessagePage, false, kDownloadFailure},
  };
  EXPECT_EQ(dialog.events, after);
  EXPECT_EQ(dialog.GetPolicy().NavigationCount(), 6);
}

TEST(BrowserUnderWine, UnderAnotherNameTheProgramShowsNoPageOfItsOwn) {
  OleScope ole;
  ASSERT_TRUE(ole.ok);
  const std::string module = CopyOfThisProgram("notice_copy.exe");
  RecordingDlg dialog(kMessagePage, module);
  ASSERT_TRUE(dialog.Create(CPreSetupDlg::Engine::NotRequired));
  ASSERT_TRUE(PumpUntil([&] { return dialog.Has("navigate", Res(module, 129)); }))
      << "events: " << testing::PrintToString(dialog.events);
  const std::vector<Event> expected = {
      {"navigate", Res(module, 104), false, 0},
      {"navigate", kMessagePage, true, 0},
      {"error", kMessagePage, false, kDownloadFailure},
      {"navigate", Res(module, 129), false, 0},
  };
  EXPECT_EQ(dialog.events, expected);
}

// Runs body on a second thread once a shown window titled "PreSetup" exists, while this thread
// runs show(); body gets the window.
int WithNoticeWindow(const std::function<int()>& show, const std::function<void(HWND)>& body) {
  std::atomic<bool> stop{false};
  std::thread driver([&] {
    const auto end = Clock::now() + std::chrono::seconds(20);
    HWND window = nullptr;
    while (!stop && Clock::now() < end &&
           !((window = FindWindowA(nullptr, "PreSetup")) && IsWindowVisible(window)))
      Sleep(10);
    if (window && !stop) body(window);
  });
  const int result = show();
  stop = true;
  driver.join();
  return result;
}

std::string TextOf(HWND window, int id) {
  char text[2048] = "";
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

TEST(NativeNotice, ShowsPage129AndItsEndings) {
  const std::string page = OwnNoticePage();
  ASSERT_FALSE(page.empty());
  struct Case {
    const char* how;
    std::function<void(HWND)> act;
    int result;
  };
  const Case cases[] = {
      {"Continue", [](HWND w) { SendDlgItemMessageA(w, IDC_NOTICE_CONTINUE, BM_CLICK, 0, 0); }, IDOK},
      {"close box", [](HWND w) { PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
      {"Escape", [](HWND w) { PostMessageA(w, WM_COMMAND, IDCANCEL, 0); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    std::string heading, text, action, about;
    bool visible = false;
    const int result = WithNoticeWindow([&] { return RunNativeNotice(page); }, [&](HWND w) {
      visible = IsWindowVisible(w) != FALSE;
      heading = TextOf(w, IDC_NOTICE_HEADING);
      text = TextOf(w, IDC_NOTICE_TEXT);
      action = TextOf(w, IDC_NOTICE_CONTINUE);
      char item[128] = "";
      GetMenuStringA(GetSystemMenu(w, FALSE), IDM_ABOUTBOX, item, sizeof item, MF_BYCOMMAND);
      about = item;
      c.act(w);
    });
    EXPECT_EQ(result, c.result) << c.how;
    EXPECT_TRUE(visible) << c.how;
    EXPECT_EQ(heading, "Glaven Pre-installation");
    EXPECT_EQ(text.rfind("Glaven is about to turn this computer into a disposable computer.", 0), 0u)
        << text;
    EXPECT_NE(text.find("\r\n\r\nThank you for choosing Glaven.\r\n\r\nThe Vorantis Team"),
              std::string::npos)
        << text;
    EXPECT_EQ(action, "Continue with the Installation >>");
    EXPECT_EQ(about, "&About GlavenPreSetup...");
  }
}

TEST(NativeNotice, TheAboutItemOpensTheAboutBox) {
  std::string caption;
  WithNoticeWindow([] { return RunNativeNotice(OwnNoticePage()); }, [&](HWND w) {
    PostMessageA(w, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    const auto end = Clock::now() + std::chrono::seconds(20);
    HWND box = nullptr;
    while (Clock::now() < end && !(box = FindWindowA(nullptr, "About GlavenPreSetup"))) Sleep(10);
    if (box) {
      caption = "About GlavenPreSetup";
      SendDlgItemMessageA(box, IDOK, BM_CLICK, 0, 0);
      while (Clock::now() < end && IsWindow(box)) Sleep(10);
    }
    SendDlgItemMessageA(w, IDC_NOTICE_CONTINUE, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(caption, "About GlavenPreSetup");
}

TEST(BrowserDialog, TheCloseBoxIsAPlainCancel) {
  OleScope ole;
  ASSERT_TRUE(ole.ok);
  RecordingDlg dialog(kMessagePage, CopyOfThisProgram("GlavenPreSetup.exe"));
  ASSERT_TRUE(dialog.Create(CPreSetupDlg::Engine::NotRequired));
  PostMessageA(dialog.GetWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(dialog.RunModal(), IDCANCEL);
}

}  // namespace
