// The Windows build's message page address (no GLib there): the override is a scheme://host[:port]
// with nothing after it but one "/", and it replaces what the built address has before its path.
#include "presetup/message_page.h"

#include <cstdlib>

#include "presetup/web_address.h"

#ifndef GLAVEN_MESSAGE_PAGE_URL
#error "GLAVEN_MESSAGE_PAGE_URL comes from the build"
#endif

std::string MessagePageUrlFrom(const std::string& builtUrl, const std::string& serverOverride) {
  if (serverOverride.empty()) return builtUrl;
  WebAddress server;
  const size_t start = serverOverride.find("://");
  if (start == std::string::npos || !ParseWebAddress(serverOverride, server) ||
      server.host.empty() || serverOverride.find_first_of("?#") != std::string::npos)
    return builtUrl;
  const size_t serverPath = serverOverride.find('/', start + 3);
  if (serverPath != std::string::npos && serverPath + 1 != serverOverride.size()) return builtUrl;
  const size_t builtStart = builtUrl.find("://");
  if (builtStart == std::string::npos) return builtUrl;
  const size_t builtPath = builtUrl.find_first_of("/?#", builtStart + 3);
  const std::string rest = builtPath == std::string::npos ? "" : builtUrl.substr(builtPath);
  return serverOverride.substr(0, serverPath) + rest;
}

std::string MessagePageUrl() {
  const char* server = std::getenv(kMessageServerVariable);
  return MessagePageUrlFrom(GLAVEN_MESSAGE_PAGE_URL, server ? server : "");
}
