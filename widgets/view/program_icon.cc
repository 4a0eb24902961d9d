/*
 * Turns the PNG in a program's icon resource into the wx types that windows use. LoadProgramImage
 * finds and decodes it; one public function scales the result for a window's icons, the other
 * keeps its size. A failure at any step travels up as an invalid image and ends as an empty bundle
 * or an invalid bitmap, so callers test the result.
 */
#include "widgets/view/program_icon.h"

#include <cstdint>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "platform/resources.h"

namespace {

// The icon resource holds a PNG file.
wxImage LoadProgramImage(int iconNumber, const std::string& modulePath) {
  const std::string type = platform::ResourceTypeName(platform::RT_ICON_GROUP);
  std::vector<uint8_t> data;
  const bool found = modulePath.empty()
                         ? platform::LoadOwnResource(type, iconNumber, data)
                         : platform::LoadFileResource(modulePath, type, iconNumber, data);
  if (!found || data.empty()) return wxImage();
  // Decoding needs the PNG handler. It is registered only if absent, and wxImage then owns it.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  // The stream reads from data without copying it, so data has to live until the image is loaded.
  wxMemoryInputStream stream(data.data(), data.size());
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG)) return wxImage();
  return image;
}

}  // namespace

wxIconBundle LoadProgramIcons(int iconNumber, const std::string& modulePath) {
  // The big and the small icon a window shows (caption, task bar, the wizard's header).
  wxIconBundle icons;
  const wxImage image = LoadProgramImage(iconNumber, modulePath);
  if (!image.IsOk()) return icons;
  // A 32-pixel image is used as it is for the big icon and scaled for the small one; a 48-pixel
  // image is scaled for both.
  for (int size : {32, 16}) {
    const wxImage sized =
        image.GetWidth() == size ? image : image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(sized));
    icons.AddIcon(icon);
  }
  return icons;
}

wxBitmap LoadProgramBitmap(int iconNumber, const std::string& modulePath) {
  const wxImage image = LoadProgramImage(iconNumber, modulePath);
  return image.IsOk() ? wxBitmap(image) : wxBitmap();
}
