#include "presetup/web_address.h"

#include <gio/gio.h>

#include <fmt/printf.h>

#include "platform/text.h"

namespace {

std::string Text(const char* text) { return text ? text : ""; }

// "C:\a b\x.exe" -> "/C:/a%20b/x.exe": each name escaped on its own, so that nothing in a name
// can pass for a separator.
std::string ModuleAddressPath(const std::string& modulePath) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = modulePath.find('\\', start);
    const std::string name = modulePath.substr(start, end == std::string::npos ? end : end - start);
    // The colon is left as written, so the drive stays "C:"; FALSE has bytes outside ASCII escaped
    // too.
    char* escaped = g_uri_escape_string(name.c_str(), ":", FALSE);
    out += "/" + Text(escaped);
    g_free(escaped);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

bool ParseWebAddress(const std::string& url, WebAddress& address) {
  // A text without a scheme fails here, and address is then left as the caller passed it.
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  address.scheme = platform::ToLowerAscii(Text(g_uri_get_scheme(uri)));
  address.host = platform::ToLowerAscii(Text(g_uri_get_host(uri)));
  address.port = g_uri_get_port(uri);
  address.path = Text(g_uri_get_path(uri));
  g_uri_unref(uri);
  return true;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  // Only numeric addresses parse and no name is looked up, so "127.0.0.1.example" gives null and
  // counts as not loopback.
  GInetAddress* inet = g_inet_address_new_from_string(host.c_str());
  if (!inet) return false;
  const bool loopback = g_inet_address_get_is_loopback(inet);
  g_object_unref(inet);
  return loopback;
}

std::string LocalPageUrl(const std::string& modulePath, int number) {
  return fmt::sprintf("%s%s/%d", "res://", ModuleAddressPath(modulePath), number);
}

int LocalPageNumber(const std::string& url, const std::string& modulePath) {
  WebAddress address;
  if (!ParseWebAddress(url, address) || address.scheme != "res" || !address.host.empty() ||
      address.port != -1)
    return -1;
  const size_t slash = address.path.rfind('/');
  if (slash == std::string::npos) return -1;
  const std::string digits = address.path.substr(slash + 1);
  // At most five digits, so up to 99999, which std::stoi below can hold in an int.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  // Compared decoded, so that two spellings of one file are one file.
  std::string file = modulePath;
  for (char& c : file)
    if (c == '\\') c = '/';
  if (address.path.substr(0, slash) != "/" + file) return -1;
  return std::stoi(digits);
}
