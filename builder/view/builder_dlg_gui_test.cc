// The builder dialog in a real window: its buttons clicked through XTest, its questions answered
// by a stand-in, except where the desktop's own chooser is typed into.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "widgets/view/about_box.h"
#include "builder/view/browse_for_folder.h"
#include "builder/view/builder_dlg.h"
#include "builder/view/builder_prompts.h"
#include "widgets/view/window_menu.h"
#include "core/package.h"
#include "events/view/event_list_view.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "testing/shell_quote.h"
#include "testing/temp_machine.h"
#include "testing/view/gui_test_support.h"

namespace fs = std::filesystem;
using testing_support::Pump;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;
using testing_support::WaitUntil;
using testing_support::WriteTextFile;

namespace {

using Rows = std::vector<std::pair<int, std::string>>;

// A failed job ends with its error row, and rows saying where when that row does not.
Rows ErrorRowsAtTheEnd(const Rows& rows) {
  size_t first = rows.size();
  while (first > 0 && rows[first - 1].first == EVENT_ERROR) --first;
  return Rows(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end());
}

// Answers the dialog's questions from what the test put in; none means the user cancelled.
struct ScriptedPrompts : IBuilderPrompts {
  bool signFirst = false;
  bool replace = false;  // the answer to "A file named ... already exists."
  std::optional<std::string> folder, fileToOpen, fileToSave;
  std::deque<std::string> nextSaves;  // answers of the save chooser before fileToSave
  std::vector<std::string> asked;     // every question, in order
  std::string folderStart, openStart;

  bool AskYesNo(wxWindow*, const std::string& text) override {
    asked.push_back(text);
    return text.rfind("A file named", 0) == 0 ? replace : signFirst;
  }
  std::optional<std::string> ChooseFolder(wxWindow*, const std::string& title, unsigned flags,
                                          const std::string& start) override {
    asked.push_back("folder: " + title + " flags " + std::to_string(flags));
    folderStart = start;
    return folder;
  }
  std::optional<std::string> ChooseFileToOpen(wxWindow*, const std::string& filter,
                                              const std::string& start) override {
    asked.push_back("open: " + filter);
    openStart = start;
    return fileToOpen;
  }
  std::optional<std::string> ChooseFileToSave(wxWindow*, const std::string& filter) override {
    asked.push_back("save: " + filter);
    if (nextSaves.empty()) return fileToSave;
    std::string next = nextSaves.front();
    nextSaves.pop_front();
    return next;
  }
};

// Whether a window with this title is on the screen, as the X server sees it (the desktop's
// choosers are no windows of ours).
bool WindowOnScreen(const std::string& title) {
  return RunCommand("xdotool search --onlyvisible --name '^" + title + "$' >/dev/null") == 0;
}

// The X focus goes to the window as a window manager would give it; then keys reach it.
void FocusWindowTitled(const std::string& title) {
  RunCommand("xdotool search --onlyvisible --name '^" + title + "$' windowfocus --sync");
}

// Runs action inside whatever modal loop is running once a window with the title is up: the
// choosers and message windows run their own loops, in which the test must act.
class WhenWindowShows : public wxTimer {
 public:
  WhenWindowShows(std::string title, std::function<void()> action)
      : m_title(std::move(title)), m_action(std::move(action)) {
    Start(200);
  }
  bool Done() const { return m_bDone; }
  void Notify() override {
    if (m_bDone) {
      // A window that the action did not close would hold the test in its loop for good.
      if (++m_nTicksAfter > 50 && WindowOnScreen(m_title)) {
        ADD_FAILURE() << "\"" << m_title << "\" stayed open";
        FocusWindowTitled(m_title);
        RunCommand("xdotool key Escape");
        m_nTicksAfter = 0;
      }
      return;
    }
    if (!WindowOnScreen(m_title)) return;
    m_bDone = true;
    Pump(300);  // mapped and painted before it is typed into
    FocusWindowTitled(m_title);
    m_action();
  }

