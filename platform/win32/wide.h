#pragma once
// UTF-8 texts of the platform headers to and from the UTF-16 of the W functions.
#include <string>

namespace platform::win32 {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace platform::win32
