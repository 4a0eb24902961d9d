#pragma once
// The second page's window: the summary of what the installation does. Its texts come from the
// page's rules when the page is shown.
#include "core/resource_ids.h"
#include "installer/view/setup_page.h"
#include "installer/wizard_pages.h"

class CSetupInfo : public CSetupPage {
 protected:
  bool OnInitDialog() override;
};
