#include "installer/wizard_flow.h"

#include <fmt/printf.h>

#include "installer/exit_codes.h"
#include "installer/installation.h"
#include "installer/process_values.h"

CWizardFlow::CWizardFlow(IWizardFace& face, std::string packagePath)
    : CWizardFlow(face, [packagePath](IInstallationHost& host, CEventList& list) {
        return std::make_unique<CInstallationEngine>(host, list, false, std::nullopt,
                                                     packagePath);
      }) {}

CWizardFlow::CWizardFlow(IWizardFace& face, const RunMaker& makeRun) : m_face(face) {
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
  if (page.m_bSkippable) {
    m_bSkipShown = true;
    m_bSkipChecked = page.m_bSkipped;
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
}

void CWizardFlow::OnNext() {
  if (HasEnded() || !m_bNextEnabled) return;
  if (!m_pages[m_nCurrentPage]->CanGoNext()) return;
  const int n = GetPageCount();
  if (m_nCurrentPage == n - 2) {
    ++m_nCurrentPage;
    ShowCurrentPage();
    m_face.OnRunStarting();
    m_pRun->RunInstallation();
    m_pProgress->m_bFinished = true;
  } else if (m_nCurrentPage == n - 1) {
    m_pRun->OnFinish();
  } else {
    ++m_nCurrentPage;
    ShowCurrentPage();
  }
}

void CWizardFlow::OnBack() {
  if (HasEnded() || !m_bBackEnabled || m_nCurrentPage == 0) return;
  --m_nCurrentPage;
  SetNextCaption("Next");
  ShowCurrentPage();
}

void CWizardFlow::OnSkip(bool checked) {
  if (HasEnded() || !m_bSkipShown) return;
  CWizardPage& page = *m_pages[m_nCurrentPage];
  m_bSkipChecked = checked;
  m_face.EnablePage(m_nCurrentPage, !checked);
  page.m_bSkipped = checked;
  page.OnSkipChanged();
}

void CWizardFlow::OnCancel() {
  // Cancel ends the wizard only while it is enabled: not once the run has ended, when OK does.
  if (HasEnded() || !m_bCancelEnabled) return;
  const Prompt question{PromptId::ExitQuestion,
                        fmt::sprintf("Exit %s Setup?", GetProductDisplayName()),
                        platform::BoxButtons::YesNo};
  if (m_face.Ask(question) == platform::BoxAnswer::Yes) EndDialog(kDialogCancel);
}

void CWizardFlow::OnEnterInPage() {
  if (HasEnded()) return;
  m_pages[m_nCurrentPage]->OnOK();
}

void CWizardFlow::OnEscape() {
  if (HasEnded()) return;
  m_pages[m_nCurrentPage]->OnCancel();
}

void CWizardFlow::OnOkCommand() {
  // The command stands for the OK button: while it is disabled (the run is going on) Enter must
  // not end the wizard behind the run's back.
  if (HasEnded() || !IsLastPage() || !m_bNextEnabled) return;
  m_pRun->OnFinish();
}

void CWizardFlow::EnableBack(bool enable) { EnableButton(WizardButton::Back, enable); }
void CWizardFlow::EnableNext(bool enable) { EnableButton(WizardButton::Next, enable); }

void CWizardFlow::EnableButton(WizardButton button, bool enable) {
  switch (button) {
    case WizardButton::Back: m_bBackEnabled = enable; break;
    case WizardButton::Next: m_bNextEnabled = enable; break;
    case WizardButton::Cancel: m_bCancelEnabled = enable; break;
  }
  m_face.EnableButton(button, enable);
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

void CWizardFlow::EndDialog(int result) {
  if (HasEnded()) return;
  m_nEndResult = result;
  m_face.EndDialog(result);
}

int CWizardFlow::GetExitCode() const { return ExitCodeFor(GetOutcome()); }
