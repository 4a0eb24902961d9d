// The Windows build's addresses: no GLib there, so an address is taken apart here by the generic
// syntax (scheme ":" ["//" authority] path ["?" query] ["#" fragment]), and the pages of the
// program file have the form the system's browser takes, "res://" + the file's path + "/" + the
// number (res://C:\Documents and Settings\...\GlavenPreSetup.exe/129).
#include "presetup/web_address.h"

#include <cctype>

#include "platform/text.h"

namespace {

bool IsSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; false for a broken escape or a NUL.
bool Decode(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text, so a trailing "%2" is refused. "%41" gives 4 and 1,
    // and 4 * 16 + 1 = 65 is 'A'.
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// Accepts exactly four decimal parts of one to three digits, each at most 255. The last part runs
// to the end of the text, so in "127.0.0.1.example" it is "1.example" and fails on its length. The
// parts are filled one by one and are complete only when the result is true.
bool DottedQuad(const std::string& host, int parts[4]) {
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = i < 3 ? host.find('.', start) : host.size();
    if (end == std::string::npos || end == start || end - start > 3) return false;
    int value = 0;
    for (size_t k = start; k < end; ++k) {
      if (!std::isdigit(static_cast<unsigned char>(host[k]))) return false;
      value = value * 10 + (host[k] - '0');
    }
    if (value > 255) return false;
    parts[i] = value;
    start = end + 1;
  }
  return true;
}

}  // namespace

// The result is built in a local and assigned at the end, so a failure leaves the caller's
// `address` as it was. Parts are cut out before they are decoded, so an escaped separator such as
// %2F cannot move a boundary.
bool ParseWebAddress(const std::string& url, WebAddress& address) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(url[0])))
    return false;
  for (size_t i = 0; i < colon; ++i)
    if (!IsSchemeChar(url[i])) return false;
  WebAddress parsed;
  parsed.scheme = platform::ToLowerAscii(url.substr(0, colon));
  size_t at = colon + 1;
  if (url.compare(at, 2, "//") == 0) {
    at += 2;
    const size_t end = url.find_first_of("/?#", at);
    std::string authority = url.substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? url.size() : end;
    const size_t user = authority.rfind('@');
    if (user != std::string::npos) authority.erase(0, user + 1);
    std::string host;
    std::string port;
    // An IPv6 literal has colons of its own, so the port is looked for only behind the bracket:
    // "[::1]:81" gives ::1 and 81.
    if (!authority.empty() && authority[0] == '[') {
      const size_t close = authority.find(']');
      if (close == std::string::npos) return false;
      host = authority.substr(1, close - 1);
      if (close + 1 < authority.size()) {
        if (authority[close + 1] != ':') return false;
        port = authority.substr(close + 2);
      }
    } else {
      const size_t portColon = authority.find(':');
      host = authority.substr(0, portColon);
      if (portColon != std::string::npos) port = authority.substr(portColon + 1);
    }
    // A colon with nothing after it leaves the port at -1. The limit of five digits keeps
    // std::stoi in range; 99999 gets past it and fails the 65535 test.
    if (!port.empty()) {
      if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
      parsed.port = std::stoi(port);
      if (parsed.port > 65535) return false;
    }
    std::string decodedHost;
    if (!Decode(host, decodedHost)) return false;
    parsed.host = platform::ToLowerAscii(decodedHost);
  }
  const size_t pathEnd = url.find_first_of("?#", at);
  if (!Decode(url.substr(at, pathEnd == std::string::npos ? pathEnd : pathEnd - at), parsed.path))
    return false;
  address = parsed;
  return true;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  int parts[4];
  return DottedQuad(host, parts) && parts[0] == 127;
}

std::string LocalPageUrl(const std::string& modulePath, int number) {
  // The path goes in as it stands, backslashes and spaces included; LocalPageNumber builds the
  // same prefix to compare with.
  return "res://" + modulePath + "/" + std::to_string(number);
}

int LocalPageNumber(const std::string& url, const std::string& modulePath) {
  const std::string prefix = "res://" + modulePath + "/";
  if (modulePath.empty() || url.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string digits = url.substr(prefix.size());
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoi(digits);
}