 private:
  std::string m_title;
  std::function<void()> m_action;
  bool m_bDone = false;
  int m_nTicksAfter = 0;
};

// What a person does in the desktop's chooser: open the location entry, type the path, Enter;
// and once more if the chooser, slow to start on a busy machine, missed the keys.
void TypePathInto(const std::string& title, const std::string& path) {
  wxUIActionSimulator sim;
  for (int attempt = 0; attempt < 3 && WindowOnScreen(title); ++attempt) {
    FocusWindowTitled(title);
    sim.KeyDown('L', wxMOD_CONTROL);
    sim.KeyUp('L', wxMOD_CONTROL);
    Pump(400);
    sim.KeyDown('A', wxMOD_CONTROL);
    sim.KeyUp('A', wxMOD_CONTROL);
    sim.Text(path.c_str());
    Pump(400);
    sim.Char(WXK_RETURN);
    WaitUntil([&] { return !WindowOnScreen(title); }, 4000);
  }
}

// The example configuration folder with the shell extension from the fixtures and a key pair
// made now; the dialog starts in it, as the example's relative source paths expect.
class BuilderDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::path(machine_.dir()) / "work";
    config_ = work_ / "glaven";
    out_ = work_ / "out";
    fs::create_directories(out_);
    fs::copy(fs::path(GLAVEN_SOURCE_DIR) / "examples" / "glaven", config_,
             fs::copy_options::recursive);
    const fs::path extension = fs::path(GLAVEN_FIXTURE_DIR) / "com_server.dll";
    if (fs::exists(extension))
      fs::copy_file(extension, config_ / "files" / "Q7MigrationExt.dll");
    else
      WriteTextFile((config_ / "files" / "Q7MigrationExt.dll").string(), "stand-in extension");
    ASSERT_EQ(RunCommand("glaven-pack keygen " + Quote(config_) + " --bits 512"), 0);
    fs::current_path(config_);

    dialog_ =
        new CBuilderDlg(nullptr, prompts_, [this](const std::string& s) { sounds_.push_back(s); });
    dialog_->Show();
    ASSERT_TRUE(WaitUntil([&] { return dialog_->IsShownOnScreen(); }));
    Pump(200);
  }
  void TearDown() override {
    fs::current_path(previousDir_);
    if (dialog_) dialog_->Destroy();
    Pump(50);
  }

  wxWindow* Control(int id) const { return dialog_->FindWindow(id); }

  // A click through XTest, as a mouse gives it; returns once the handler has run.
  void Click(int id, const std::function<bool()>& handled) {
    wxWindow* button = Control(id);
    ASSERT_NE(button, nullptr);
    const wxRect rect = button->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
    Pump(50);
    sim.MouseClick();
    ASSERT_TRUE(WaitUntil(handled, 20000)) << "button " << id << " did nothing";
    Pump(50);
  }
  void ClickBuild() {
    const size_t asked = prompts_.asked.size();
    Click(IDC_BUILD, [&] { return prompts_.asked.size() > asked; });
  }
  void ClickSignExe() {
    const size_t rows = dialog_->GetEventList().GetRows().size();
    Click(IDC_SIGN_EXE,
          [&] { return dialog_->GetEventList().GetRows().size() > rows; });
  }

  // The rows as the model holds them, after checking that the list control shows the same.
  Rows ShownRows() {
    Rows rows;
    for (const EventRow& row : dialog_->GetEventList().GetRows())
      rows.emplace_back(row.nKind, row.strMessage);
    CEventListView& view = dialog_->GetEventListView();
    EXPECT_EQ(view.GetItemCount(), static_cast<int>(rows.size()));
    for (int i = 0; i < view.GetItemCount() && i < static_cast<int>(rows.size()); ++i)
      EXPECT_EQ(view.GetItemText(i, 2).utf8_string(), rows[i].second) << "row " << i;
    return rows;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& row : ShownRows()) texts.push_back(row.second);
    return texts;
  }

  // What glaven-pack build prints for the same folder, as (kind, text) rows.
  Rows PackRows(const std::string& extraArguments) {
    std::string output;
    EXPECT_EQ(RunCommand("cd " + Quote(config_) + " && glaven-pack build . --output " +
                             Quote(out_ / "reference") + " " + extraArguments,
                         &output),
              0)
        << output;
    Rows rows;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      const std::string rest = line.substr(9);  // after "HH:MM:SS "
      const size_t space = rest.find(' ');
      const std::string kind = rest.substr(0, space);
      rows.emplace_back(kind == "ERROR"     ? EVENT_ERROR
                        : kind == "WARNING" ? EVENT_WARNING
                                            : EVENT_INFO,
                        rest.substr(space + 1));
    }
    return rows;
  }

  bool Verifies(const fs::path& installer) {
    std::string verdict;
    RunCommand("glaven-pack verify " + Quote(installer) + " --public-key " + Quote(config_),
               &verdict);
    return verdict.find("signature: valid") != std::string::npos;
  }

  std::string Windows(const fs::path& host) const { return platform::HostToWindowsPath(host); }

  TempMachine machine_;
  fs::path previousDir_ = fs::current_path();
  fs::path work_, config_, out_;
  ScriptedPrompts prompts_;
  std::vector<std::string> sounds_;
  CBuilderDlg* dialog_ = nullptr;
};

