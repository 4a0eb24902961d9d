#include "installer/view/q7_setup_dialog.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/iconbndl.h>
#include <wx/statline.h>
#include <wx/utils.h>

#include "installer/pre_setup_notice.h"
#include "installer/process_values.h"
#include "installer/view/license_page.h"
#include "installer/view/setup_feedback_dlg.h"
#include "installer/view/static_header.h"
#include "installer/view/setup_info.h"
#include "installer/view/window_message_boxes.h"
#include "widgets/view/program_icon.h"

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

CQ7SetupDialog::CQ7SetupDialog(std::string packagePath)
    : m_pFlow(std::make_unique<CWizardFlow>(*this, std::move(packagePath))) {
  m_pages.push_back(new CLicenseDialog(m_pFlow->GetLicensePage()));
  m_pages.push_back(new CSetupInfo());
  // The run reports into the progress page's list.
  m_pages.push_back(new CSetupFeedbackDlg(m_pFlow->GetProgressPage()));
}

// Page windows are children of the frame and go with it, before the flow whose pages and list
// they show; pages whose window was never made (the user cancelled in the notice) are deleted
// here.
CQ7SetupDialog::~CQ7SetupDialog() {
  for (CSetupPage* page : m_pages) {
    if (!page->GetParent()) delete page;
  }
  DestroyChildren();
}

CQ7SetupDialog::Start CQ7SetupDialog::Initialise(bool runNotice) {
  if (!Create(nullptr, wxID_ANY, "Vorantis - Glaven Setup", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX))
    return Start::WindowFailed;
  // The notice runs before any page exists; the user may end the setup there.
  if (runNotice && RunPreSetupNotice()) return Start::CancelledInNotice;
  // Without its icon the wizard still works; the header then shows none.
  SetIcons(LoadProgramIcons(IDR_MAINFRAME));
  CreateControls();
  for (CSetupPage* page : m_pages) {
    page->CreatePage(this);
    page->SetSize(m_pageRect);
  }
  m_pFlow->Start();
  // The keyboard starts on the page (the agreement), not on the frame's only enabled button,
  // Cancel, where Enter would ask to leave.
  m_pages[0]->SetFocus();
  CentreOnScreen();
  return Start::Ready;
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
  m_pCancel = new wxButton(this, IDC_WIZARD_CANCEL, "Cancel");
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

  m_pBack->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_pFlow->OnBack(); });
  m_pNext->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_pFlow->OnNext(); });
  m_pCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_pFlow->OnCancel(); });
  m_pSkip->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_pFlow->OnSkip(m_pSkip->GetValue()); });
  Bind(wxEVT_CHAR_HOOK, &CQ7SetupDialog::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CQ7SetupDialog::OnClose, this);
}

void CQ7SetupDialog::ShowPage(int index) {
  for (CSetupPage* page : m_pages) page->Hide();
  m_pages[index]->Show();
}

void CQ7SetupDialog::EnablePage(int index, bool enable) { m_pages[index]->Enable(enable); }

wxButton* CQ7SetupDialog::Button(WizardButton button) const {
  switch (button) {
    case WizardButton::Back: return m_pBack;
    case WizardButton::Next: return m_pNext;
    case WizardButton::Cancel: return m_pCancel;
  }
  return m_pNext;
}

void CQ7SetupDialog::EnableButton(WizardButton button, bool enable) {
  wxButton* control = Button(button);
  const bool hadFocus = wxWindow::FindFocus() == control;
  control->Enable(enable);
  // A disabled button drops the keyboard, and then Enter and Escape reach no window at all:
  // the page takes it (Finish pressed from the keyboard, Cancel when the run ends).
  if (!enable && hadFocus) m_pages[m_pFlow->GetCurrentPage()]->SetFocus();
}

void CQ7SetupDialog::SetButtonCaption(WizardButton button, const std::string& caption) {
  Button(button)->SetLabel(wxString::FromUTF8(caption));
}

void CQ7SetupDialog::ShowSkipBox(bool show, bool checked) {
  m_pSkip->Show(show);
  if (show) m_pSkip->SetValue(checked);
}

void CQ7SetupDialog::SetHeaderTexts(const std::string& title, const std::string& subtitle) {
  if (!m_pHeader) return;
  m_pHeader->SetTitle(title);
  m_pHeader->SetSubtitle(subtitle);
}

void CQ7SetupDialog::SetPageText(int page, int controlId, const std::string& text) {
  if (wxWindow* control = m_pages[page]->FindWindow(controlId))
    control->SetLabel(wxString::FromUTF8(text));
}

bool CQ7SetupDialog::IsInCurrentPage(wxWindow* window) const {
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (w == m_pages[m_pFlow->GetCurrentPage()]) return true;
    if (w == this) return false;
  }
  return false;
}

void CQ7SetupDialog::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_ESCAPE) {
    // Escape belongs to the page: the license and summary pages ask the exit question, the
    // progress page ignores it.
    m_pFlow->OnEscape();
    return;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && (focus == m_pBack || focus == m_pNext || focus == m_pCancel || focus == m_pSkip)) {
      event.Skip();  // the focused button takes it
      return;
    }
    if (IsInCurrentPage(focus))
      m_pFlow->OnEnterInPage();
    else
      m_pFlow->OnOkCommand();
    return;
  }
  event.Skip();
}

void CQ7SetupDialog::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) {
    event.Veto();
    m_pFlow->OnCancel();
    return;
  }
  event.Skip();
}

platform::BoxAnswer CQ7SetupDialog::Ask(const Prompt& prompt) {
  return ShowWindowMessageBox(IsShown() ? this : nullptr, prompt.text, GetMessageBoxCaption(),
                              prompt.icon, prompt.buttons);
}

void CQ7SetupDialog::OnRunStarting() {
  // The progress page shows, its buttons' fade to disabled included, before the run starts.
  BringWindowUpToDate(kSettleMs);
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
  // The flow ends the wizard once; a run may still be going on, and the modal loop ends when
  // the handler that runs it has returned.
  if (IsModal())
    EndModal(result == kDialogOk ? wxID_OK : wxID_CANCEL);
  else
    Hide();
}

CSetupFeedbackDlg* CQ7SetupDialog::GetProgressPage() const {
  return static_cast<CSetupFeedbackDlg*>(m_pages.back());
}
