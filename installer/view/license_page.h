#pragma once
// The first page: the license agreement. Next stays disabled until the user accepts.
#include "installer/view/setup_page.h"

class wxRadioButton;
class wxTextCtrl;

class CLicenseDialog : public CSetupPage {
 public:
  static constexpr int kTemplate = 130;
  enum { IDC_LICENSE_TEXT = 1004, IDC_ACCEPT = 1005, IDC_DO_NOT_ACCEPT = 1006 };

  using CSetupPage::CSetupPage;

  void OnOK() override;
  void OnCancel() override;
  void OnActivatePage() override;

 protected:
  bool OnInitDialog() override;

 private:
  wxTextCtrl* m_pText = nullptr;
  wxRadioButton* m_pDoNotAccept = nullptr;
  wxRadioButton* m_pAccept = nullptr;
};
