#include "builder/view/program_icon.h"

#include <cstdint>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "platform/resources.h"

namespace {

// The icon resource holds a PNG file.
wxImage LoadProgramImage() {
  std::vector<uint8_t> data;
  if (!platform::LoadOwnResource(platform::ResourceTypeName(platform::RT_ICON_GROUP), IDR_MAINFRAME,
                                 data) ||
      data.empty())
    return wxImage();
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(data.data(), data.size());
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG)) return wxImage();
  return image;
}

}  // namespace

wxIconBundle LoadProgramIcons() {
  wxIconBundle icons;
  const wxImage image = LoadProgramImage();
  if (!image.IsOk()) return icons;
  wxIcon big;
  big.CopyFromBitmap(wxBitmap(image));
  icons.AddIcon(big);
  if (image.GetWidth() > 16) {
    wxIcon small;
    small.CopyFromBitmap(wxBitmap(image.Scale(16, 16, wxIMAGE_QUALITY_HIGH)));
    icons.AddIcon(small);
  }
  return icons;
}

wxBitmap LoadProgramBitmap() {
  const wxImage image = LoadProgramImage();
  return image.IsOk() ? wxBitmap(image) : wxBitmap();
}