TEST_F(BuilderDlgTest, StartsInTheCurrentFolderInWindowsForm) {
  EXPECT_EQ(dialog_->GetTitle(), "Glaven Setup");
  const std::string current = platform::GetCurrentDirectory();
  ASSERT_EQ(current.rfind("Z:\\", 0), 0u) << current;  // a temporary folder outside drive_c
  EXPECT_EQ(dialog_->GetConfigFolder(), current);
  EXPECT_EQ(dialog_->GetSourceExecutable(), current + "\\q7clean_glaven.exe");
  EXPECT_TRUE(dialog_->GetIcon().IsOk());
  for (const char* label : {"Package Builder", "Sign Exe", "Builder config folder",
                            "Source executable", "OK", "Cancel"})
    EXPECT_NE(wxWindow::FindWindowByLabel(label, dialog_), nullptr) << label;
  EXPECT_EQ(static_cast<wxButton*>(Control(IDC_BUILD))->GetLabel(), "Build");
  EXPECT_EQ(static_cast<wxButton*>(Control(IDC_SIGN_EXE))->GetLabel(), "Build");
  EXPECT_EQ(static_cast<wxButton*>(Control(IDC_CHOOSE_FOLDER))->GetLabel(), "...");
}

TEST_F(BuilderDlgTest, BuildWithoutSigningWritesTheInstallerGlavenPackWouldWrite) {
  prompts_.fileToSave = (out_ / "setup").string();
  ClickBuild();

  EXPECT_EQ(prompts_.asked,
            (std::vector<std::string>{"Would you like to sign files before packaging?",
                                      "save: Setup Files (*.exe)|*.exe||"}));
  const Rows rows = ShownRows();
  EXPECT_EQ(rows, PackRows(""));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().second, "packaging finished");
  EXPECT_TRUE(Verifies(out_ / "setup.exe"));
  EXPECT_TRUE(sounds_.empty());
  EXPECT_FALSE(fs::exists(config_ / "q7clean_glaven.exe"));  // No skips the pre-step

  // The program part is the running program.
  std::string self;
  ASSERT_TRUE(platform::GetModuleHostPath(self));
  CSetupPackage built(Windows(out_ / "setup.exe"), Windows(config_), "");
  EXPECT_EQ(built.m_nProgramLength, fs::file_size(self));
}

TEST_F(BuilderDlgTest, YesSignsTheCleanupProgramFirstAndACancelledSaveStopsThere) {
  fs::copy_file(config_ / "files" / "q7clean_glaven.exe", config_ / "q7cleanunsigned_glaven.exe");
  prompts_.signFirst = true;
  const std::string signedCleanup = Windows(config_ / "q7clean_glaven.exe");

  // Cancelled save: the signed cleanup program and nothing else.
  const auto before = std::distance(fs::directory_iterator(out_), fs::directory_iterator());
  ClickBuild();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Succsessfully builed [" + signedCleanup + "]"}));
  EXPECT_TRUE(fs::exists(config_ / "q7clean_glaven.exe"));
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), before);
  {
    CSetupPackage cleanup(signedCleanup, Windows(config_), "");
    EXPECT_TRUE(cleanup.m_bSignatureValid);
  }

  // Then a Build that goes through: the pre-step row first, then what glaven-pack prints.
  prompts_.fileToSave = (out_ / "signed-first.exe").string();
  ClickBuild();
  const Rows rows = ShownRows();
  EXPECT_EQ(rows, PackRows("--sign-cleanup"));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.front().second, "Succsessfully builed [" + signedCleanup + "]");
  EXPECT_TRUE(Verifies(out_ / "signed-first.exe"));
}

