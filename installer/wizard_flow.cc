#include "installer/wizard_flow.h"

#include <fmt/printf.h>

#include "installer/exit_codes.h"
#include "installer/installation.h"
#include "installer/pre_setup_notice.h"
#include "installer/process_values.h"

CWizardFlow::CWizardFlow(IWizardFace& face, std::string packagePath)
    : CWizardFlow(face, [packagePath](IInstallationHost& host, CEventList& list) {
        return std::make_unique<CInstallationEngine>(host, list, false, std::nullopt,
                                                     packagePath);
      }) {}

CWizardFlow::CWizardFlow(IWizardFace& face, const RunMaker& makeRun,
                         std::function<bool()> noticeRunner)
    : m_face(face), m_noticeRunner(std::move(noticeRunner)) {
  if (!m_noticeRunner) m_noticeRunner = [] { return ::RunPreSetupNotice(); };
  auto license = std::make_unique<CLicensePageModel>(*this);
  auto summary = std::make_unique<CSummaryPageModel>(*this);
  auto progress = std::make_unique<CProgressPageModel>(*this);
  m_pLicense = license.get();
  m_pSummary = summary.get();
  m_pProgress = progress.get();
  m_pages.push_back(std::move(license));
  m_pages.push_back(std::move(summary));
  m_pages.push_back(std::move(progress));
  m_pRun = makeRun(*this, m_pProgress->GetEventList());
}

CWizardFlow::~CWizardFlow() = default;

bool CWizardFlow::RunPreSetupNotice() { return m_noticeRunner(); }

void CWizardFlow::Start() {
  for (auto& page : m_pages) page->OnInitPage();
  m_nCurrentPage = 0;
  ShowCurrentPage();
}

void CWizardFlow::ShowCurrentPage() {
  const int index = m_nCurrentPage;
  EnableBack(true);
  const int n = GetPageCount();
  if (m_nCurrentPage == n - 2)
    SetNextCaption("Finish");
  else if (m_nCurrentPage == n - 1)
    SetNextCaption("OK");
  else if (m_nCurrentPage == 0)
    EnableBack(false);

  CWizardPage& page = *m_pages[index];
  if (page.IsSkippable()) {
    m_bSkipShown = true;
    m_bSkipChecked = page.IsSkipped();
    m_face.ShowSkipBox(true, m_bSkipChecked);
    m_face.EnablePage(index, !m_bSkipChecked);
    page.OnSkipChanged();
  } else {
    m_bSkipShown = false;
    m_face.ShowSkipBox(false, m_bSkipChecked);
  }
  m_nActivating = index;
  page.OnActivatePage();
  m_face.ShowPage(index);
  PlaceFocus();
}

void CWizardFlow::PlaceFocus() {
  const WizardControl focus = m_face.FocusedControl();
  if ((focus == WizardControl::Back && m_bBackEnabled) ||
      (focus == WizardControl::Next && m_bNextEnabled))
    return;
  // Never Cancel, where Enter would ask to leave.
  if (!m_pages[m_nCurrentPage]->TakesKeyboard() && m_bNextEnabled)
    m_face.FocusControl(WizardControl::Next);
  else
    m_face.FocusControl(WizardControl::Page);
}

void CWizardFlow::OnNext() {
  if (HasEnded() || m_bRunning || !m_bNextEnabled) return;
  if (!m_pages[m_nCurrentPage]->CanGoNext()) return;
  const int n = GetPageCount();
  if (m_nCurrentPage == n - 2) {
    RunInstallation();
  } else if (m_nCurrentPage == n - 1) {
    Finish();
  } else {
    ++m_nCurrentPage;
    ShowCurrentPage();
  }
}

void CWizardFlow::RunInstallation() {
  // There is no way back from a run that has begun: nothing may end the wizard behind its back.
  m_bRunning = true;
  EnableButton(WizardButton::Cancel, false);
  ++m_nCurrentPage;
  ShowCurrentPage();
  m_face.OnRunStarting();
  m_pRun->RunInstallation();
  m_pProgress->MarkFinished();
  m_face.OnRunEnded();
  m_bRunning = false;
}

void CWizardFlow::Finish() {
  m_bFinishCalled = true;
  m_pRun->OnFinish();
}

void CWizardFlow::OnBack() {
  if (HasEnded() || m_bRunning || !m_bBackEnabled || m_nCurrentPage == 0) return;
  --m_nCurrentPage;
  SetNextCaption("Next");
  ShowCurrentPage();
}

