#include "installer/view/q7_setup_dialog.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/eventfilter.h>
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

// Drops the keys and clicks aimed at the wizard's windows (message boxes are windows of their
// own and keep theirs).
class CBusyInputFilter : public wxEventFilter {
 public:
  explicit CBusyInputFilter(wxWindow* wizard) : m_pWizard(wizard) { wxEvtHandler::AddFilter(this); }
  ~CBusyInputFilter() override { wxEvtHandler::RemoveFilter(this); }
  CBusyInputFilter(const CBusyInputFilter&) = delete;
  CBusyInputFilter& operator=(const CBusyInputFilter&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT) return Event_Skip;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!window || wxGetTopLevelParent(window) != m_pWizard) return Event_Skip;
    // Taken, so that the toolkit does not act on it either (a button's own click).
    ++m_nDropped;
    return Event_Processed;
  }
  int GetDropped() const { return m_nDropped; }

 private:
  wxWindow* m_pWizard;
  int m_nDropped = 0;
};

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
  if (runNotice && m_pFlow->RunPreSetupNotice()) return Start::CancelledInNotice;
  // Without its icon the wizard still works; the header then shows none.
  SetIcons(LoadProgramIcons(IDR_MAINFRAME));
  CreateControls();
  for (CSetupPage* page : m_pages) {
    page->CreatePage(this);
    page->SetSize(m_pageRect);
  }
  m_pFlow->Start();
  FocusControl(m_pFlow->GetStartingFocus());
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
  Button(button)->Enable(enable);
  // The close box is the Cancel button too.
  if (button == WizardButton::Cancel) EnableCloseButton(enable);
}

WizardControl CQ7SetupDialog::FocusedControl() const {
  wxWindow* focus = wxWindow::FindFocus();
  if (!focus) return WizardControl::Elsewhere;
  if (focus == m_pBack) return WizardControl::Back;
  if (focus == m_pNext) return WizardControl::Next;
  if (focus == m_pCancel) return WizardControl::Cancel;
  if (focus == m_pSkip) return WizardControl::SkipBox;
  return IsInCurrentPage(focus) ? WizardControl::Page : WizardControl::Elsewhere;
}

void CQ7SetupDialog::FocusControl(WizardControl control) {
  switch (control) {
    case WizardControl::Back: m_pBack->SetFocus(); break;
    case WizardControl::Next: m_pNext->SetFocus(); break;
    case WizardControl::Cancel: m_pCancel->SetFocus(); break;
    case WizardControl::SkipBox: m_pSkip->SetFocus(); break;
    case WizardControl::Page: m_pages[m_pFlow->GetCurrentPage()]->SetFocus(); break;
    case WizardControl::Elsewhere: break;
  }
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

void CQ7SetupDialog::SetPageCheck(int page, int controlId, bool checked) {
  wxWindow* control = m_pages[page]->FindWindow(controlId);
  // A group's option button cannot be cleared on its own: ticking the other one clears it.
  if (auto* option = wxDynamicCast(control, wxRadioButton)) {
    if (checked) option->SetValue(true);
  } else if (auto* box = wxDynamicCast(control, wxCheckBox)) {
    box->SetValue(checked);
  }
}

bool CQ7SetupDialog::IsInCurrentPage(wxWindow* window) const {
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (w == m_pages[m_pFlow->GetCurrentPage()]) return true;
    if (w == this) return false;
  }
  return false;
}

void CQ7SetupDialog::OnCharHook(wxKeyEvent& event) {
  // The flow decides what Enter and Escape do, with the keyboard where it is.
  const int key = event.GetKeyCode();
  if (key == WXK_ESCAPE) {
    m_pFlow->OnKey(WizardKey::Escape, FocusedControl());
    return;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    m_pFlow->OnKey(WizardKey::Enter, FocusedControl());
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
  // A box of the run takes only what is typed once it shows.
  if (m_pBusyFilter) DrainQueuedInput();
  return ShowWindowMessageBox(IsShown() ? this : nullptr, prompt.text, GetMessageBoxCaption(),
                              prompt.icon, prompt.buttons);
}

void CQ7SetupDialog::OnRunStarting() {
  m_pBusyFilter = std::make_unique<CBusyInputFilter>(this);
  // The progress page shows, its buttons' fade to disabled included, before the run starts.
  BringWindowUpToDate(kSettleMs);
}

void CQ7SetupDialog::WhileWaiting() {
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
  if (m_repaintClock.Time() >= kRepaintIntervalMs) BringWindowUpToDate(kFrameMs);
}

void CQ7SetupDialog::DrainQueuedInput() {
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
}

void CQ7SetupDialog::OnRunEnded() {
  // What was typed while the run was busy goes now, then the window shows as it is.
  BringWindowUpToDate(kFrameMs);
  if (m_pBusyFilter) m_nDroppedBefore += m_pBusyFilter->GetDropped();
  m_pBusyFilter.reset();
}

int CQ7SetupDialog::GetDroppedInput() const {
  return m_nDroppedBefore + (m_pBusyFilter ? m_pBusyFilter->GetDropped() : 0);
}

void CQ7SetupDialog::ProcessPendingMessages() {
  // Paints; the input that arrives meanwhile is dropped.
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
