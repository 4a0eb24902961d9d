#include "installer/running_product.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/printf.h>

#include "core/special_folder_path.h"
#include "installer/process_values.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/special_folders.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kVersionSignature = 0xFEEF04BD;
// Compared with platform::Utf16Length, so the limit counts UTF-16 units and not the bytes of the
// string; exactly 1024 still passes.
constexpr size_t kMaxOwnPath = 1024;

}  // namespace

bool QueryProductDevice(std::string& answer) {
  const std::vector<uint8_t> input(4, 0);  // the number 0
  std::vector<uint8_t> output;
  if (!platform::DeviceIoControl(kProductDeviceName, kProductQueryCode, input, kProductAnswerSize,
                                 output))
    return false;
  // The text ends at its NUL, or at the end of what the device sent.
  answer = platform::FromUtf16LeBytes(output.data(), output.size());
  return true;
}

bool GetProductVersionText(const std::string& filePath, std::string& text) {
  platform::FixedFileInfo info;
  if (!platform::GetFileVersionInfo(filePath, info)) return false;
  if (info.signature != kVersionSignature) return false;
  // Each 32-bit half holds two 16-bit numbers. For 1.5.0.1025 MS is 0x00010005 and LS is
  // 0x00000401, which gives "1.05.1025"; the third number, the high half of LS, is left out.
  text = fmt::sprintf("%d.%02d.%d", info.productVersionMS >> 16, info.productVersionMS & 0xFFFF,
                      info.productVersionLS & 0xFFFF);
  return true;
}

bool GetOwnProductVersionText(std::string& text) {
  std::string ownPath;
  if (!platform::GetModuleFileName(ownPath) || platform::Utf16Length(ownPath) > kMaxOwnPath)
    return false;
  return GetProductVersionText(ownPath, text);
}

RunningProductCheck QueryRunningProduct() {
  std::string own;
  if (!GetOwnProductVersionText(own)) own.clear();
  return QueryRunningProduct(own);
}

RunningProductCheck QueryRunningProduct(const std::string& ownVersionText) {
  RunningProductCheck result;
  std::string answer;
  if (!QueryProductDevice(answer)) return result;  // no product running

  const std::string& product = GetProductDisplayName();
  // This comes before the look at the versions, so another product is refused even when the own
  // version is unknown.
  if (answer.find(product) == std::string::npos) {
    result.strMessage =
        fmt::sprintf("This computer is currently running %s. It is incomputable with %s!", answer,
                     product);
    return result;
  }

  const size_t space = answer.rfind(' ');
  // An answer without a space, or with nothing behind its last one, has no version to compare and
  // keeps the default result: no update, no message.
  if (space == std::string::npos || space + 1 == answer.size()) return result;
  if (ownVersionText.empty()) return result;

  // A textual comparison of 16-bit code values, as the product has always done it:
  // "1.05.999" counts as newer than "1.05.1025".
  const std::u16string running = platform::Utf8ToUtf16(answer.substr(space + 1));
  const std::u16string own = platform::Utf8ToUtf16(ownVersionText);
  const size_t n = std::min(running.size(), own.size());
  for (size_t i = 0; i < n; ++i) {
    if (own[i] == running[i]) continue;
    // "1.05.1025" against "1.05.1030" first differs at index 7, where '2' < '3', so setup is
    // refused.
    if (own[i] < running[i]) {
      result.strMessage =
          "This computer is currently running an equal or newer version of the product than "
          "you're attempting to install!";
      return result;
    }
    break;
  }
  // Reached when the own text is greater at the first difference, or when the shared length shows
  // none; equal texts and a text that begins the other both count as an update.
  result.bUpdateMode = true;
  return result;
}

void FinishUpdate() {
  std::string own;
  if (!GetOwnProductVersionText(own)) own.clear();
  FinishUpdate(own);
}

void FinishUpdate(const std::string& ownVersionText) {
  // The start-menu folder of older versions.
  const std::string programs = GetSpecialFolderPath(platform::CSIDL_COMMON_PROGRAMS);
  if (!programs.empty()) {
    const std::string oldMenu = programs + "\\Vorantis\\Q7";
    // RemoveDirectory takes only an empty folder, so the contents go first.
    if (DeleteFolderContents(oldMenu)) platform::RemoveDirectory(oldMenu);
  }

  std::string answer;
  if (!QueryProductDevice(answer)) return;
  if (ownVersionText.empty()) return;

  // An update from a 1017 build to a 1018 build must clear the product's started flag.
  if (ownVersionText.find("1018") != std::string::npos &&
      answer.find("1017") != std::string::npos) {
    platform::RegKey key;
    if (platform::RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, "software\\vorantis\\glaven",
                                 platform::REG_OPTION_NON_VOLATILE,
                                 platform::KEY_QUERY_VALUE | platform::KEY_SET_VALUE |
                                     platform::KEY_CREATE_SUB_KEY,
                                 key.Receive(), nullptr) == platform::ERROR_SUCCESS) {
      const uint32_t zero = 0;
      platform::RegSetValueEx(key.Get(), "GlavenAlreadyStarted", platform::REG_DWORD, &zero,
                              sizeof zero);
    }
  }
}

bool DeleteFolderContents(const std::string& folder) {
  std::vector<platform::FindData> entries;
  if (!platform::ListFolder(folder, entries)) return false;
  for (const platform::FindData& entry : entries) {
    // Following these two entries would lead the recursion back into this folder or up into its
    // parent.
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = folder + "\\" + entry.name;
    if (entry.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) {
      DeleteFolderContents(path);
      // Windows refuses to remove a read-only folder, so the bit is cleared first; the other
      // attributes stay as they were.
      platform::SetFileAttributes(path, entry.attributes & ~platform::FILE_ATTRIBUTE_READONLY);
      platform::RemoveDirectory(path);
    } else {
      platform::SetFileAttributes(path, platform::FILE_ATTRIBUTE_NORMAL);
      if (!platform::DeleteFile(path))
        platform::MoveFileEx(path, "", platform::MOVEFILE_DELAY_UNTIL_REBOOT);
    }
  }
  return true;
}