TEST_F(BuilderDlgTest, AFolderWithoutKeyFailsAtTheSignatureAndTheNextBuildStartsAfresh) {
  const fs::path keyless = work_ / "keyless";
  fs::create_directories(keyless);
  fs::copy_file(config_ / "Builder_glaven.txt", keyless / "Builder_glaven.txt");
  prompts_.folder = keyless.string();
  Click(IDC_CHOOSE_FOLDER, [&] { return !prompts_.asked.empty(); });
  EXPECT_EQ(prompts_.asked.back(), "folder: Select Directory flags 9");
  EXPECT_EQ(prompts_.folderStart, config_.string());  // opened where the dialog's folder is
  EXPECT_EQ(dialog_->GetConfigFolder(), Windows(keyless));

  prompts_.fileToSave = (out_ / "unsigned").string();
  ClickBuild();
  Rows rows = ShownRows();
  const Rows failure = ErrorRowsAtTheEnd(rows);
  ASSERT_FALSE(failure.empty());
  EXPECT_EQ(failure.front().second, "Error while signing the package");
  // The example's sources are relative: read from the current folder, not the one chosen.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), std::make_pair(int{EVENT_WARNING},
                                         "source files are read from the current folder " +
                                             Windows(config_) + ", not from the builder folder " +
                                             Windows(keyless)));
  std::vector<std::string> sounds(failure.size(), "SystemAsterisk");
  sounds.insert(sounds.begin(), "SystemExclamation");
  EXPECT_EQ(sounds_, sounds);
  EXPECT_FALSE(Verifies(out_ / "unsigned.exe"));  // no signed installer under that name

  // The dialog stays usable: back to the folder with a key, and the rows start again.
  prompts_.folder = config_.string();
  Click(IDC_CHOOSE_FOLDER,
        [&] { return dialog_->GetConfigFolder() == Windows(config_); });
  prompts_.fileToSave = (out_ / "second.exe").string();
  ClickBuild();
  rows = ShownRows();
  EXPECT_EQ(rows, PackRows(""));
  EXPECT_TRUE(Verifies(out_ / "second.exe"));
}

// The save chooser asks before it names an existing file, but Build appends ".exe" to a name
// given without it: a file of that name is not replaced unasked either.
TEST_F(BuilderDlgTest, TheAppendedNameReplacesAFileOnlyWhenTheUserSaysSo) {
  const std::string kSignQuestion = "Would you like to sign files before packaging?";
  const std::string kSave = "save: Setup Files (*.exe)|*.exe||";
  const std::string kReplace =
      "A file named \"setup.exe\" already exists. Do you want to replace it?";
  WriteTextFile((out_ / "setup.exe").string(), "keep me");

  // No: the save chooser comes again, and the other name is built.
  prompts_.nextSaves = {(out_ / "setup").string()};
  prompts_.fileToSave = (out_ / "other").string();
  ClickBuild();
  EXPECT_EQ(prompts_.asked, (std::vector<std::string>{kSignQuestion, kSave, kReplace, kSave}));
  EXPECT_EQ(ReadTextFile((out_ / "setup.exe").string()), "keep me");
  EXPECT_TRUE(Verifies(out_ / "other.exe"));

  // Yes: replaced.
  prompts_.asked.clear();
  prompts_.replace = true;
  prompts_.fileToSave = (out_ / "setup").string();
  ClickBuild();
  EXPECT_EQ(prompts_.asked, (std::vector<std::string>{kSignQuestion, kSave, kReplace}));
  EXPECT_TRUE(Verifies(out_ / "setup.exe"));

  // The name as the chooser took it (it asked itself), and a new name: nothing more is asked.
  for (const char* name : {"setup.exe", "fresh"}) {
    SCOPED_TRACE(name);
    prompts_.asked.clear();
    prompts_.fileToSave = (out_ / name).string();
    ClickBuild();
    EXPECT_EQ(prompts_.asked, (std::vector<std::string>{kSignQuestion, kSave}));
  }
  EXPECT_TRUE(Verifies(out_ / "fresh.exe"));
}

TEST_F(BuilderDlgTest, ChoosersThatAreCancelledChangeNothing) {
  const std::string folder = dialog_->GetConfigFolder();
  const std::string source = dialog_->GetSourceExecutable();
  Click(IDC_CHOOSE_FOLDER, [&] { return prompts_.asked.size() == 1; });
  Click(IDC_CHOOSE_SOURCE, [&] { return prompts_.asked.size() == 2; });
  EXPECT_EQ(prompts_.asked.back(), "open: Setup Files (*.exe)|*.exe||");
  EXPECT_EQ(prompts_.openStart, (config_ / "q7clean_glaven.exe").string());
  EXPECT_EQ(dialog_->GetConfigFolder(), folder);
  EXPECT_EQ(dialog_->GetSourceExecutable(), source);
  EXPECT_TRUE(ShownRows().empty());
}

