#include "builder/view/browse_for_folder.h"

#include <wx/dirdlg.h>
#include <wx/filefn.h>

std::string BrowseForFolder(wxWindow* owner, const std::string& title, unsigned flags,
                            const std::string& startFolder) {
  const wxString start = wxString::FromUTF8(startFolder);
  wxDirDialog dialog(owner, wxString::FromUTF8(title),
                     !start.empty() && wxDirExists(start) ? start : wxString(),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::string();
  const wxString path = dialog.GetPath();
  // A place that is no folder on disk (a network location of the chooser) gives no path.
  if (path.empty() || ((flags & BIF_RETURNONLYFSDIRS) && !wxDirExists(path))) return std::string();
  return path.utf8_string();
}
