/*
 * Decodes the PNG in the program's icon resource afresh on each call, into window icons or a
 * bitmap; a missing or undecodable resource becomes an invalid wxImage, which both loaders turn
 * into an empty result.
 */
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
  // LoadFile needs a registered PNG handler; the check keeps later calls from adding another.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(data.data(), data.size());
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG)) return wxImage();
  return image;
}

}  // namespace

wxIconBundle LoadProgramIcons() {
  // The big and the small icon a window shows (caption, task bar, the wizard's header).
  wxIconBundle icons;
  const wxImage image = LoadProgramImage();
  if (!image.IsOk()) return icons;
  for (int size : {32, 16}) {
    // Each size is scaled from the original, so the 16 pixel icon does not inherit the blur of the
    // 32 pixel one.
    const wxImage sized =
        image.GetWidth() == size ? image : image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(sized));
    icons.AddIcon(icon);
  }
  return icons;
}

wxBitmap LoadProgramBitmap() {
  const wxImage image = LoadProgramImage();
  return image.IsOk() ? wxBitmap(image) : wxBitmap();
}
