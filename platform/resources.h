#pragma once
// Program resources and version information, compiled into the program file in a form that
// can be read back from the file itself (an ELF section of our own), so that a program can write
// out what it carries byte for byte and the version of any program file can be read.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

// Resource types are names ("AVPAGE", "TXT") or the numbers of Windows' predefined types.
constexpr int RT_ICON_GROUP = 14;
constexpr int RT_VERSION = 16;

// A resource of the running program. ERROR_RESOURCE_TYPE_NOT_FOUND / _NAME_NOT_FOUND when absent.
bool LoadOwnResource(const std::string& type, int number, std::vector<uint8_t>& data);
// A resource of any program file (Windows-form or host path).
bool LoadFileResource(const std::string& path, const std::string& type, int number,
                      std::vector<uint8_t>& data);

// VS_FIXEDFILEINFO, the fixed part of the version block (signature 0xFEEF04BD).
struct FixedFileInfo {
  uint32_t signature = 0;
  uint32_t structVersion = 0;
  uint32_t fileVersionMS = 0;
  uint32_t fileVersionLS = 0;
  uint32_t productVersionMS = 0;
  uint32_t productVersionLS = 0;
  uint32_t fileFlagsMask = 0;
  uint32_t fileFlags = 0;
  uint32_t fileOS = 0;
  uint32_t fileType = 0;
  uint32_t fileSubtype = 0;
  uint32_t fileDateMS = 0;
  uint32_t fileDateLS = 0;
};
// GetFileVersionInfo + VerQueryValue("\"): false when the file carries no version block.
bool GetFileVersionInfo(const std::string& path, FixedFileInfo& info);

}  // namespace platform
