// The builder dialog from the program's own templates, driven by control id as a person would
// drive it: the questions and choosers it opens are real windows, answered when they appear.
#include "builder/view_win32/builder_dlg_win32.h"

#include <commctrl.h>
#include <shlobj.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/resource_ids.h"
#include "platform/win32/wide.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::Narrow;
using platform::win32::Wide;

constexpr DWORD kWindowTimeoutMs = 20000;

std::string TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

// Answers the windows that the dialog opens, in order: each step waits for a window of this
// thread with its exact title to be shown, then acts on it. Runs from a timer, so that it works
// inside the modal loops of the message boxes and choosers.
class WindowAnswers {
 public:
  using Action = std::function<void(HWND)>;
  WindowAnswers() {
    s_self = this;
    m_timer = SetTimer(nullptr, 0, 50, &WindowAnswers::OnTimer);
  }
  ~WindowAnswers() {
    KillTimer(nullptr, m_timer);
    s_self = nullptr;
  }
  void Expect(const std::string& title, Action action) {
    m_steps.push_back({title, std::move(action), 0});
  }
  bool AllAnswered() const { return m_steps.empty(); }
  std::vector<std::string> Unanswered() const {
    std::vector<std::string> titles;
    for (const Step& step : m_steps) titles.push_back(step.title);
    return titles;
  }
  void Ignore(HWND window) { m_hIgnored = window; }

 private:
  struct Step {
    std::string title;
    Action action;
    DWORD since;
  };
  struct Search {
    const std::string* title;
    HWND ignored;
    HWND found;
  };
  static BOOL CALLBACK Match(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    if (window == search->ignored || !IsWindowVisible(window) || TextOf(window) != *search->title)
      return TRUE;
    search->found = window;
    return FALSE;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (s_self && !s_self->m_bBusy) s_self->Poll();
  }
  void Poll() {
    if (m_steps.empty()) return;
    Step& step = m_steps.front();
    if (step.since == 0) step.since = GetTickCount();
    Search search{&step.title, m_hIgnored, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &WindowAnswers::Match,
                      reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      const Action action = std::move(step.action);
      m_steps.pop_front();
      m_bBusy = true;  // an action may run a modal loop of its own
      action(search.found);
      m_bBusy = false;
    } else if (GetTickCount() - step.since > kWindowTimeoutMs) {
      // Never shown: leave whatever modal window is up, so the test ends and reports it.
      HWND active = GetActiveWindow();
      if (active && active != m_hIgnored) PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
      step.since = GetTickCount();
    }
  }

  static WindowAnswers* s_self;
  UINT_PTR m_timer = 0;
  std::deque<Step> m_steps;
  HWND m_hIgnored = nullptr;
  bool m_bBusy = false;
};
WindowAnswers* WindowAnswers::s_self = nullptr;

// Handles what is queued for this thread, waiting a moment for more.
void HandlePendingMessages() {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

BOOL CALLBACK FindTreeView(HWND child, LPARAM found) {
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (lstrcmpiW(name, WC_TREEVIEWW) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

// The label of the item selected in the first tree view inside a window.
std::string SelectedTreeLabel(HWND window) {
  HWND tree = nullptr;
  EnumChildWindows(window, &FindTreeView, reinterpret_cast<LPARAM>(&tree));
  HTREEITEM item = tree ? TreeView_GetSelection(tree) : nullptr;
  if (!item) return "";
  wchar_t text[MAX_PATH] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = MAX_PATH;
  TreeView_GetItem(tree, &tv);
  return Narrow(text);
}

// The static texts of a message box or About box, whatever their ids.
std::string BoxText(HWND box) {
  std::string texts;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    const bool isIcon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (lstrcmpiW(name, L"Static") == 0 && !isIcon) texts += TextOf(child);
  }
  return texts;
}

// The file name field of a file dialog: an edit, alone or inside the name combo box.
bool ShowsAnIcon(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        SendMessageW(child, STM_GETICON, 0, 0))
      return true;
  return false;
}

HWND FileNameField(HWND chooser) {
  for (int id : {0x47c /* cmb13 */, 0x480 /* edt1 */}) {
    HWND field = GetDlgItem(chooser, id);
    if (!field) continue;
    HWND edit = FindWindowExW(field, nullptr, L"Edit", nullptr);
    return edit ? edit : field;
  }
  return nullptr;
}

class BuilderDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    m_folder = testing_support::MakeTempFolder();
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    m_previousFolder = current;
    // The builder script's sources are relative to the current folder, as in the example.
    SetCurrentDirectoryW(Wide(m_folder).c_str());
    Write("payload.txt", "payload");
    Write("Builder_glaven.txt",
          "FILE_PACK_SECTION\n"
          "payload.txt | $(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | payload.txt | any |\n");
    fs::copy_file(GLAVEN_SOURCE_DIR "/testing/fixtures/data/signature/private_key",
                  fs::u8path(m_folder) / "private_key");
    m_hDialog = m_dialog.Create();
    ASSERT_NE(m_hDialog, nullptr) << "no dialog: " << GetLastError();
    m_answers.Ignore(m_hDialog);
  }
  void TearDown() override {
    if (m_hDialog && IsWindow(m_hDialog)) DestroyWindow(m_hDialog);
    SetCurrentDirectoryW(m_previousFolder.c_str());
    testing_support::RemoveTempFolder(m_folder);
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(fs::u8path(m_folder) / name, std::ios::binary) << text;
  }
  std::string Path(const std::string& name) const { return m_folder + "\\" + name; }
  bool Exists(const std::string& name) const { return fs::exists(fs::u8path(m_folder) / name); }

  // Clicks a button by id; returns when its handler has, every expected window answered from
  // inside the modal loops it ran.
  void Click(int id) {
    SendMessageW(GetDlgItem(m_hDialog, id), BM_CLICK, 0, 0);
    EXPECT_TRUE(m_answers.AllAnswered())
        << "not shown: " << testing::PrintToString(m_answers.Unanswered());
  }

  std::vector<std::string> Rows() const {
    HWND list = GetDlgItem(m_hDialog, IDC_BUILDER_EVENTS);
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      wchar_t buffer[1024] = {};
      LVITEMW item = {};
      item.iSubItem = 2;
      item.pszText = buffer;
      item.cchTextMax = 1024;
      SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
      rows.push_back(Narrow(buffer));
    }
    return rows;
  }
  std::string Text(int id) const { return TextOf(GetDlgItem(m_hDialog, id)); }

  std::string m_folder;
  std::wstring m_previousFolder;
  CBuilderDlg m_dialog{[](const std::string&) {}};  // silent
  HWND m_hDialog = nullptr;
  WindowAnswers m_answers;
};

