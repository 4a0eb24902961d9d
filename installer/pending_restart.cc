/*
 * Answers whether file operations recorded for the next restart touch a given folder. The recorded
 * paths are read from the registry into a flat list, and each is then stripped of its prefixes and
 * compared with the folder as text. A failed read gives an empty list, so it counts as no restart
 * due.
 */
#include "installer/pending_restart.h"

#include <cstdint>

#include "platform/registry.h"
#include "platform/text.h"

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         platform::EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

}  // namespace

bool IsPendingPathInside(const std::string& recordedPath, const std::string& folder) {
  if (folder.empty()) return false;
  std::string path = recordedPath;
  if (!path.empty() && path[0] == '!') path.erase(0, 1);  // "replace an existing target"
  for (const char* prefix : {"\\??\\", "\\\\?\\", "\\DosDevices\\"}) {
    if (StartsWithNoCase(path, prefix)) {
      path.erase(0, std::string(prefix).size());
      break;
    }
  }
  // Trailing backslashes go, so "C:\A" and "C:\A\" give the same answer.
  std::string base = folder;
  while (!base.empty() && base.back() == '\\') base.pop_back();
  if (platform::EqualsNoCase(path, base)) return true;
  // "...\Q7" must not take in a sibling such as "...\Q7Old".
  return StartsWithNoCase(path, base + "\\");
}

std::vector<std::string> ReadPendingOperationPaths() {
  platform::RegKey key;
  if (platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kSessionManagerKey,
                             platform::KEY_QUERY_VALUE, key.Receive()) != platform::ERROR_SUCCESS)
    return {};
  // The first query passes no buffer and only learns type and size; the second fetches the data.
  platform::DWORD type = 0, size = 0;
  if (platform::RegQueryValueEx(key.Get(), kPendingOperationsValue, &type, nullptr, &size) !=
          platform::ERROR_SUCCESS ||
      type != platform::REG_MULTI_SZ)
    return {};
  std::vector<uint8_t> data(size);
  if (platform::RegQueryValueEx(key.Get(), kPendingOperationsValue, &type, data.data(), &size) !=
      platform::ERROR_SUCCESS)
    return {};
  data.resize(size);
  std::vector<std::string> paths;
  // A deletion is recorded with an empty target, so empty strings occur mid-list and must not end
  // the reading.
  for (std::string& s : platform::SplitMultiStringKeepingEmpty(data.data(), data.size()))
    if (!s.empty()) paths.push_back(std::move(s));
  return paths;
}

bool IsRestartDueInside(const std::string& folder) {
  // Spares the registry read; no path is inside an empty folder anyway.
  if (folder.empty()) return false;
  for (const std::string& path : ReadPendingOperationPaths())
    if (IsPendingPathInside(path, folder)) return true;
  return false;
}
