/*
 * Shows the modal wxWidgets windows behind the builder dialog's questions and turns their results
 * into plain values. Text enters as UTF-8 and chosen paths leave as UTF-8. Both file choosers
 * clean their filter through ChooserFilter and finish in PathOf, while folders come from
 * BrowseForFolder. Nothing is kept between calls, and a cancelled chooser yields nullopt, never an
 * empty path.
 */
#include "builder/view/builder_prompts.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "builder/builder_dialog.h"
#include "builder/view/browse_for_folder.h"

namespace {

std::optional<std::string> PathOf(wxFileDialog& dialog) {
  // The path is read only after OK, since the short circuit skips GetPath on a cancel.
  if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty()) return std::nullopt;
  return dialog.GetPath().utf8_string();
}

}  // namespace

std::string ChooserFilter(const std::string& filter) {
  // Every trailing bar goes, not just a pair: "A|*.a||" becomes "A|*.a", a filter without them is
  // unchanged, and "||" ends up empty.
  std::string result = filter;
  while (!result.empty() && result.back() == '|') result.pop_back();
  return result;
}

bool CDesktopPrompts::AskYesNo(wxWindow* owner, const std::string& text) {
  wxMessageDialog box(owner, wxString::FromUTF8(text), kBuilderBoxCaption,
                      wxYES_NO | wxICON_QUESTION | wxCENTRE);
  // Any result other than Yes counts as No.
  return box.ShowModal() == wxID_YES;
}

std::optional<std::string> CDesktopPrompts::ChooseFolder(wxWindow* owner, const std::string& title,
                                                         unsigned browseFlags,
                                                         const std::string& startFolder) {
  std::string path = BrowseForFolder(owner, title, browseFlags, startFolder);
  // BrowseForFolder reports through a plain string, so empty is mapped to "no choice" here.
  if (path.empty()) return std::nullopt;
  return path;
}

std::optional<std::string> CDesktopPrompts::ChooseFileToOpen(wxWindow* owner,
                                                             const std::string& filter,
                                                             const std::string& startFile) {
  // Splits the path into folder and name: if "/a" is missing, "/a/b.txt" still offers "b.txt" but
  // passes no start folder.
  const wxFileName start(wxString::FromUTF8(startFile));
  // The chooser has no read-only box to hide; it opens only files that exist.
  wxFileDialog dialog(owner, "Open", start.DirExists() ? start.GetPath() : wxString(),
                      start.GetFullName(), wxString::FromUTF8(ChooserFilter(filter)), wxFD_OPEN);
  return PathOf(dialog);
}

std::optional<std::string> CDesktopPrompts::ChooseFileToSave(wxWindow* owner,
                                                             const std::string& filter) {
  // The overwrite question is asked inside ShowModal, before PathOf sees a path.
  wxFileDialog dialog(owner, "Save As", wxString(), wxString(),
                      wxString::FromUTF8(ChooserFilter(filter)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  return PathOf(dialog);
}