TEST_F(BuilderDialogTest, StartsOnTheCurrentFolder) {
  EXPECT_EQ(Text(IDC_CONFIG_FOLDER), m_folder);
  EXPECT_EQ(Text(IDC_SOURCE_EXE), Path("q7clean_glaven.exe"));
  EXPECT_EQ(TextOf(m_hDialog), "Glaven Setup");
}

TEST_F(BuilderDialogTest, BuildAnsweredNoWritesTheInstallerUnderTheTypedName) {
  std::string question;
  m_answers.Expect("GlavenSetup", [&](HWND box) {
    question = BoxText(box);
    PostMessageW(box, WM_COMMAND, IDNO, 0);
  });
  m_answers.Expect("Save As", [](HWND chooser) {
    SetWindowTextW(FileNameField(chooser), L"setup");
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  });
  Click(IDC_BUILD);
  EXPECT_EQ(question, "Would you like to sign files before packaging?");
  EXPECT_TRUE(Exists("setup.exe"));
  EXPECT_FALSE(Exists("q7clean_glaven.exe")) << "No skips the signing of the cleanup program";
  const std::vector<std::string> rows = Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "packaging finished");
  EXPECT_EQ(rows.front().rfind("packing file [payload.txt]", 0), 0u) << rows.front();
}

TEST_F(BuilderDialogTest, AnExistingNameWithExeAppendedIsReplacedOnlyWhenTheUserSaysSo) {
  Write("setup.exe", "earlier");
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    m_answers.Expect("GlavenSetup", [](HWND box) { PostMessageW(box, WM_COMMAND, IDNO, 0); });
    m_answers.Expect("Save As", [](HWND chooser) {
      SetWindowTextW(FileNameField(chooser), L"setup");
      PostMessageW(chooser, WM_COMMAND, IDOK, 0);
    });
    std::string question;
    m_answers.Expect("GlavenSetup", [&](HWND box) {
      question = BoxText(box);
      PostMessageW(box, WM_COMMAND, replace ? IDYES : IDNO, 0);
    });
    // Refused: the chooser opens again, and is cancelled.
    if (!replace)
      m_answers.Expect("Save As", [](HWND chooser) { PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0); });
    Click(IDC_BUILD);
    EXPECT_EQ(question, "A file named \"setup.exe\" already exists. Do you want to replace it?");
    EXPECT_EQ(fs::file_size(fs::u8path(m_folder) / "setup.exe") > 100, replace);
  }
}

// A chooser left with Cancel changes nothing; the folder browser opens on the shown folder, so
// its OK gives that folder back.
TEST_F(BuilderDialogTest, ChoosersLeftAloneChangeNothing) {
  const struct {
    int button;
    const char* title;
    int shown;
    int leaveWith;
  } cases[] = {
      {IDC_CHOOSE_FOLDER, "Browse for Folder", IDC_CONFIG_FOLDER, IDCANCEL},
      {IDC_CHOOSE_FOLDER, "Browse for Folder", IDC_CONFIG_FOLDER, IDOK},
      {IDC_CHOOSE_SOURCE, "Open", IDC_SOURCE_EXE, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    SCOPED_TRACE(c.leaveWith);
    const std::string before = Text(c.shown);
    m_answers.Expect(c.title, [&](HWND chooser) { PostMessageW(chooser, WM_COMMAND, c.leaveWith, 0); });
    Click(c.button);
    EXPECT_EQ(Text(c.shown), before);
  }
  // Build cancelled in the save chooser writes nothing and leaves the list empty.
  m_answers.Expect("GlavenSetup", [](HWND box) { PostMessageW(box, WM_COMMAND, IDNO, 0); });
  m_answers.Expect("Save As", [](HWND chooser) { PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0); });
  Click(IDC_BUILD);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(Exists("setup.exe"));
}

