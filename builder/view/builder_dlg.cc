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

#include "builder/view/builder_prompts.h"
#include "core/resource_ids.h"
#include "events/view/event_list_view.h"
#include "widgets/view/about_box.h"
#include "widgets/view/program_icon.h"
#include "widgets/view/window_menu.h"

CBuilderDlg::CBuilderDlg(wxWindow* parent, IBuilderPrompts& prompts,
                         std::function<void(const std::string&)> soundPlayer)
    : wxDialog(parent, IDD_BUILDER_DIALOG, kBuilderCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxRESIZE_BORDER),
      m_prompts(prompts),
      m_model(*this, std::move(soundPlayer)) {
  CreateControls();
  OnInitDialog();
  Bind(wxEVT_BUTTON, &CBuilderDlg::OnBuild, this, IDC_BUILD);
  Bind(wxEVT_BUTTON, &CBuilderDlg::OnChooseFolder, this, IDC_CHOOSE_FOLDER);
  Bind(wxEVT_BUTTON, &CBuilderDlg::OnChooseSource, this, IDC_CHOOSE_SOURCE);
  Bind(wxEVT_BUTTON, &CBuilderDlg::OnSignExe, this, IDC_SIGN_EXE);
  Bind(wxEVT_MENU, &CBuilderDlg::OnAbout, this, IDM_ABOUTBOX, kAboutCommandLast);
}

// Members are destroyed before the wxDialog base, which would otherwise be the one to remove the
// children, too late for the list view.
CBuilderDlg::~CBuilderDlg() {
  // The list view reports to the model's list until it goes: it must go first.
  DestroyChildren();
}

void CBuilderDlg::CreateControls() {
  const int gap = wxDLG_UNIT(this, wxSize(4, 4)).x;
  const int margin = wxDLG_UNIT(this, wxSize(7, 7)).x;

  auto* builderBox = new wxStaticBoxSizer(wxVERTICAL, this, "Package Builder");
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
  m_pList = new CEventListView(builder, IDC_BUILDER_EVENTS, m_model.GetEventList(), wxDefaultPosition,
                               wxDLG_UNIT(this, wxSize(400, 110)));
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
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(builderBox, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);
  column->Add(signBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);
  column->Add(buttons, 0, wxEXPAND | wxALL, margin);
  SetSizerAndFit(column);
}

void CBuilderDlg::OnInitDialog() {
  m_pWindowMenu = std::make_unique<CWindowMenu>(this);
  m_pWindowMenu->AppendSeparator();
  m_pWindowMenu->Append(IDM_ABOUTBOX, kAboutItemText);

  SetIcons(LoadProgramIcons(IDR_MAINFRAME));
  m_model.Start();
  ShowPaths();
  FindWindow(IDC_CHOOSE_FOLDER)->SetFocus();  // the first control a user works with
}

void CBuilderDlg::ShowPaths() {
  // The folder's own name is the part worth seeing.
  m_pConfigFolder->ChangeValue(wxString::FromUTF8(m_model.GetConfigFolder()));
  m_pConfigFolder->SetInsertionPointEnd();
  m_pSourceExe->ChangeValue(wxString::FromUTF8(m_model.GetSourceExecutable()));
  m_pSourceExe->SetInsertionPointEnd();
}

void CBuilderDlg::OnChooseFolder(wxCommandEvent&) {
  if (m_model.ChooseConfigFolder()) ShowPaths();
}

void CBuilderDlg::OnChooseSource(wxCommandEvent&) {
  if (m_model.ChooseSourceExecutable()) ShowPaths();
}

void CBuilderDlg::OnBuild(wxCommandEvent&) { m_model.Build(); }

void CBuilderDlg::OnSignExe(wxCommandEvent&) { m_model.SignExe(); }

bool CBuilderDlg::AskYesNo(const std::string& text) { return m_prompts.AskYesNo(this, text); }

std::optional<std::string> CBuilderDlg::ChooseFolder(const std::string& title,
                                                     unsigned browseFlags,
                                                     const std::string& startFolder) {
  return m_prompts.ChooseFolder(this, title, browseFlags, startFolder);
}

std::optional<std::string> CBuilderDlg::ChooseFileToOpen(const std::string& filter,
                                                         const std::string& startFile) {
  return m_prompts.ChooseFileToOpen(this, filter, startFile);
}

std::optional<std::string> CBuilderDlg::ChooseFileToSave(const std::string& filter) {
  return m_prompts.ChooseFileToSave(this, filter);
}

void CBuilderDlg::BeginWork() { m_pBusy = std::make_unique<wxBusyCursor>(); }

void CBuilderDlg::EndWork() { m_pBusy.reset(); }

void CBuilderDlg::OnAbout(wxCommandEvent&) {
  CAboutDlg about(this, IDD_ABOUTBOX, kAboutBoxCaption, kAboutBoxText,
                  LoadProgramBitmap(IDR_MAINFRAME), LoadProgramIcons(IDR_MAINFRAME));
  about.ShowModal();
}
