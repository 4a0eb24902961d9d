#include "installer/view/setup_dialog.h"

#include <algorithm>

#include <fmt/printf.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/iconbndl.h>
#include <wx/statline.h>
#include <wx/utils.h>

#include "builder/view/program_icon.h"
#include "installer/exit_codes.h"
#include "installer/pre_setup_notice.h"
#include "installer/process_values.h"
#include "installer/view/license_page.h"
#include "installer/view/progress_page.h"
#include "installer/view/static_header.h"
#include "installer/view/summary_page.h"
#include "installer/view/window_message_boxes.h"

namespace {

// Template 132, in dialog units.
const wxSize kDialogSize(377, 262);
const wxRect kHeaderRect(0, 0, 377, 56);
const wxRect kPageAreaRect(0, 58, 377, 163);
const wxRect kSeparatorRect(0, 234, 377, 2);
const wxRect kSkipRect(9, 242, 96, 8);
const wxRect kBackRect(182, 241, 50, 14);
const wxRect kNextRect(234, 241, 50, 14);
const wxRect kCancelRect(299, 241, 50, 14);

// How often a run lets the window catch up, and for how long.
constexpr long kRepaintIntervalMs = 200;
constexpr int kFrameMs = 60;
constexpr int kSettleMs = 250;

wxRect DialogUnitsToPixels(wxWindow* window, const wxRect& units) {
  const wxPoint topLeft = window->ConvertDialogToPixels(units.GetTopLeft());
  const wxSize size = window->ConvertDialogToPixels(units.GetSize());
  return wxRect(topLeft, size);
}

}  // namespace

CQ7SetupDialog::CQ7SetupDialog(std::string packagePath) {
  m_pages.emplace_back(new CLicenseDialog(*this), CLicenseDialog::kTemplate);
  m_pages.emplace_back(new CSetupInfo(*this), CSetupInfo::kTemplate);
  auto* progress = new CSetupFeedbackDlg(*this);
  m_pages.emplace_back(progress, CSetupFeedbackDlg::kTemplate);
  // The run reports into the progress page's list.
  m_pEngine = std::make_unique<CInstallationEngine>(*this, progress->GetEventList(), false,
                                                    std::nullopt, std::move(packagePath));
}

// Page windows are children of the frame and go with it; pages whose window was never made
// (the user cancelled in the notice) are deleted here.
CQ7SetupDialog::~CQ7SetupDialog() {
  for (auto& entry : m_pages) {
    if (!entry.first->GetParent()) delete entry.first;
  }
}

CQ7SetupDialog::Start CQ7SetupDialog::Initialise(bool runNotice) {
  if (!Create(nullptr, wxID_ANY, "Vorantis - Glaven Setup", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX))
    return Start::WindowFailed;
  // The notice runs before any page exists; the user may end the setup there.
  if (runNotice && RunPreSetupNotice()) return Start::CancelledInNotice;
  SetWindowIcon();
  CreateControls();
  for (auto& [page, templateNumber] : m_pages) {
    page->CreatePage(this);
    page->SetSize(m_pageRect);
  }
  ShowPage(0);
  // The keyboard starts on the page (the agreement), not on the frame's only enabled button,
  // Cancel, where Enter would ask to leave.
  m_pages[0].first->SetFocus();
  CentreOnScreen();
  return Start::Ready;
}

void CQ7SetupDialog::SetWindowIcon() {
  // Without its icon the wizard still works; the header then shows none.
  SetIcons(LoadProgramIcons());
}