// Build reads its sources relative to the current folder: choosing a file elsewhere keeps it.
TEST_F(BuilderDialogTest, AChosenSourceIsShownAndTheCurrentFolderStays) {
  fs::create_directory(fs::u8path(m_folder) / "other");
  Write("other\\tool.exe", "MZ");
  const std::string chosen = Path("other\\tool.exe");
  m_answers.Expect("Open", [&](HWND chooser) {
    SetWindowTextW(FileNameField(chooser), Wide(chosen).c_str());
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  });
  Click(IDC_CHOOSE_SOURCE);
  EXPECT_EQ(Text(IDC_SOURCE_EXE), chosen);
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(Narrow(current), m_folder);
}

// Another builder folder chosen: its script and key are used, the sources still come from the
// current folder, and the rows say so before the first file.
TEST_F(BuilderDialogTest, AChosenFolderIsUsedAndTheRowsSayWhereTheSourcesComeFrom) {
  const fs::path other = fs::u8path(m_folder) / "other config";
  fs::create_directory(other);
  fs::copy_file(fs::u8path(m_folder) / "Builder_glaven.txt", other / "Builder_glaven.txt");
  fs::copy_file(fs::u8path(m_folder) / "private_key", other / "private_key");
  const std::string chosen = Path("other config");
  m_answers.Expect("Browse for Folder", [&](HWND browser) {
    // The browser selects its start folder when it is set up, which can come after it shows:
    // select until the tree holds the choice, then OK.
    const std::wstring path = Wide(chosen);
    const DWORD since = GetTickCount();
    do {
      SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
      HandlePendingMessages();
    } while (SelectedTreeLabel(browser) != "other config" &&
             GetTickCount() - since < kWindowTimeoutMs);
    PostMessageW(browser, WM_COMMAND, IDOK, 0);
  });
  Click(IDC_CHOOSE_FOLDER);
  ASSERT_EQ(Text(IDC_CONFIG_FOLDER), chosen);

  m_answers.Expect("GlavenSetup", [](HWND box) { PostMessageW(box, WM_COMMAND, IDNO, 0); });
  m_answers.Expect("Save As", [](HWND chooser) {
    SetWindowTextW(FileNameField(chooser), L"setup");
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  });
  Click(IDC_BUILD);
  const std::vector<std::string> rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.front(), "source files are read from the current folder " + m_folder +
                              ", not from the builder folder " + chosen);
  EXPECT_EQ(rows[1].rfind("packing file [payload.txt]", 0), 0u) << rows[1];
  EXPECT_EQ(rows.back(), "packaging finished");
}

// Each open of the dialog sets icons of its own; those of a closed window are destroyed.
TEST_F(BuilderDialogTest, TheIconsOfAClosedDialogAreDestroyed) {
  for (int open = 0; open < 5; ++open) {
    SCOPED_TRACE(open);
    const auto big = reinterpret_cast<HICON>(SendMessageW(m_hDialog, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HICON>(SendMessageW(m_hDialog, WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    SendMessageW(GetDlgItem(m_hDialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(m_hDialog));
    ICONINFO info = {};
    EXPECT_FALSE(GetIconInfo(big, &info)) << "the big icon is left";
    EXPECT_FALSE(GetIconInfo(small, &info)) << "the small icon is left";
    m_hDialog = m_dialog.Create();
    ASSERT_NE(m_hDialog, nullptr);
    m_answers.Ignore(m_hDialog);
  }
}

TEST_F(BuilderDialogTest, SignExeAddsARowEachTime) {
  Write("q7clean_glaven.exe", std::string(64, 'x'));
  Click(IDC_SIGN_EXE);
  Click(IDC_SIGN_EXE);
  const std::string signedRow = "Succsessfully builed [" + Path("q7clean_glaven.exe") + "]";
  EXPECT_EQ(Rows(), (std::vector<std::string>{signedRow, signedRow}));
  EXPECT_GT(fs::file_size(fs::u8path(m_folder) / "q7clean_glaven.exe"), 64u);
}

TEST_F(BuilderDialogTest, TheSystemMenuOpensTheAboutBox) {
  wchar_t item[64] = {};
  GetMenuStringW(GetSystemMenu(m_hDialog, FALSE), IDM_ABOUTBOX, item, 64, MF_BYCOMMAND);
  EXPECT_EQ(Narrow(item), "&About Glaven Setup...");
  std::string text;
  bool icon = false;
  m_answers.Expect("About ZentorSetup", [&](HWND box) {
    text = BoxText(box);
    icon = ShowsAnIcon(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  SendMessageW(m_hDialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  EXPECT_TRUE(m_answers.AllAnswered());
  EXPECT_EQ(text, "Glaven Setup Version 1.0");
  EXPECT_TRUE(icon) << "the program icon";
}

}  // namespace
