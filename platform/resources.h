#pragma once
// Program resources and version information, compiled into the program file in a form that
// can be read back from the file itself (an ELF section of our own), so that a program can write
// out what it carries byte for byte and the version of any program file can be read.
//
// Resources are added to a program with glaven_add_resources (cmake/GlavenResources.cmake).
// A resource is found by type and number. Types are names ("AVPAGE", "TXT"; at most 39 ASCII
// letters, digits or '_', compared without regard to letter case) or the numbers of Windows'
// predefined types, written as the number's text after '#': "#16" is RT_VERSION, "#14" an icon
// group (ResourceTypeName(RT_VERSION) gives that text). Numbers are 1 to 65535.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

// Resource types are names ("AVPAGE", "TXT") or the numbers of Windows' predefined types.
constexpr int RT_ICON_GROUP = 14;
constexpr int RT_VERSION = 16;

// The type text of a numbered type: 16 -> "#16".
inline std::string ResourceTypeName(int type) { return "#" + std::to_string(type); }

// A resource of the running program. ERROR_RESOURCE_TYPE_NOT_FOUND / _NAME_NOT_FOUND when absent;
// ERROR_RESOURCE_DATA_NOT_FOUND when the program carries no resources at all.
bool LoadOwnResource(const std::string& type, int number, std::vector<uint8_t>& data);
// A resource of any program file (Windows-form or host path). Besides the codes above:
// ERROR_FILE_NOT_FOUND (and the other file errors), ERROR_BAD_EXE_FORMAT when the file is no
// 64-bit program file, ERROR_INVALID_DATA when its resource directory is damaged.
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
// The version block is resource "#16" number 1 laid out as Windows' VS_VERSIONINFO (key
// "VS_VERSION_INFO", the fixed part as its value). The fixed part is returned as stored: the
// caller checks the signature. A block without a fixed part gives ERROR_INVALID_DATA.
bool GetFileVersionInfo(const std::string& path, FixedFileInfo& info);

}  // namespace platform
