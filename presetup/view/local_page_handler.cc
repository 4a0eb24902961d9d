/*
 * Turns a "res" address into a page number and returns that page of the module as an in-memory
 * file, or null when the number is not positive or the page cannot be loaded.
 */
#include "presetup/view/local_page_handler.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/filesys.h>
#include <wx/mstream.h>

#include "platform/resources.h"
#include "presetup/web_address.h"

CLocalPageHandler::CLocalPageHandler(std::string modulePath)
    : wxWebViewHandler("res"), m_strModulePath(std::move(modulePath)) {}

wxFSFile* CLocalPageHandler::GetFile(const wxString& uri) {
  const std::string url = uri.utf8_string();
  const int number = LocalPageNumber(url, m_strModulePath);
  std::vector<uint8_t> data;
  if (number <= 0 ||
      !platform::LoadFileResource(m_strModulePath, kHtmlResourceType, number, data))
    return nullptr;  // the browser reports the page as missing
  // The input stream made from this one copies the bytes, so the returned file outlives it.
  wxMemoryOutputStream bytes;
  bytes.Write(data.data(), data.size());
  return new wxFSFile(new wxMemoryInputStream(bytes), uri, "text/html", wxString(),
                      wxDateTime::Now());
}