void CWizardFlow::OnSkip(bool checked) {
  if (HasEnded() || m_bRunning || !m_bSkipShown) return;
  CWizardPage& page = *m_pages[m_nCurrentPage];
  m_bSkipChecked = checked;
  m_face.EnablePage(m_nCurrentPage, !checked);
  page.SetSkipped(checked);
  page.OnSkipChanged();
}

void CWizardFlow::OnCancel() {
  // Cancel ends the wizard only while it is enabled: not once the run has ended, when OK does.
  if (HasEnded() || m_bRunning || !m_bCancelEnabled) return;
  const Prompt question{PromptId::ExitQuestion,
                        fmt::sprintf("Exit %s Setup?", GetProductDisplayName()),
                        platform::BoxButtons::YesNo};
  if (m_face.Ask(question) == platform::BoxAnswer::Yes) EndDialog(kDialogCancel);
}

void CWizardFlow::OnEnterInPage() {
  if (HasEnded() || m_bRunning) return;
  m_pages[m_nCurrentPage]->OnOK();
}

void CWizardFlow::OnEscape() {
  if (HasEnded() || m_bRunning) return;
  m_pages[m_nCurrentPage]->OnCancel();
}

void CWizardFlow::OnOkCommand() {
  // The command stands for the OK button: while it is disabled (the run is going on) Enter must
  // not end the wizard behind the run's back.
  if (HasEnded() || m_bRunning || !IsLastPage() || !m_bNextEnabled) return;
  Finish();
}

void CWizardFlow::OnKey(WizardKey key, WizardControl focus) {
  if (key == WizardKey::Escape) {
    OnEscape();
    return;
  }
  // A focused button takes Enter as a press, whatever the toolkit makes of Enter on a button
  // that is not the default one.
  switch (focus) {
    case WizardControl::Back: OnBack(); break;
    case WizardControl::Next: OnNext(); break;
    case WizardControl::Cancel: OnCancel(); break;
    case WizardControl::Page: OnEnterInPage(); break;
    case WizardControl::SkipBox:
    case WizardControl::Elsewhere: OnOkCommand(); break;
  }
}

void CWizardFlow::EnableBack(bool enable) { EnableButton(WizardButton::Back, enable); }
void CWizardFlow::EnableNext(bool enable) { EnableButton(WizardButton::Next, enable); }

void CWizardFlow::EnableButton(WizardButton button, bool enable) {
  WizardControl control = WizardControl::Cancel;
  switch (button) {
    case WizardButton::Back: m_bBackEnabled = enable; control = WizardControl::Back; break;
    case WizardButton::Next: m_bNextEnabled = enable; control = WizardControl::Next; break;
    case WizardButton::Cancel: m_bCancelEnabled = enable; break;
  }
  // A disabled button keeps no keyboard, and the toolkits would leave it with no window at all:
  // the page takes it (Finish pressed from the keyboard).
  const bool hadFocus = !enable && m_face.FocusedControl() == control;
  m_face.EnableButton(button, enable);
  if (hadFocus) m_face.FocusControl(WizardControl::Page);
}

bool CWizardFlow::IsButtonEnabled(WizardButton button) const {
  switch (button) {
    case WizardButton::Back: return m_bBackEnabled;
    case WizardButton::Next: return m_bNextEnabled;
    case WizardButton::Cancel: return m_bCancelEnabled;
  }
  return false;
}

void CWizardFlow::SetNextCaption(const std::string& caption) {
  m_strNextCaption = caption;
  m_face.SetButtonCaption(WizardButton::Next, caption);
}

void CWizardFlow::SetHeaderTexts(const std::string& title, const std::string& subtitle) {
  m_face.SetHeaderTexts(title, subtitle);
}

void CWizardFlow::SetPageText(int controlId, const std::string& text) {
  m_face.SetPageText(m_nActivating, controlId, text);
}

void CWizardFlow::SetPageCheck(const CWizardPage& page, int controlId, bool checked) {
  m_face.SetPageCheck(IndexOf(page), controlId, checked);
}

int CWizardFlow::IndexOf(const CWizardPage& page) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i].get() == &page) return static_cast<int>(i);
  return 0;
}

void CWizardFlow::EndDialog(int result) {
  // The first result stands; a later call neither overwrites it nor reaches the face again.
  if (HasEnded()) return;
  m_nEndResult = result;
  m_face.EndDialog(result);
}

int CWizardFlow::GetExitCode() const {
  const RunOutcome outcome = GetOutcome();
  // Done or declined, the restart was the user's to answer; a wizard that ended otherwise after
  // a good run (the window closed by the system) leaves it due.
  return ExitCodeFor(outcome, outcome == RunOutcome::Succeeded && !m_bFinishCalled);
}
