/*
 * Decodes the PNG held in an icon-group resource of a program file into a bundle of one icon; a
 * failed load or decode gives the empty bundle.
 */
#include "presetup/view/program_icon.h"

#include <cstdint>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "platform/resources.h"

wxIconBundle LoadProgramIcon(const std::string& modulePath) {
  std::vector<uint8_t> data;
  wxIconBundle icons;
  if (!platform::LoadFileResource(modulePath, platform::ResourceTypeName(platform::RT_ICON_GROUP),
                                  kProgramIconNumber, data))
    return icons;
  // wxImage reads PNG only with its handler registered; the check keeps repeated calls from adding
  // another.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(data.data(), data.size());
  wxImage image(stream, wxBITMAP_TYPE_PNG);
  if (!image.IsOk()) return icons;
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  icons.AddIcon(icon);
  return icons;
}
