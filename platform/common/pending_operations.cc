// PendingFileRenameOperations over the registry functions alone.
#include "platform/common/pending_operations.h"

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/printf.h>

#include "platform/files.h"

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace platform::common {

namespace {

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kValueName = "PendingFileRenameOperations";
constexpr const char* kNtPrefix = "\\??\\";

bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}
bool FailWith(LONG rc) { return Fail(static_cast<DWORD>(rc)); }

std::vector<uint8_t> JoinStrings(const std::vector<std::string>& strings) {
  std::vector<uint8_t> data;
  for (const std::string& s : strings) {
    std::vector<uint8_t> bytes = ToUtf16LeBytes(s, true);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

// The value's strings; missing: none. Needs key opened with KEY_QUERY_VALUE.
bool ReadStrings(HKEY key, std::vector<std::string>& strings) {
  strings.clear();
  DWORD type = 0;
  DWORD size = 0;
  LONG rc = RegQueryValueEx(key, kValueName, &type, nullptr, &size);
  if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return true;
  if (rc != static_cast<LONG>(ERROR_SUCCESS)) return FailWith(rc);
  if (type != REG_MULTI_SZ) return Fail(ERROR_INVALID_DATA);
  std::vector<uint8_t> data(size);
  rc = RegQueryValueEx(key, kValueName, &type, data.data(), &size);
  if (rc != static_cast<LONG>(ERROR_SUCCESS)) return FailWith(rc);
  data.resize(size);
  strings = SplitMultiStringKeepingEmpty(data.data(), data.size());
  return true;
}

std::string WithoutNtPrefix(const std::string& path) {
  const std::string prefix = kNtPrefix;
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

constexpr const char* kValuePath =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\"
    "PendingFileRenameOperations";

std::string ErrorText(DWORD code) {
  const std::string text = FormatSystemMessage(static_cast<HRESULT>(code));
  if (text.empty()) return fmt::sprintf("error %u", code);
  return fmt::sprintf("%s (error %u)", text, code);
}

bool DeletePath(const std::string& path) {
  const DWORD attributes = GetFileAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectory(path);
  return DeleteFile(path);
}

// As a boot does it: each operation on its own, a failure is reported and the rest go on.
void CarryOut(const PendingOperation& op, std::vector<std::string>& report) {
  if (op.to.empty()) {
    if (DeletePath(op.from))
      report.push_back(fmt::sprintf("deleted %s", op.from));
    else
      report.push_back(fmt::sprintf("failed to delete %s: %s", op.from, ErrorText(GetLastError())));
    return;
  }
  const DWORD flags = op.replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0;
  if (MoveFileEx(op.from, op.to, flags))
    report.push_back(fmt::sprintf("moved %s -> %s", op.from, op.to));
  else
    report.push_back(fmt::sprintf("failed to move %s -> %s: %s", op.from, op.to,
                                  ErrorText(GetLastError())));
}

}  // namespace

bool AppendPendingOperation(const std::string& from, const std::string& to, bool replaceExisting) {
  std::string fullFrom;
  if (!GetFullPathName(from, fullFrom)) return false;
  std::string target;
  if (!to.empty()) {
    std::string fullTo;
    if (!GetFullPathName(to, fullTo)) return false;
    target = (replaceExisting ? "!" : "") + std::string(kNtPrefix) + fullTo;
  }

  RegKey key;
  LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSessionManager, REG_OPTION_NON_VOLATILE,
                           KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive(), nullptr);
  if (rc != static_cast<LONG>(ERROR_SUCCESS)) return FailWith(rc);
  std::vector<std::string> strings;
  if (!ReadStrings(key.Get(), strings)) return false;
  if (strings.size() % 2 == 1) strings.pop_back();  // a damaged tail would pair up wrongly
  strings.push_back(kNtPrefix + fullFrom);
  strings.push_back(target);
  const std::vector<uint8_t> data = JoinStrings(strings);
  rc = RegSetValueEx(key.Get(), kValueName, REG_MULTI_SZ, data.data(),
                     static_cast<DWORD>(data.size()));
  if (rc != static_cast<LONG>(ERROR_SUCCESS)) return FailWith(rc);
  return true;
}

bool ReadPendingOperations(std::vector<PendingOperation>& operations, std::string* incomplete) {
  operations.clear();
  if (incomplete) incomplete->clear();
  RegKey key;
  LONG rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSessionManager, KEY_QUERY_VALUE, key.Receive());
  if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return true;
  if (rc != static_cast<LONG>(ERROR_SUCCESS)) return FailWith(rc);
  std::vector<std::string> strings;
  if (!ReadStrings(key.Get(), strings)) return false;
  size_t i = 0;
  for (; i + 1 < strings.size(); i += 2) {
    PendingOperation op;
    op.from = WithoutNtPrefix(strings[i]);
    std::string target = strings[i + 1];
    if (!target.empty() && target[0] == '!') {
      op.replaceExisting = true;
      target.erase(0, 1);
    }
    op.to = WithoutNtPrefix(target);
    operations.push_back(op);
  }
  if (i < strings.size() && incomplete) *incomplete = WithoutNtPrefix(strings[i]);
  return true;
}

bool ClearPendingOperations() {
  RegKey key;
  LONG rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSessionManager, KEY_SET_VALUE, key.Receive());
  if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return true;
  if (rc != static_cast<LONG>(ERROR_SUCCESS)) return FailWith(rc);
  rc = RegDeleteValue(key.Get(), kValueName);
  if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) || rc == static_cast<LONG>(ERROR_SUCCESS))
    return true;
  return FailWith(rc);
}

bool CarryOutPendingOperations(std::vector<std::string>& report, std::string& error) {
  std::vector<PendingOperation> operations;
  std::string incomplete;
  if (!ReadPendingOperations(operations, &incomplete)) {
    const DWORD code = GetLastError();
    error = fmt::sprintf("cannot read %s: %s", kValuePath, ErrorText(code));
    return Fail(code);
  }
  for (const PendingOperation& op : operations) CarryOut(op, report);
  if (!incomplete.empty())
    report.push_back(fmt::sprintf("failed to carry out %s: its record has no target", incomplete));
  if (!ClearPendingOperations()) {
    const DWORD code = GetLastError();
    error = fmt::sprintf("cannot clear %s: %s", kValuePath, ErrorText(code));
    return Fail(code);
  }
  return true;
}

}  // namespace platform::common
