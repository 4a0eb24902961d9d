#include "installer/pending_restart.h"

#include <cstdint>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         platform::EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The components after "X:", "." dropped, ".." applied (never above the root), empty ones left
// out.
std::vector<std::string> Components(const std::string& rest) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    const std::string part = rest.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  return parts;
}

std::string Join(const std::string& drive, const std::vector<std::string>& parts, size_t count) {
  std::string path = drive + "\\";
  for (size_t i = 0; i < count; ++i) path += (i ? "\\" : "") + parts[i];
  return path;
}

}  // namespace

std::string PendingPathAsFullPath(const std::string& recordedPath) {
  std::string path = recordedPath;
  if (!path.empty() && path[0] == '!') path.erase(0, 1);  // "replace an existing target"
  for (const char* prefix : {"\\??\\", "\\GLOBAL??\\", "\\DosDevices\\", "\\\\?\\", "\\\\.\\"}) {
    if (StartsWithNoCase(path, prefix)) {
      path.erase(0, std::string(prefix).size());
      break;
    }
  }
  if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != ':' ||
      (path.size() > 2 && !IsSeparator(path[2])))
    return "";
  const std::vector<std::string> parts = Components(path.substr(2));
  return Join(path.substr(0, 2), parts, parts.size());
}

std::string WithLongNames(const std::string& fullPath) {
  if (fullPath.size() < 2) return fullPath;
  const std::string drive = fullPath.substr(0, 2);
  const std::vector<std::string> parts = Components(fullPath.substr(2));
  for (size_t known = parts.size() + 1; known-- > 0;) {
    std::string longPath;
    if (!platform::GetLongPathName(Join(drive, parts, known), longPath)) continue;
    while (longPath.size() > 3 && IsSeparator(longPath.back())) longPath.pop_back();
    for (size_t i = known; i < parts.size(); ++i)
      longPath += (IsSeparator(longPath.back()) ? "" : "\\") + parts[i];
    return longPath;
  }
  return fullPath;
}

bool IsPendingPathInside(const std::string& recordedPath, const std::string& folder) {
  const std::string fullFolder = PendingPathAsFullPath(folder);
  const std::string fullPath = PendingPathAsFullPath(recordedPath);
  if (fullFolder.empty() || fullPath.empty()) return false;
  std::string base = WithLongNames(fullFolder);
  const std::string path = WithLongNames(fullPath);
  while (!base.empty() && IsSeparator(base.back())) base.pop_back();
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