// Host paths inside the image's drive_c become C:\ paths, all others Z:\ paths; and back.
TEST_F(BuilderDlgTest, ChosenHostPathsBecomeWindowsFormPathsOfTheImage) {
  const fs::path inside = machine_.Host("C:\\Builds\\tool.exe");
  fs::create_directories(inside.parent_path());
  WriteTextFile(inside.string(), "MZ tool");
  prompts_.fileToOpen = inside.string();
  Click(IDC_CHOOSE_SOURCE, [&] { return !prompts_.asked.empty(); });
  EXPECT_EQ(dialog_->GetSourceExecutable(), "C:\\Builds\\tool.exe");

  prompts_.fileToOpen = (work_ / "other.exe").string();
  Click(IDC_CHOOSE_SOURCE, [&] { return prompts_.asked.size() == 2; });
  EXPECT_EQ(prompts_.openStart, inside.string());  // the C:\ path opened as its host file
  EXPECT_EQ(dialog_->GetSourceExecutable(), Windows(work_) + "\\other.exe");
  EXPECT_EQ(Windows(work_).rfind("Z:\\", 0), 0u);
}

TEST_F(BuilderDlgTest, SignExeAddsRowsAndLeavesOneTrailerOnASignedFile) {
  const fs::path tool = machine_.Host("C:\\tools\\tool.exe");
  fs::create_directories(tool.parent_path());
  const std::string program = "MZ a program to sign";
  WriteTextFile(tool.string(), program);
  prompts_.fileToOpen = tool.string();
  Click(IDC_CHOOSE_SOURCE, [&] { return !prompts_.asked.empty(); });

  ClickSignExe();
  const auto signedSize = fs::file_size(tool);
  ClickSignExe();  // again, on the signed file

  const std::string row = "Succsessfully builed [C:\\tools\\tool.exe]";
  EXPECT_EQ(Texts(), (std::vector<std::string>{row, row}));  // Sign Exe never clears
  EXPECT_EQ(fs::file_size(tool), signedSize);
  CSetupPackage result("C:\\tools\\tool.exe", Windows(config_), "");
  EXPECT_TRUE(result.m_bSignatureValid);
  EXPECT_EQ(result.m_nProgramLength, program.size());
  EXPECT_TRUE(result.ReadRecordList().empty());
  EXPECT_EQ(ReadTextFile(tool.string()).substr(0, program.size()), program);
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\tools\\toolSigned.exe")));

  // A Build clears them.
  prompts_.fileToSave = (out_ / "after").string();
  ClickBuild();
  EXPECT_EQ(ShownRows(), PackRows(""));
}

TEST_F(BuilderDlgTest, SignExeOfAReadOnlyFileFailsAtTheDeleteStep) {
  const fs::path tool = machine_.Host("C:\\tools\\locked.exe");
  fs::create_directories(tool.parent_path());
  WriteTextFile(tool.string(), "MZ read-only program");
  ASSERT_TRUE(
      platform::SetFileAttributes("C:\\tools\\locked.exe", platform::FILE_ATTRIBUTE_READONLY));
  prompts_.fileToOpen = tool.string();
  Click(IDC_CHOOSE_SOURCE, [&] { return !prompts_.asked.empty(); });

  ClickSignExe();
  const Rows rows = ShownRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(ErrorRowsAtTheEnd(rows).size(), rows.size());
  EXPECT_EQ(rows.front().second, "exesign: cannot delete source file");
  EXPECT_EQ(ReadTextFile(tool.string()), "MZ read-only program");
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\tools\\lockedSigned.exe")));
}

// The desktop's own open chooser, typed into as a person would.
TEST_F(BuilderDlgTest, TheRealOpenChooserTakesATypedPath) {
  CDesktopPrompts desktop;
  auto* dialog = new CBuilderDlg(nullptr, desktop);
  dialog->Show();
  ASSERT_TRUE(WaitUntil([&] { return dialog->IsShownOnScreen(); }));
  Pump(200);
  const fs::path tool = work_ / "picked.exe";
  WriteTextFile(tool.string(), "MZ picked");

  WhenWindowShows typing("Open", [&] { TypePathInto("Open", tool.string()); });
  wxWindow* button = dialog->FindWindow(IDC_CHOOSE_SOURCE);
  const wxRect rect = button->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
  Pump(50);
  sim.MouseClick();
  EXPECT_TRUE(WaitUntil([&] { return dialog->GetSourceExecutable() == Windows(tool); }, 20000))
      << dialog->GetSourceExecutable();
  EXPECT_TRUE(typing.Done());
  dialog->Destroy();
  Pump(50);
}

