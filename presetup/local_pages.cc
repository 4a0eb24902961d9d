/*
 * Loads a page only if LocalPageNumber finds a positive number; otherwise no resource is read and
 * html stays untouched.
 */
#include "presetup/local_pages.h"

#include "platform/resources.h"
#include "presetup/web_address.h"

bool LoadLocalPage(const std::string& url, const std::string& modulePath,
                   std::vector<uint8_t>& html) {
  const int number = LocalPageNumber(url, modulePath);
  return number > 0 && platform::LoadFileResource(modulePath, kHtmlResourceType, number, html);
}
