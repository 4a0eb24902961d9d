/*
 * Shows the builder window and turns its clicks into the Build and Sign Exe jobs. The two
 * read-only text entries are the only store of the chosen paths: the choosers write them in
 * Windows form and the jobs read them back. Both jobs run inside the click handler and report
 * through the shared event list, which feeds the list view and the sounds. Controls must exist
 * before the start paths are filled in, and they must be destroyed before the event list.
 */
#include "builder/view/builder_dlg.h"

#include <memory>
#include <optional>
#include <utility>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "builder/builder_jobs.h"
#include "builder/chosen_paths.h"
#include "builder/output_choice.h"
#include "builder/view/browse_for_folder.h"
#include "builder/view/builder_prompts.h"
#include "core/resource_ids.h"
#include "core/system_helpers.h"
#include "events/view/event_list_view.h"
#include "platform/paths.h"
#include "widgets/view/about_box.h"
#include "widgets/view/program_icon.h"
#include "widgets/view/window_menu.h"

namespace {

constexpr char kAboutItem[] = "&About Glaven Setup...";  // string 101

// The jobs ask through IBuilderQuestions; the dialog answers with its prompts and turns the
// chosen host path into the Windows form the job takes.
class DialogQuestions : public IBuilderQuestions, private IOutputPrompts {
 public:
  DialogQuestions(wxWindow* owner, IBuilderPrompts& prompts)
      : m_pOwner(owner), m_prompts(prompts) {}
  bool SignFilesBeforePackaging() override {
    return m_prompts.AskYesNo(m_pOwner, "Would you like to sign files before packaging?");
  }
  // A cancelled chooser returns false and leaves path as it was.
  bool ChooseOutputPath(std::string& path) override {
    // The leading :: picks the free function; without it the name would find this member, which
    // takes a string. The free function asks back through the private IOutputPrompts methods
    // below.
    const std::optional<std::string> chosen = ::ChooseOutputPath(*this);
    if (!chosen) return false;
    path = *chosen;
    // Nothing more is asked: the packing runs, and may take a while, until the job ends.
    m_busy = std::make_unique<wxBusyCursor>();
    return true;
  }

 private:
  // IOutputPrompts
  std::optional<std::string> ChooseFileToSave() override {
    const std::optional<std::string> chosen =
        m_prompts.ChooseFileToSave(m_pOwner, kSetupFilesFilter);
    if (!chosen) return std::nullopt;
    return WindowsFormOfChosenPath(*chosen);
  }
  bool AskYesNo(const std::string& text) override { return m_prompts.AskYesNo(m_pOwner, text); }

  wxWindow* m_pOwner;
  IBuilderPrompts& m_prompts;
  // Empty until an output path is chosen. It goes with this object, so the normal cursor returns
  // when OnBuild ends, however the job went.
  std::unique_ptr<wxBusyCursor> m_busy;
};

}  // namespace

CBuilderDlg::CBuilderDlg(wxWindow* parent, IBuilderPrompts& prompts,
                         std::function<void(const std::string&)> soundPlayer)
    : wxDialog(parent, IDD_BUILDER_DIALOG, "Glaven Setup", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxRESIZE_BORDER),
      m_prompts(prompts),
      m_sounds(std::move(soundPlayer)) {
  m_eventList.AddSink(m_sounds);  // the builder's list plays its sounds
  // The order matters: OnInitDialog writes into the text entries and focuses a button that
  // CreateControls makes.
  CreateControls();
  OnInitDialog();
  Bind(wxEVT_BUTTON, &CBuilderDlg::OnBuild, this, IDC_BUILD);
  Bind(wxEVT_BUTTON, &CBuilderDlg::OnChooseFolder, this, IDC_CHOOSE_FOLDER);
  Bind(wxEVT_BUTTON, &CBuilderDlg::OnChooseSource, this, IDC_CHOOSE_SOURCE);
  Bind(wxEVT_BUTTON, &CBuilderDlg::OnSignExe, this, IDC_SIGN_EXE);
  // The last argument makes this a range, so each id from IDM_ABOUTBOX to kAboutCommandLast
  // reaches OnAbout.
  Bind(wxEVT_MENU, &CBuilderDlg::OnAbout, this, IDM_ABOUTBOX, kAboutCommandLast);
}

