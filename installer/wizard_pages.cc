#include "installer/wizard_pages.h"

#include <fmt/printf.h>

#include "installer/process_values.h"

void CLicensePageModel::OnInitPage() { SetAccepted(false); }

void CLicensePageModel::OnActivatePage() { m_frame.SetHeaderTexts(kTitle, kSubtitle); }

void CLicensePageModel::OnOK() {
  if (m_frame.IsNextEnabled()) m_frame.OnNext();
}

void CLicensePageModel::SetAccepted(bool accepted) {
  m_bAccepted = accepted;
  // The two buttons sit in groups of their own in the template: nothing clears the other.
  m_frame.SetPageCheck(*this, IDC_ACCEPT, accepted);
  m_frame.SetPageCheck(*this, IDC_DECLINE, !accepted);
  m_frame.EnableNext(accepted);
}

std::string CSummaryPageModel::Title() {
  return fmt::sprintf("%s Setup Summary", GetProductDisplayName());
}

const char* CSummaryPageModel::Subtitle() {
  return "Here is a summary of the steps that will be performed. To change you can press "
         "back.\nTo proceed press Finish.";
}

const char* CSummaryPageModel::Operations() {
  // Fixed: it does not depend on the package.
  return "- Regular program setup\n"
         "- Registry key creation\n"
         "- Shortcut creation\n";
}

void CSummaryPageModel::OnActivatePage() {
  m_frame.SetHeaderTexts(Title(), Subtitle());
  // Set whole each time, so coming back shows the list once.
  m_frame.SetPageText(kOperationsControl, Operations());
}

void CProgressPageModel::OnActivatePage() {
  m_frame.EnableBack(false);
  m_frame.EnableNext(false);
  m_frame.SetHeaderTexts(kTitle, kSubtitle);
}

void CProgressPageModel::OnOK() {
  if (m_bFinished) m_frame.OnOkCommand();
}
