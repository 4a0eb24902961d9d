#pragma once
// The second page: what the installation is about to do. Its Next button reads "Finish".
#include "installer/view/setup_page.h"

class wxStaticText;

class CSetupInfo : public CSetupPage {
 public:
  static constexpr int kTemplate = 455;
  enum { IDC_OPERATIONS = 1038 };

  using CSetupPage::CSetupPage;

  void OnActivatePage() override;

 protected:
  bool OnInitDialog() override;

 private:
  wxStaticText* m_pOperations = nullptr;
};
