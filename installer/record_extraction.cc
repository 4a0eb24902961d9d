#include "installer/record_extraction.h"

#include <string>

#include <fmt/printf.h>

#include "core/error_text.h"
#include "core/install_exception.h"
#include "core/path_symbols.h"
#include "core/product_files.h"
#include "core/file_exists.h"
#include "events/event_list.h"
#include "installer/installation_host.h"
#include "installer/process_values.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/open_folder.h"
#include "platform/path_parts.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr char kTempFilePrefix[] = "q7s";

bool Contains(const std::string& path, const char* name) {
  return path.find(name) != std::string::npos;
}

bool IsFolder(const std::string& path) {
  const platform::DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Files handed to the writers at most at once, and their bytes: enough to keep the writers
// busy while the lines are added, and to reach several folders ahead, so that each writer
// has a folder of its own (writers in one folder wait for its lock in the kernel for every
// file: with 1,000 files a folder, 512 files ahead kept every writer in the same one); little
// enough that memory stays small.
constexpr size_t kMaxHandedOut = 4096;
constexpr uint64_t kMaxHandedOutBytes = 16u << 20;
// How far the lines catch up once the writers are that far behind: a step at a time, so that
// the interface thread goes back to its messages soon even where files are slow to make.
constexpr size_t kCatchUpFiles = 256;
constexpr uint64_t kCatchUpBytes = 4u << 20;

}  // namespace

CRecordExtraction::CRecordExtraction(IInstallationHost& host, CEventList& list,
                                     ExtractionPass pass, const CPackagePathSymbols* symbols,
                                     size_t writers, COldFiles* oldFiles)
    : m_host(host),
      m_list(list),
      m_pass(pass),
      m_pOwnSymbols(symbols ? nullptr : std::make_unique<CPackagePathSymbols>()),
      m_symbols(symbols ? *symbols : *m_pOwnSymbols),
      m_pOwnOldFiles(oldFiles ? nullptr : std::make_unique<COldFiles>()),
      m_oldFiles(oldFiles ? *oldFiles : *m_pOwnOldFiles),
      m_pWriters(writers ? std::make_unique<CFileWriters>(writers) : nullptr) {}

// Files handed out and never finished (the pass ended in another failure) are written all the
// same before the writers go; Finish is where they are accounted for.
CRecordExtraction::~CRecordExtraction() = default;

bool CRecordExtraction::LeaveOut(const std::string& target, const char* why,
                                 platform::DWORD error) {
  ++m_nLeftOut;
  if (m_firstLeftOutError == platform::ERROR_SUCCESS) m_firstLeftOutError = error;
  if (error == platform::ERROR_SUCCESS)
    AddEvent(m_list, EVENT_ERROR, "Record \"%s\" left out: %s", target, why);
  else
    AddEvent(m_list, EVENT_ERROR, "Record \"%s\" left out: %s: %s", target, why,
             GetWin32ErrorText(error));
  return false;
}

bool CRecordExtraction::TakesRecord(const std::string& path) const {
  if (m_pass == ExtractionPass::Admin)
    return Contains(path, kAdminProgramName) || Contains(path, kPublicKeyName) ||
           Contains(path, kGraphicsLibraryName);
  return !Contains(path, kAdminProgramName);
}

bool CRecordExtraction::ExtractRecord(const char16_t* targetPath, const uint8_t* data,
                                      uint32_t size) {
  return Extract(targetPath, RecordData{data, nullptr, nullptr, 0, size});
}

bool CRecordExtraction::ExtractMappedRecord(const char16_t* targetPath,
                                            std::shared_ptr<const void> mapping,
                                            const uint8_t* data, uint32_t size) {
  return Extract(targetPath, RecordData{data, std::move(mapping), nullptr, 0, size});
}

bool CRecordExtraction::ExtractRecordFromFile(const char16_t* targetPath,
                                              platform::File& package, uint64_t dataOffset,
                                              uint32_t size) {
  return Extract(targetPath, RecordData{nullptr, nullptr, &package, dataOffset, size});
}

