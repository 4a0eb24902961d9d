#include "installer/record_extraction.h"

#include <string>

#include <fmt/printf.h>

#include "core/install_exception.h"
#include "core/path_symbols.h"
#include "core/product_files.h"
#include "core/system_helpers.h"
#include "events/event_list.h"
#include "installer/installation_host.h"
#include "installer/process_values.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr char kOldSuffix[] = "_old";
constexpr char kTempFilePrefix[] = "q7s";

bool Contains(const std::string& path, const char* name) {
  return path.find(name) != std::string::npos;
}

// Drive and folder of a path: everything before its last backslash.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  const platform::DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void ScheduleDeletion(const std::string& path) {
  platform::MoveFileEx(path, "", platform::MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

CRecordExtraction::CRecordExtraction(IInstallationHost& host, CEventList& list,
                                     ExtractionPass pass)
    : m_host(host), m_list(list), m_pass(pass) {}

bool CRecordExtraction::TakesRecord(const std::string& path) const {
  if (m_pass == ExtractionPass::Admin)
    return Contains(path, kAdminProgramName) || Contains(path, kPublicKeyName) ||
           Contains(path, kGraphicsLibraryName);
  return !Contains(path, kAdminProgramName);
}

bool CRecordExtraction::ExtractRecord(const char16_t* targetPath, const uint8_t* data,
                                      uint32_t size) {
  m_host.ProcessPendingMessages();

  // The one expansion of this record's path; everything below works on its result.
  std::string path;
  if (!ExpandPackagePath(platform::Utf16ToUtf8(targetPath), path)) return false;

  // An update moves every existing file aside first, in whichever pass meets it.
  if (IsUpdateMode() && FileExists(path)) {
    const std::string old = path + kOldSuffix;
    if (!platform::MoveFile(path, old)) return false;
    ScheduleDeletion(old);
  }

  if (!TakesRecord(path)) return true;

  const std::string folder = FolderOf(path);
  const bool folderKnown = m_knownFolders.count(folder) != 0;
  MakeTargetFolder(folder);
  bool placed = true;
  if (Contains(path, kCleanupToolName)) {
    placed = ReplaceInUseFile(path, data, size);
  } else if (!WriteRecordFile(path, data, size, folderKnown)) {
    // A folder taken to stand was removed behind our back: forget them all and make it again.
    m_knownFolders.clear();
    MakeTargetFolder(folder);
    WriteRecordFile(path, data, size, false);
  }

  AddEvent(m_list, EVENT_INFO, "Extracted file \"%s\"", path);
  // The line above is the one the log has always had; this one says what really happened.
  if (!placed) AddEvent(m_list, EVENT_WARNING, "File \"%s\" could not be put in place", path);
  return true;
}

// Folders are made from the deepest one known to stand, one component at a time, so that each
// new component is looked up once; the ones made or found are remembered for the pass.
void CRecordExtraction::MakeTargetFolder(const std::string& folder) {
  if (folder.empty() || m_knownFolders.count(folder) != 0) return;
  size_t from = 0;  // the first backslash after the deepest known ancestor
  for (size_t at = folder.find_last_of('\\'); at != std::string::npos && at > 0;
       at = folder.find_last_of('\\', at - 1)) {
    if (m_knownFolders.count(folder.substr(0, at)) != 0) {
      from = at + 1;
      break;
    }
  }
  for (size_t at = folder.find('\\', from);; at = folder.find('\\', at + 1)) {
    const std::string prefix = at == std::string::npos ? folder : folder.substr(0, at);
    if (!platform::CreateDirectory(prefix)) {
      const platform::DWORD error = platform::GetLastError();
      if (!IsFolder(prefix))
        throw CInstallException("Directory creation failed during extraction", error, prefix);
    }
    m_knownFolders.insert(prefix);
    if (at == std::string::npos) break;
  }
}

bool CRecordExtraction::WriteRecordFile(const std::string& path, const uint8_t* data,
                                        uint32_t size, bool folderMayBeGone) {
  platform::File file;
  if (!file.Open(path, platform::GENERIC_WRITE, platform::FILE_SHARE_READ,
                 platform::Disposition::CreateAlways)) {
    if (folderMayBeGone && platform::GetLastError() == platform::ERROR_PATH_NOT_FOUND)
      return false;
    throw CInstallException(fmt::sprintf("CreateFile [%s] failed", path),
                            platform::GetLastError(), path);
  }
  if (!file.Write(data, size)) {
    const platform::DWORD error = platform::GetLastError();
    file.Close();
    throw CInstallException(fmt::sprintf("WriteFile [%s] failed", path), error, path);
  }
  file.Close();
  return true;
}

bool CRecordExtraction::ReplaceInUseFile(const std::string& path, const uint8_t* data,
                                         uint32_t size) {
  MakeTargetFolder(FolderOf(path));

  std::string tempFolder, tempFile;
  if (!platform::GetTempPath(tempFolder) ||
      !platform::GetTempFileName(tempFolder, kTempFilePrefix, tempFile))
    throw CInstallException("Alloc temp file", platform::GetLastError(), tempFolder);

  platform::File file;
  if (!file.Open(tempFile, platform::GENERIC_WRITE, platform::FILE_SHARE_READ,
                 platform::Disposition::CreateAlways)) {
    const platform::DWORD error = platform::GetLastError();
    platform::DeleteFile(tempFile);
    throw CInstallException(fmt::sprintf("CreateFile [%s] failed", tempFile), error, tempFile);
  }
  if (!file.Write(data, size)) {
    const platform::DWORD error = platform::GetLastError();
    file.Close();
    platform::DeleteFile(tempFile);  // a half-written copy is of no use to anybody
    throw CInstallException(fmt::sprintf("WriteFile [%s] failed", path), error, path);
  }
  file.Close();

  if (platform::MoveFile(tempFile, path)) return true;
  if (RenameToOld(tempFile, path)) return true;
  // The old file is still in place at the restart, so the scheduled move must replace it.
  if (platform::MoveFileEx(tempFile, path,
                           platform::MOVEFILE_DELAY_UNTIL_REBOOT |
                               platform::MOVEFILE_REPLACE_EXISTING))
    return true;
  // Nothing will ever move the copy in place now.
  platform::DeleteFile(tempFile);
  return false;
}

bool CRecordExtraction::RenameToOld(const std::string& newFile, const std::string& targetPath) {
  const std::string old = targetPath + kOldSuffix;
  if (!platform::MoveFile(targetPath, old)) return false;
  if (!platform::MoveFile(newFile, targetPath)) return false;
  ScheduleDeletion(old);
  return true;
}
