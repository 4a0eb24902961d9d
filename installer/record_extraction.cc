#include "installer/record_extraction.h"

#include <string>

#include <fmt/printf.h>

#include "core/install_exception.h"
#include "core/path_symbols.h"
#include "core/system_helpers.h"
#include "installer/installation_host.h"
#include "installer/process_values.h"
#include "events/event_list.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Names that steer extraction, matched case-sensitively anywhere in the expanded path.
constexpr char kAdminProgram[] = "Q7Admin.exe";        // first pass only
constexpr char kPublicKey[] = "public_key";            // both passes
constexpr char kGraphicsLibrary[] = "GdiPlus.dll";     // both passes
constexpr char kCleanupTool[] = "Q7Clean.exe";         // may be running during an update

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

void CreateTargetFolder(const std::string& path) {
  if (!CreateFolderTree(FolderOf(path)))
    throw CInstallException("Directory creation failed during extraction");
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
    return Contains(path, kAdminProgram) || Contains(path, kPublicKey) ||
           Contains(path, kGraphicsLibrary);
  return !Contains(path, kAdminProgram);
}

bool CRecordExtraction::ExtractRecord(const char16_t* targetPath, const uint8_t* data,
                                        uint32_t size) {
  m_host.ProcessPendingMessages();

  const std::string target = platform::Utf16ToUtf8(targetPath);
  std::string path;
  if (!ExpandPackagePath(target, path)) return false;

  // An update moves every existing file aside first, in whichever pass meets it.
  if (IsUpdateMode() && FileExists(path)) {
    const std::string old = path + kOldSuffix;
    if (!platform::MoveFile(path, old)) return false;
    ScheduleDeletion(old);
  }

  if (!TakesRecord(path)) return true;

  // Records of one folder follow each other: the folder made for the previous record is taken
  // to stand until opening the file says otherwise.
  const std::string folder = FolderOf(path);
  const bool folderMade = m_strLastFolder == folder;
  if (!folderMade) MakeTargetFolder(folder);
  if (Contains(path, kCleanupTool)) {
    ReplaceInUseFile(target, data, size);
  } else if (!WriteRecordFile(path, data, size, folderMade)) {
    MakeTargetFolder(folder);
    WriteRecordFile(path, data, size, false);
  }

  AddEvent(m_list, EVENT_INFO, "Extracted file \"%s\"", path);
  return true;
}

void CRecordExtraction::MakeTargetFolder(const std::string& folder) {
  m_strLastFolder.reset();
  if (!CreateFolderTree(folder))
    throw CInstallException("Directory creation failed during extraction");
  m_strLastFolder = folder;
}

bool CRecordExtraction::WriteRecordFile(const std::string& path, const uint8_t* data,
                                          uint32_t size, bool folderMayBeGone) {
  platform::File file;
  if (!file.Open(path, platform::GENERIC_WRITE, platform::FILE_SHARE_READ,
                 platform::Disposition::CreateAlways)) {
    if (folderMayBeGone && platform::GetLastError() == platform::ERROR_PATH_NOT_FOUND)
      return false;
    throw CInstallException(fmt::sprintf("CreateFile [%s] failed", path));
  }
  if (!file.Write(data, size)) {
    const platform::DWORD error = platform::GetLastError();
    file.Close();
    throw CInstallException(fmt::sprintf("WriteFile [%s] failed", path), error);
  }
  file.Close();
  return true;
}

bool CRecordExtraction::ReplaceInUseFile(const std::string& targetPath, const uint8_t* data,
                                           uint32_t size) {
  m_host.ProcessPendingMessages();

  std::string path;
  if (!ExpandPackagePath(targetPath, path)) return false;
  CreateTargetFolder(path);

  std::string tempFolder, tempFile;
  if (!platform::GetTempPath(tempFolder) ||
      !platform::GetTempFileName(tempFolder, kTempFilePrefix, tempFile))
    throw CInstallException("Alloc temp file");

  platform::File file;
  if (!file.Open(tempFile, platform::GENERIC_WRITE, platform::FILE_SHARE_READ,
                 platform::Disposition::CreateAlways)) {
    const platform::DWORD error = platform::GetLastError();
    platform::DeleteFile(tempFile);
    throw CInstallException(fmt::sprintf("CreateFile [%s] failed", tempFile), error);
  }
  if (!file.Write(data, size)) {
    const platform::DWORD error = platform::GetLastError();
    file.Close();
    platform::DeleteFile(tempFile);  // a half-written copy is of no use to anybody
    throw CInstallException(fmt::sprintf("WriteFile [%s] failed", path), error);
  }
  file.Close();

  if (platform::MoveFile(tempFile, path)) return true;
  if (RenameToOld(tempFile, path)) return true;
  // The old file is still in place at the restart, so the scheduled move must replace it.
  return platform::MoveFileEx(tempFile, path,
                              platform::MOVEFILE_DELAY_UNTIL_REBOOT |
                                  platform::MOVEFILE_REPLACE_EXISTING);
}

bool CRecordExtraction::RenameToOld(const std::string& newFile, const std::string& targetPath) {
  const std::string old = targetPath + kOldSuffix;
  if (!platform::MoveFile(targetPath, old)) return false;
  if (!platform::MoveFile(newFile, targetPath)) return false;
  ScheduleDeletion(old);
  return true;
}
