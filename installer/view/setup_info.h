#pragma once
// The second page's window: the summary of what the installation does. Its texts come from the
// page's rules when the page is shown.
#include "installer/view/setup_page.h"
#include "installer/wizard_pages.h"

class CSetupInfo : public CSetupPage {
 public:
  static constexpr int kTemplate = CSummaryPageModel::kTemplate;
  enum { IDC_OPERATIONS = CSummaryPageModel::kOperationsControl };

 protected:
  bool OnInitDialog() override;
};
