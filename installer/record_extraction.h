#pragma once
// Writing the package's records to disk for one pass of the installation.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/path_symbols.h"
#include "installer/file_writers.h"
#include "installer/old_files.h"
#include "platform/file_handle.h"
#include "platform/open_folder.h"

class CEventList;
class IInstallationHost;

// The first pass puts the administration files in place, the second everything else.
enum class ExtractionPass { Admin, Product };

// One pass's extraction: which records it takes, the folders it has made, the update's
// move-aside and the in-use replacement of the cleanup tool. A record's path is expanded once
// and goes one way from there to the file. A record that is left out gives false, adds an error
// row that says why and is counted (a run that left one out has not succeeded); a failure that
// must end the installation throws CInstallException.
//
// With writers, new files of the folder at hand are written on their threads while the next
// records are looked at; each file's line is still added in record order, once the file is
// written, and a failure is that of the first failing record in order, with the lines and
// files a run without writers leaves (what was written ahead for later records is removed).
// Folders are made ahead as well (and removed again with the files); anything else (an existing
// file, an update, the cleanup tool, a large record) first waits for the files handed out, so
// that it happens as it would without them.
//
// Threads: the interface thread, inside the engine's pass (it pumps the host's messages); the
// writers' threads only write the files handed to them.
class CRecordExtraction {
 public:
  // symbols: the path symbols of the run (null: read here). writers: threads for new files
  // (0: every file is written here, in turn). oldFiles: the run's moved-aside files (null: this
  // pass's own).
  CRecordExtraction(IInstallationHost& host, CEventList& list, ExtractionPass pass,
                    const CPackagePathSymbols* symbols = nullptr, size_t writers = 0,
                    COldFiles* oldFiles = nullptr);
  ~CRecordExtraction();

  ExtractionPass GetPass() const { return m_pass; }
  // Records left out so far, and the first system error among them (none when no system call
  // failed).
  size_t GetLeftOutCount() const { return m_nLeftOut; }
  platform::DWORD GetFirstLeftOutError() const { return m_firstLeftOutError; }

  // targetPath: the record's target path with its path symbols, UTF-16 as the package holds it.
  bool ExtractRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size);
  // The same for data that mapping keeps: handed to the writers as it lies, not copied.
  bool ExtractMappedRecord(const char16_t* targetPath, std::shared_ptr<const void> mapping,
                           const uint8_t* data, uint32_t size);
  // The same for a record copied from the package file (a large one), at dataOffset.
  bool ExtractRecordFromFile(const char16_t* targetPath, platform::File& package,
                             uint64_t dataOffset, uint32_t size);
  // Waits for the files handed to the writers and adds their lines; at the end of the pass,
  // and before anything else the pass does (also when it fails). Throws as ExtractRecord.
  void Finish();

  // Writes through a temporary file and moves it into place (for a program that may be running):
  // a plain move, else RenameToOld, else a move at the next restart. targetPath is expanded.
  // False when none of the three could be done.
  bool ReplaceInUseFile(const std::string& targetPath, const uint8_t* data, uint32_t size);
  // Moves targetPath aside (COldFiles::MoveAside, deleted at the next restart) and newFile in;
  // when newFile cannot go in, the old file goes back.
  bool RenameToOld(const std::string& newFile, const std::string& targetPath);

 private:
  // A record's data: in memory, or in the package file.
  struct RecordData {
    const uint8_t* bytes = nullptr;
    std::shared_ptr<const void> owner;  // keeps bytes, when they may be kept
    platform::File* package = nullptr;
    uint64_t offset = 0;
    uint32_t size = 0;
  };
  // A file handed to the writers whose line is not added yet.
  struct HandedOut {
    uint64_t record;  // number in the pass
    std::string path;
    CFileWriters::Data data;
  };
  // A folder made for a record while files before it were still with the writers.
  struct MadeAhead {
    uint64_t record;
    std::string folder;
  };

  bool Extract(const char16_t* targetPath, const RecordData& record);
  // The row of a record left out, with the system's text for error when there is one.
  bool LeaveOut(const std::string& target, const char* why, platform::DWORD error);
  bool TakesRecord(const std::string& path) const;
  void MakeTargetFolder(const std::string& folder);
  // Writes the file now (through the held folder when it can be held) and adds its line.
  void WriteNow(const std::string& path, const RecordData& record);
  // False only when folderMayBeGone and the folder is missing; other failures throw.
  bool WriteRecordFile(const std::string& path, const RecordData& record, bool folderMayBeGone);
  bool HoldFolder(const std::string& folder);
  void CompleteOldest();
  void CompleteAll();
  // After a writer's failure: the later files written ahead are removed, and every file handed
  // out is written again here, in order, as a run without writers would have written them.
  void WriteHandedOutAgain();

  IInstallationHost& m_host;
  CEventList& m_list;
  ExtractionPass m_pass;
  std::unique_ptr<CPackagePathSymbols> m_pOwnSymbols;
  const CPackagePathSymbols& m_symbols;
  std::unique_ptr<COldFiles> m_pOwnOldFiles;
  COldFiles& m_oldFiles;
  size_t m_nLeftOut = 0;
  platform::DWORD m_firstLeftOutError = platform::ERROR_SUCCESS;
  // Folders made or found standing in this pass, taken to stand until a file's open says
  // otherwise.
  std::unordered_set<std::string> m_knownFolders;
  // The folder of the latest records, held open (and by the writers for their files); let go
  // whenever it changes in another way.
  std::shared_ptr<platform::OpenFolder> m_pFolder;
  std::unique_ptr<CFileWriters> m_pWriters;
  std::deque<HandedOut> m_handedOut;
  std::vector<MadeAhead> m_madeAhead;
  uint64_t m_nRecord = 0;  // of the record at hand
};