void CQ7SetupDialog::CreateControls() {
  SetClientSize(ConvertDialogToPixels(kDialogSize));
  const wxSize client = GetClientSize();

  m_pHeader = new CStaticHeader(this, IDC_HEADER, wxDefaultPosition, wxDefaultSize);
  m_pHeader->SetSize(DialogUnitsToPixels(this, kHeaderRect));
  // The page area's rectangle is all the frame keeps of control 1007.
  m_pageRect = DialogUnitsToPixels(this, kPageAreaRect);
  const wxRect separator = DialogUnitsToPixels(this, kSeparatorRect);
  new wxStaticLine(this, wxID_ANY, separator.GetTopLeft(), wxSize(client.GetWidth(), 2),
                   wxLI_HORIZONTAL);

  m_pSkip = new wxCheckBox(this, IDC_SKIP, "Skip this step");
  m_pBack = new wxButton(this, IDC_BACK, "Back");
  m_pNext = new wxButton(this, IDC_NEXT, "Next");
  m_pCancel = new wxButton(this, IDC_CANCEL, "Cancel");
  // Where the toolkit's controls need more room than the dialog units give (a GTK button is
  // taller than 14 units of its font), they grow around the same centre.
  // The check box keeps its left edge (its text starts there), the buttons their centre.
  auto place = [this](wxWindow* control, const wxRect& units, bool keepLeft) {
    wxRect rect = DialogUnitsToPixels(this, units);
    const wxSize best = control->GetBestSize();
    const wxPoint centre(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    rect.SetWidth(std::max(rect.GetWidth(), best.GetWidth()));
    rect.SetHeight(std::max(rect.GetHeight(), best.GetHeight()));
    if (!keepLeft) rect.SetLeft(centre.x - rect.GetWidth() / 2);
    rect.SetTop(centre.y - rect.GetHeight() / 2);
    control->SetSize(rect);
  };
  place(m_pSkip, kSkipRect, true);
  place(m_pBack, kBackRect, false);
  place(m_pNext, kNextRect, false);
  place(m_pCancel, kCancelRect, false);
  m_pSkip->Hide();

  m_pBack->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBack(); });
  m_pNext->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
  m_pCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
  m_pSkip->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSkip(); });
  Bind(wxEVT_CHAR_HOOK, &CQ7SetupDialog::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CQ7SetupDialog::OnClose, this);
}

void CQ7SetupDialog::ShowPage(int index) {
  EnableBack(true);
  const int n = static_cast<int>(m_pages.size());
  if (m_nCurrentPage == n - 2)
    m_pNext->SetLabel("Finish");
  else if (m_nCurrentPage == n - 1)
    m_pNext->SetLabel("OK");
  else if (m_nCurrentPage == 0)
    EnableBack(false);

  for (auto& entry : m_pages) entry.first->Hide();

  CSetupPage* page = m_pages[index].first;
  if (page->m_bSkippable) {
    m_pSkip->Show();
    m_pSkip->SetValue(page->m_bSkipped);
    const bool skipped = m_pSkip->GetValue();
    page->Enable(!skipped);
    page->m_bSkipped = skipped;
    page->OnSkipChanged();
  } else {
    m_pSkip->Hide();
  }
  page->OnActivatePage();
  page->Show();
}

void CQ7SetupDialog::OnNext() {
  if (!CurrentPage()->CanGoNext()) return;
  const int n = static_cast<int>(m_pages.size());
  if (m_nCurrentPage == n - 2) {
    ++m_nCurrentPage;
    ShowPage(m_nCurrentPage);
    // The progress page shows, its buttons' fade to disabled included, before the run starts.
    BringWindowUpToDate(kSettleMs);
    m_pEngine->RunInstallation();
    GetProgressPage()->m_bFinished = true;
  } else if (m_nCurrentPage == n - 1) {
    m_pEngine->OnFinish();
  } else {
    ++m_nCurrentPage;
    ShowPage(m_nCurrentPage);
  }
}

void CQ7SetupDialog::OnBack() {
  if (m_nCurrentPage == 0) return;
  --m_nCurrentPage;
  m_pNext->SetLabel("Next");
  ShowPage(m_nCurrentPage);
}

void CQ7SetupDialog::OnSkip() {
  CSetupPage* page = CurrentPage();
  const bool skipped = m_pSkip->GetValue();
  page->Enable(!skipped);
  page->m_bSkipped = skipped;
  page->OnSkipChanged();
}

void CQ7SetupDialog::OnCancel() {
  const std::string question = fmt::sprintf("Exit %s Setup?", GetProductDisplayName());
  if (AskUser(std::nullopt, question, platform::BoxButtons::YesNo, platform::BoxIcon::None) ==
      platform::BoxAnswer::Yes)
    EndDialog(kDialogCancel);
}

