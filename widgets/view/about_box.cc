/*
 * Builds the box from nested sizers: a row with the optional icon and the text, and below it OK at
 * the right. The contents decide the size of the dialog, so centring on the parent comes last,
 * once that size is known.
 */
#include "widgets/view/about_box.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent, int id, const std::string& caption,
                     const std::string& text, const wxBitmap& icon,
                     const wxIconBundle& windowIcons)
    : wxDialog(parent, id, wxString::FromUTF8(caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  // The dialog owns the controls and, after SetSizerAndFit, the sizers, so nothing is deleted
  // here.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  if (icon.IsOk()) row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALIGN_CENTER_VERTICAL);
  row->Add(new wxStaticText(this, wxID_STATIC, wxString::FromUTF8(text)), 0,
           wxALIGN_CENTER_VERTICAL | wxLEFT, wxDLG_UNIT(this, wxSize(10, 0)).x);

  // wxDialog closes itself on a button with wxID_OK, so no handler is needed; as the default
  // button it also answers Enter.
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  auto* column = new wxBoxSizer(wxVERTICAL);
  const int margin = wxDLG_UNIT(this, wxSize(7, 7)).x;
  column->Add(row, 0, wxALL, margin);
  column->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, margin);
  SetSizerAndFit(column);
  if (!windowIcons.IsEmpty()) SetIcons(windowIcons);
  CentreOnParent();
}
