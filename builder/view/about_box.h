#pragma once
// The About box: the program icon, the version text and OK.
#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
 public:
  enum { IDD = 100 };
  explicit CAboutDlg(wxWindow* parent);
};
