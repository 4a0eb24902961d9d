// Dialog 100, the About box.
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "presetup/view/pre_setup_dlg.h"
#include "presetup/view/program_icon.h"

void ShowAboutBox(wxWindow* parent, const std::string& modulePath) {
  wxDialog box(parent, wxID_ANY, "About GlavenPreSetup");
  // The box owns its child controls and, after SetSizerAndFit, the sizers, so nothing made with
  // new is deleted here.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const wxIconBundle icons = LoadProgramIcon(modulePath);
  // When the program file yields no icon, the row holds the text alone.
  if (!icons.IsEmpty()) {
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icons.GetIconByIndex(0));
    row->Add(new wxStaticBitmap(&box, wxID_ANY, bitmap), 0, wxALL, 10);
  }
  row->Add(new wxStaticText(&box, wxID_ANY, "GlavenPreSetup Version 1.0"), 1,
           wxALIGN_CENTER_VERTICAL | wxALL, 10);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(row, 1, wxEXPAND);
  // The standard id lets wxDialog end its modal loop by itself, so no handler is bound.
  auto* ok = new wxButton(&box, wxID_OK, "OK");
  ok->SetDefault();
  column->Add(ok, 0, wxALIGN_RIGHT | wxALL, 10);
  box.SetSizerAndFit(column);
  box.CentreOnParent();
  box.ShowModal();
}
