#pragma once
// An About box: the program icon, one line of text and OK.
#include <string>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/iconbndl.h>

class CAboutDlg : public wxDialog {
 public:
  // id: the dialog's template number, so that tests find the box; icon may be invalid (none).
  CAboutDlg(wxWindow* parent, int id, const std::string& caption, const std::string& text,
            const wxBitmap& icon, const wxIconBundle& windowIcons);
};