void CQ7SetupDialog::OnOkCommand() {
  // The OK button is what the command stands for: while it is disabled (the run is going on)
  // Enter must not end the wizard behind the run's back.
  if (IsNextEnabled() && m_nCurrentPage == static_cast<int>(m_pages.size()) - 1)
    m_pEngine->OnFinish();
}

void CQ7SetupDialog::EnableBack(bool enable) { m_pBack->Enable(enable); }
void CQ7SetupDialog::EnableNext(bool enable) { m_pNext->Enable(enable); }
bool CQ7SetupDialog::IsNextEnabled() const { return m_pNext->IsEnabled(); }
void CQ7SetupDialog::EnableCancel(bool enable) { m_pCancel->Enable(enable); }

bool CQ7SetupDialog::IsInCurrentPage(wxWindow* window) const {
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (w == CurrentPage()) return true;
    if (w == this) return false;
  }
  return false;
}

void CQ7SetupDialog::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_ESCAPE) {
    // Escape belongs to the page: the license and summary pages ask the exit question, the
    // progress page ignores it.
    CurrentPage()->OnCancel();
    return;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && (focus == m_pBack || focus == m_pNext || focus == m_pCancel || focus == m_pSkip)) {
      event.Skip();  // the focused button takes it
      return;
    }
    if (IsInCurrentPage(focus))
      CurrentPage()->OnOK();
    else
      OnOkCommand();
    return;
  }
  event.Skip();
}

void CQ7SetupDialog::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) {
    event.Veto();
    OnCancel();
    return;
  }
  event.Skip();
}

platform::BoxAnswer CQ7SetupDialog::Ask(const Prompt& prompt) {
  return AskUser(prompt.id, prompt.text, prompt.buttons, prompt.icon);
}

platform::BoxAnswer CQ7SetupDialog::AskUser(std::optional<PromptId> /*id*/,
                                            const std::string& text, platform::BoxButtons buttons,
                                            platform::BoxIcon icon) {
  return ShowWindowMessageBox(IsShown() ? this : nullptr, text, GetMessageBoxCaption(), icon,
                              buttons);
}

void CQ7SetupDialog::ProcessPendingMessages() {
  // Delivers clicks (Cancel) while the run goes on.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    loop->YieldFor(wxEVT_CATEGORY_ALL);
  else if (wxTheApp)
    wxTheApp->Yield(true);
  if (m_repaintClock.Time() >= kRepaintIntervalMs) BringWindowUpToDate(kFrameMs);
}

void CQ7SetupDialog::OnStepStarting() {
  // The pump paints at most every kRepaintIntervalMs: a fast extraction followed by a step
  // that blocks (the filter installer) would leave its rows unpainted all that time.
  BringWindowUpToDate(kFrameMs);
}

void CQ7SetupDialog::BringWindowUpToDate(int frameMs) {
  // The list lays out new rows when idle, and the toolkit styles and paints on its own frame
  // clock; neither comes round between two records, so the run gives them one frame now and
  // then (the rows shown so far stay on screen while a step blocks the thread).
  if (wxTheApp) wxTheApp->ProcessIdle();
  Update();
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  wxStopWatch frame;
  while (loop && frame.Time() < frameMs) {
    loop->YieldFor(wxEVT_CATEGORY_ALL);
    wxMilliSleep(2);
  }
  m_repaintClock.Start();
}

void CQ7SetupDialog::EndDialog(int result) {
  if (m_nEndResult != 0) return;
  m_nEndResult = result;
  if (IsModal())
    EndModal(result == kDialogOk ? wxID_OK : wxID_CANCEL);
  else
    Hide();
}

CEventList& CQ7SetupDialog::GetEventList() { return GetProgressPage()->GetEventList(); }

CSetupFeedbackDlg* CQ7SetupDialog::GetProgressPage() const {
  return static_cast<CSetupFeedbackDlg*>(m_pages.back().first);
}

int CQ7SetupDialog::GetExitCode() const {
  switch (m_pEngine->GetOutcome()) {
    case RunOutcome::NotRun: return kExitCancelled;
    case RunOutcome::Succeeded: return kExitSuccess;
    default: return kExitInstallFailed;
  }
}