// The desktop's own folder chooser: Escape leaves it without a folder.
TEST_F(BuilderDlgTest, TheRealFolderChooserCancelledGivesNothing) {
  std::string result = "not asked";
  WhenWindowShows leaving("Select Directory", [] { wxUIActionSimulator().Char(WXK_ESCAPE); });
  result = BrowseForFolder(dialog_, "Select Directory", BIF_RETURNONLYFSDIRS, config_.string());
  EXPECT_TRUE(leaving.Done());
  EXPECT_EQ(result, "");
}

// The window's menu: Alt+Space and a right click pop it up; it holds Close and About.
TEST_F(BuilderDlgTest, WindowMenuOffersCloseAndTheAboutBox) {
  std::unique_ptr<wxMenu> menu(dialog_->GetWindowMenu().CreateMenu());
  ASSERT_EQ(menu->GetMenuItemCount(), 3u);
  EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), CWindowMenu::IDM_CLOSE);
  EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "&Close");
  EXPECT_TRUE(menu->FindItemByPosition(1)->IsSeparator());
  EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabel(), "&About Glaven Setup...");
  EXPECT_EQ(menu->FindItemByPosition(2)->GetId(), IDM_ABOUTBOX);

  // Alt+Space, then the About item chosen with the keyboard: the About box comes up.
  int menusOpened = 0;
  dialog_->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    ++menusOpened;
    e.Skip();
  });
  wxString aboutText;
  bool aboutHadIcon = false;
  WhenWindowShows about("About ZentorSetup", [&] {
    wxWindow* window = wxWindow::FindWindowById(IDD_ABOUTBOX);
    ASSERT_NE(window, nullptr);
    for (wxWindow* child : window->GetChildren()) {
      if (auto* text = dynamic_cast<wxStaticText*>(child)) aboutText = text->GetLabel();
      if (child->IsKindOf(wxCLASSINFO(wxStaticBitmap))) aboutHadIcon = true;
    }
    static_cast<wxDialog*>(window)->EndModal(wxID_OK);
  });
  FocusWindowTitled("Glaven Setup");
  wxUIActionSimulator sim;
  const wxRect rect = dialog_->GetScreenRect();
  sim.MouseMove(rect.GetX() + 20, rect.GetY() + 20);
  Pump(100);
  // Keys typed once the pop-up runs its own loop.
  wxTimer keys;
  keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (menusOpened == 0) return;
    keys.Stop();
    Pump(200);
    wxUIActionSimulator inMenu;
    inMenu.Char(WXK_UP);  // from the top, up wraps to the last item
    Pump(100);
    inMenu.Char(WXK_RETURN);
  });
  keys.Start(100);
  sim.KeyDown(WXK_SPACE, wxMOD_ALT);
  sim.KeyUp(WXK_SPACE, wxMOD_ALT);
  EXPECT_TRUE(WaitUntil([&] { return about.Done(); }, 10000));
  EXPECT_EQ(menusOpened, 1);
  EXPECT_EQ(aboutText, "Glaven Setup Version 1.0");
  EXPECT_TRUE(aboutHadIcon);

  if (HasFailure()) return;  // the pop-up may still be open

  // A right click pops it up too; Escape leaves it.
  keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (menusOpened < 2) return;
    keys.Stop();
    Pump(200);
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  keys.Start(100);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(WaitUntil([&] { return menusOpened == 2 && !keys.IsRunning(); }, 10000));
  Pump(200);
  EXPECT_TRUE(dialog_->IsShown());

  // And Shift+F10, the keyboard's context-menu key, on the focused button.
  Control(IDC_BUILD)->SetFocus();
  Pump(100);
  keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (menusOpened < 3) return;
    keys.Stop();
    Pump(200);
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  keys.Start(100);
  sim.KeyDown(WXK_F10, wxMOD_SHIFT);
  sim.KeyUp(WXK_F10, wxMOD_SHIFT);
  EXPECT_TRUE(WaitUntil([&] { return menusOpened == 3 && !keys.IsRunning(); }, 10000));
  Pump(200);
  if (HasFailure()) return;

  // Close closes the window as its Cancel would.
  wxCommandEvent close(wxEVT_MENU, CWindowMenu::IDM_CLOSE);
  dialog_->ProcessWindowEvent(close);
  EXPECT_TRUE(WaitUntil([&] { return !dialog_->IsShown(); }));
}

}  // namespace