bool CRecordExtraction::Extract(const char16_t* targetPath, const RecordData& record) {
  m_host.ProcessPendingMessages();

  // The one expansion of this record's path; everything below works on its result.
  std::string path;
  const std::string target = platform::Utf16ToUtf8(targetPath);
  if (!m_symbols.Expand(target, path))
    return LeaveOut(target, "its path cannot be expanded", platform::ERROR_SUCCESS);

  // An update moves every existing file aside first, in whichever pass meets it (an update
  // hands nothing to the writers).
  if (IsUpdateMode() && FileExists(path)) {
    m_pFolder.reset();  // the folder changes behind the held listing
    if (!m_oldFiles.MoveAside(path))
      return LeaveOut(path, "the file in its place cannot be moved aside",
                      platform::GetLastError());
  }

  if (!TakesRecord(path)) return true;

  const std::string folder = platform::FolderOf(path, '\\');
  const std::string name = platform::BaseName(path, '\\');
  ++m_nRecord;
  try {
    MakeTargetFolder(folder);
  } catch (const CInstallException&) {
    if (m_handedOut.empty()) throw;
    CompleteAll();             // a failure of an earlier record comes first
    MakeTargetFolder(folder);  // then this one's, in turn, as it would have come
  }

  if (Contains(path, kCleanupToolName)) {
    CompleteAll();
    platform::MappedView mapped;
    const uint8_t* bytes = record.bytes;
    if (!bytes) {
      if (!record.package->Map(record.offset, record.size, mapped))
        throw CInstallException(fmt::sprintf("WriteFile [%s] failed", path),
                                platform::GetLastError(), path);
      bytes = mapped.data();
    }
    const bool placed = ReplaceInUseFile(path, bytes, record.size);
    m_pFolder.reset();  // the folder changed behind the held listing
    AddEvent(m_list, EVENT_INFO, "Extracted file \"%s\"", path);
    // The line above is the one the log has always had; this one says what really happened.
    if (!placed) AddEvent(m_list, EVENT_WARNING, "File \"%s\" could not be put in place", path);
    return true;
  }

  if (m_pWriters && record.bytes && !IsUpdateMode() && !folder.empty() && HoldFolder(folder) &&
      m_pFolder->WouldCreateNew(name)) {
    CFileWriters::Data data{record.owner, record.bytes, record.size};
    if (!data.owner) {  // bytes valid only during this call: the writers get a copy
      auto copy = std::make_shared<const std::vector<uint8_t>>(record.bytes,
                                                               record.bytes + record.size);
      data.bytes = copy->data();
      data.owner = std::move(copy);
    }
    m_pFolder->Note(name);
    m_pWriters->Submit(m_pFolder, name, data);
    m_handedOut.push_back({m_nRecord, path, std::move(data)});
    // Once the writers are far enough behind, the lines catch up by a step: waiting for one
    // file at a time would wake this thread for every file.
    if (m_pWriters->Pending() > kMaxHandedOut || m_pWriters->PendingBytes() > kMaxHandedOutBytes) {
      while (!m_handedOut.empty() &&
             (m_pWriters->Pending() > kMaxHandedOut - kCatchUpFiles ||
              m_pWriters->PendingBytes() > kMaxHandedOutBytes - kCatchUpBytes))
        CompleteOldest();
    }
    return true;
  }
  CompleteAll();
  WriteNow(path, record);
  return true;
}

void CRecordExtraction::WriteNow(const std::string& path, const RecordData& record) {
  const std::string folder = platform::FolderOf(path, '\\');
  const bool folderKnown = m_knownFolders.count(folder) != 0;
  MakeTargetFolder(folder);
  if (!WriteRecordFile(path, record, folderKnown)) {
    // A folder taken to stand was removed behind our back: forget them all and make it again.
    m_knownFolders.clear();
    m_pFolder.reset();
    MakeTargetFolder(folder);
    WriteRecordFile(path, record, false);
  }
  AddEvent(m_list, EVENT_INFO, "Extracted file \"%s\"", path);
}

bool CRecordExtraction::HoldFolder(const std::string& folder) {
  if (m_pFolder && m_pFolder->GetPath() == folder) return true;
  // The writers keep the folder they have files for.
  m_pFolder = std::make_shared<platform::OpenFolder>();
  if (m_pFolder->Open(folder)) return true;
  m_pFolder.reset();
  return false;
}

void CRecordExtraction::Finish() { CompleteAll(); }

void CRecordExtraction::CompleteAll() {
  while (!m_handedOut.empty()) CompleteOldest();
}

