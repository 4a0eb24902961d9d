#pragma once
// Web addresses as the notice's browser reports them, taken apart instead of searched for words,
// and the addresses of the pages that the program carries.
#include <string>

struct WebAddress {
  std::string scheme;  // lower case
  std::string host;    // lower case, without the brackets of an IPv6 literal; empty for "res"
  int port = -1;       // -1 when none is written
  std::string path;    // decoded
};

// False when the text is no absolute address (a relative or malformed one never passes a test).
bool ParseWebAddress(const std::string& url, WebAddress& address);

// Whether the host is this computer (127.0.0.0/8, ::1, "localhost").
bool IsLoopbackHost(const std::string& host);

// The address of page `number` inside the program file at modulePath (a Windows path): the form
// "%s%s/%d" with "res://", the module path as an address path, and the number, for instance
// res:///C:/Documents%20and%20Settings/.../GlavenPreSetup.exe/129.
std::string LocalPageUrl(const std::string& modulePath, int number);

// The page number when the address is a page of the program file at modulePath (compared exactly,
// letter case included), else -1.
int LocalPageNumber(const std::string& url, const std::string& modulePath);
