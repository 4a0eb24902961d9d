#pragma once
// Value types and data as reg.exe shows them (query) and takes them (add /t /d).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

// "REG_SZ", "REG_DWORD", ...; a type without a name shows as its number ("0x12345").
std::string RegTypeName(platform::DWORD type);
// The types that add takes, in any letter case.
bool RegTypeFromName(const std::string& name, platform::DWORD& type);

// Data as query prints it: strings as text, REG_MULTI_SZ joined by "\0", numbers as 0x...,
// everything else as hex digits without separators.
std::string FormatRegData(platform::DWORD type, const std::vector<uint8_t>& data);

// The bytes that add writes for /d text; separator splits REG_MULTI_SZ data ("\0" by default).
bool ParseRegData(platform::DWORD type, const std::string& text, const std::string& separator,
                  std::vector<uint8_t>& data, std::string& error);