void CRecordExtraction::CompleteOldest() {
  const CFileWriters::Result result = m_pWriters->TakeOldest();
  if (result.outcome != CFileWriters::Outcome::Written) {
    WriteHandedOutAgain();
    return;
  }
  const uint64_t done = m_handedOut.front().record;
  AddEvent(m_list, EVENT_INFO, "Extracted file \"%s\"", m_handedOut.front().path);
  m_handedOut.pop_front();
  // Folders made for this record or earlier ones would stand in a run in turn by now.
  if (m_handedOut.empty()) {
    m_madeAhead.clear();
  } else if (!m_madeAhead.empty() && m_madeAhead.front().record <= done) {
    size_t kept = 0;
    while (kept < m_madeAhead.size() && m_madeAhead[kept].record <= done) ++kept;
    m_madeAhead.erase(m_madeAhead.begin(), m_madeAhead.begin() + static_cast<long>(kept));
  }
}

void CRecordExtraction::WriteHandedOutAgain() {
  // Nothing may run beside what follows: every writer finishes first.
  std::deque<HandedOut> files;
  files.swap(m_handedOut);
  for (size_t i = 1; i < files.size(); ++i) {
    const CFileWriters::Result later = m_pWriters->TakeOldest();
    // Written ahead of a record that failed: it was new, and a run in turn never made it.
    if (later.outcome != CFileWriters::Outcome::NotCreated) platform::DeleteFile(files[i].path);
  }
  // ... and so were the folders made for the records after it, newest first.
  const uint64_t failed = files.front().record;
  for (auto it = m_madeAhead.rbegin(); it != m_madeAhead.rend(); ++it) {
    if (it->record <= failed) continue;
    platform::RemoveDirectory(it->folder);
    m_knownFolders.erase(it->folder);
  }
  m_madeAhead.clear();
  m_pFolder.reset();  // its listing counts the files just removed
  for (const HandedOut& file : files)
    WriteNow(file.path, RecordData{file.data.bytes, file.data.owner, nullptr, 0,
                                   static_cast<uint32_t>(file.data.size)});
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
    if (platform::CreateDirectory(prefix)) {
      // Made while files before it are still with the writers: removed again if one fails.
      if (!m_handedOut.empty()) m_madeAhead.push_back({m_nRecord, prefix});
    } else {
      const platform::DWORD error = platform::GetLastError();
      if (!IsFolder(prefix))
        throw CInstallException("Directory creation failed during extraction", error, prefix);
    }
    m_knownFolders.insert(prefix);
    if (at == std::string::npos) break;
  }
}

bool CRecordExtraction::WriteRecordFile(const std::string& path, const RecordData& record,
                                        bool folderMayBeGone) {
  platform::File file;
  const std::string folder = platform::FolderOf(path, '\\');
  const bool opened =
      !folder.empty() && HoldFolder(folder)
          ? m_pFolder->CreateAlways(platform::BaseName(path, '\\'), platform::FILE_SHARE_READ, file)
          : file.Open(path, platform::GENERIC_WRITE, platform::FILE_SHARE_READ,
                      platform::Disposition::CreateAlways);
  if (!opened) {
    if (folderMayBeGone && platform::GetLastError() == platform::ERROR_PATH_NOT_FOUND)
      return false;
    throw CInstallException(fmt::sprintf("CreateFile [%s] failed", path),
                            platform::GetLastError(), path);
  }
  // Large records go from the package file to this one through the kernel.
  const bool written = record.bytes
                           ? file.Write(record.bytes, record.size)
                           : file.CopyFrom(*record.package, record.offset, record.size);
  if (!written) {
    const platform::DWORD error = platform::GetLastError();
    file.Close();
    throw CInstallException(fmt::sprintf("WriteFile [%s] failed", path), error, path);
  }
  file.Close();
  return true;
}

bool CRecordExtraction::ReplaceInUseFile(const std::string& path, const uint8_t* data,
                                         uint32_t size) {
  MakeTargetFolder(platform::FolderOf(path, '\\'));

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
  std::string old;
  if (!m_oldFiles.MoveAside(targetPath, &old)) return false;
  if (platform::MoveFile(newFile, targetPath)) return true;
  // Its deletion is recorded: the old file must not stay under that name.
  const platform::DWORD error = platform::GetLastError();
  platform::MoveFile(old, targetPath);
  platform::SetLastError(error);
  return false;
}
