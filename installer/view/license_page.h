#pragma once
// The first page's window: the agreement and the two option buttons, whose clicks go to the
// page's rules (they hold Next until the user accepts).
#include "core/resource_ids.h"
#include "installer/view/setup_page.h"
#include "installer/wizard_pages.h"

class wxRadioButton;
class wxTextCtrl;

class CLicenseDialog : public CSetupPage {
 public:
  explicit CLicenseDialog(CLicensePageModel& model) : m_model(model) {}

 protected:
  bool OnInitDialog() override;

 private:
  CLicensePageModel& m_model;
  wxTextCtrl* m_pText = nullptr;
  wxRadioButton* m_pDoNotAccept = nullptr;
  wxRadioButton* m_pAccept = nullptr;
};