// Members are destroyed before the wxDialog base, which would otherwise be the one to remove the
// children, too late for the list view.
CBuilderDlg::~CBuilderDlg() {
  // The list view reports to m_eventList until it goes: it must go first.
  DestroyChildren();
}

// Builds the two groups and the button row. Gaps and widths are in dialog units, so the layout
// scales with the dialog's font. The windows belong to their parents and are not deleted by hand.
void CBuilderDlg::CreateControls() {
  const int gap = wxDLG_UNIT(this, wxSize(4, 4)).x;
  const int margin = wxDLG_UNIT(this, wxSize(7, 7)).x;

  auto* builderBox = new wxStaticBoxSizer(wxVERTICAL, this, "Package Builder");
  // The group's controls take the static box as parent, not the dialog. FindWindow still reaches
  // them by id, since it searches all descendants.
  wxStaticBox* builder = builderBox->GetStaticBox();
  builderBox->Add(new wxStaticText(builder, wxID_STATIC, "Builder config folder"), 0,
                  wxLEFT | wxRIGHT | wxTOP, gap);
  auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
  // Read-only entries rather than labels: a long path can be scrolled and copied, never cut off.
  m_pConfigFolder = new wxTextCtrl(builder, IDC_CONFIG_FOLDER, wxString(), wxDefaultPosition,
                                   wxDLG_UNIT(this, wxSize(340, -1)), wxTE_READONLY);
  folderRow->Add(m_pConfigFolder, 1, wxALIGN_CENTER_VERTICAL);
  folderRow->Add(new wxButton(builder, IDC_CHOOSE_FOLDER, "...", wxDefaultPosition, wxDefaultSize,
                              wxBU_EXACTFIT),
                 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
  builderBox->Add(folderRow, 0, wxEXPAND | wxALL, gap);
  m_pList = new CEventListView(builder, IDC_BUILDER_EVENTS, m_eventList, wxDefaultPosition,
                               wxDLG_UNIT(this, wxSize(400, 110)));
  // Proportion 1 here and for builderBox below gives the list the extra height when the window is
  // enlarged; the Sign Exe group keeps its height.
  builderBox->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
  builderBox->Add(new wxButton(builder, IDC_BUILD, "Build"), 0, wxALIGN_RIGHT | wxALL, gap);

  auto* signBox = new wxStaticBoxSizer(wxVERTICAL, this, "Sign Exe");
  wxStaticBox* sign = signBox->GetStaticBox();
  signBox->Add(new wxStaticText(sign, wxID_STATIC, "Source executable"), 0,
               wxLEFT | wxRIGHT | wxTOP, gap);
  auto* sourceRow = new wxBoxSizer(wxHORIZONTAL);
  m_pSourceExe = new wxTextCtrl(sign, IDC_SOURCE_EXE, wxString(), wxDefaultPosition,
                                wxDLG_UNIT(this, wxSize(340, -1)), wxTE_READONLY);
  sourceRow->Add(m_pSourceExe, 1, wxALIGN_CENTER_VERTICAL);
  sourceRow->Add(
      new wxButton(sign, IDC_CHOOSE_SOURCE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
      0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
  signBox->Add(sourceRow, 0, wxEXPAND | wxALL, gap);
  signBox->Add(new wxButton(sign, IDC_SIGN_EXE, "Build"), 0, wxALIGN_RIGHT | wxALL, gap);

  auto* buttons = new wxStdDialogButtonSizer;
  // OK and Cancel have no handler here: wxDialog itself acts on these two standard ids.
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  // Puts the buttons in the platform's usual order, so it must follow the last AddButton.
  buttons->Realize();

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(builderBox, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);
  column->Add(signBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);
  column->Add(buttons, 0, wxEXPAND | wxALL, margin);
  // Also makes the fitted size the minimum, so resizing can't squeeze the controls out of view.
  SetSizerAndFit(column);
}

void CBuilderDlg::OnInitDialog() {
  m_pWindowMenu = std::make_unique<CWindowMenu>(this);
  m_pWindowMenu->AppendSeparator();
  m_pWindowMenu->Append(IDM_ABOUTBOX, kAboutItem);

  SetIcons(LoadProgramIcons(IDR_MAINFRAME));

  const std::string current = platform::GetCurrentDirectory();
  SetConfigFolder(current);
  // Only a suggestion, not checked for existence: with C:\work as current folder it reads
  // C:\work\q7clean_glaven.exe.
  SetSourceExecutable(current + "\\" + kCleanupProgramName);
  FindWindow(IDC_CHOOSE_FOLDER)->SetFocus();  // the first control a user works with
}

std::string CBuilderDlg::GetConfigFolder() const {
  return m_pConfigFolder->GetValue().utf8_string();
}

std::string CBuilderDlg::GetSourceExecutable() const {
  return m_pSourceExe->GetValue().utf8_string();
}

void CBuilderDlg::SetConfigFolder(const std::string& path) {
  // ChangeValue, unlike SetValue, sends no text event.
  m_pConfigFolder->ChangeValue(wxString::FromUTF8(path));
  m_pConfigFolder->SetInsertionPointEnd();  // the folder's own name is the part worth seeing
}

void CBuilderDlg::SetSourceExecutable(const std::string& path) {
  m_pSourceExe->ChangeValue(wxString::FromUTF8(path));
  m_pSourceExe->SetInsertionPointEnd();
}

// The chooser opens at the present folder, translated to host form, and the answer is translated
// back. A cancelled chooser (no value) and an empty path both leave the entry unchanged.
void CBuilderDlg::OnChooseFolder(wxCommandEvent&) {
  const std::optional<std::string> chosen =
      m_prompts.ChooseFolder(this, "Select Directory", BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS,
                             HostFormForChooser(GetConfigFolder()));
  if (chosen && !chosen->empty()) SetConfigFolder(WindowsFormOfChosenPath(*chosen));
}

void CBuilderDlg::OnChooseSource(wxCommandEvent&) {
  // Starts from the present source file, so a second choice begins where the first one ended.
  const std::optional<std::string> chosen = m_prompts.ChooseFileToOpen(
      this, kSetupFilesFilter, HostFormForChooser(GetSourceExecutable()));
  if (chosen && !chosen->empty()) SetSourceExecutable(WindowsFormOfChosenPath(*chosen));
}

// Only the folder is settled beforehand; whether to sign first and where to save are asked by the
// job through questions, which must therefore live until RunBuildJob returns. The result is
// dropped because the rows already tell the outcome.
void CBuilderDlg::OnBuild(wxCommandEvent&) {
  BuildJobSettings settings;
  settings.strConfigFolder = GetConfigFolder();
  DialogQuestions questions(this, m_prompts);
  RunBuildJob(settings, questions, m_eventList);
}

// Asks nothing, so the busy cursor can cover the whole job. The source is replaced by its signed
// form, and the folder in the upper group serves this job too. Rows are added to those already
// shown, whereas a Build starts the list afresh.
void CBuilderDlg::OnSignExe(wxCommandEvent&) {
  wxBusyCursor busy;
  RunSignExeJob(GetSourceExecutable(), GetConfigFolder(), m_eventList);
}

void CBuilderDlg::OnAbout(wxCommandEvent&) {
  // May live on the stack because ShowModal returns only once the box is closed.
  CAboutDlg about(this, IDD_ABOUTBOX, "About ZentorSetup", "Glaven Setup Version 1.0",
                  LoadProgramBitmap(IDR_MAINFRAME), LoadProgramIcons(IDR_MAINFRAME));
  about.ShowModal();
}
