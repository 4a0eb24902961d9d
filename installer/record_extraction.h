#pragma once
// Writing the package's records to disk for one pass of the installation.
#include <cstdint>
#include <string>
#include <unordered_set>

class CEventList;
class IInstallationHost;

// The first pass puts the administration files in place, the second everything else.
enum class ExtractionPass { Admin, Product };

// One pass's extraction: which records it takes, the folders it has made, the update's
// move-aside and the in-use replacement of the cleanup tool. A record's path is expanded once
// and goes one way from there to the file. A record that is left out gives false; a failure
// that must end the installation throws CInstallException.
//
// Threads: the interface thread, inside the engine's pass (it pumps the host's messages).
class CRecordExtraction {
 public:
  CRecordExtraction(IInstallationHost& host, CEventList& list, ExtractionPass pass);

  ExtractionPass GetPass() const { return m_pass; }

  // targetPath: the record's target path with its path symbols, UTF-16 as the package holds it.
  bool ExtractRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size);
  // Writes through a temporary file and moves it into place (for a program that may be running):
  // a plain move, else RenameToOld, else a move at the next restart. targetPath is expanded.
  // False when none of the three could be done.
  bool ReplaceInUseFile(const std::string& targetPath, const uint8_t* data, uint32_t size);
  // Moves targetPath aside to targetPath + "_old" (deleted at the next restart) and newFile in.
  static bool RenameToOld(const std::string& newFile, const std::string& targetPath);

 private:
  bool TakesRecord(const std::string& path) const;
  void MakeTargetFolder(const std::string& folder);
  // False only when folderMayBeGone and the folder is missing; other failures throw.
  bool WriteRecordFile(const std::string& path, const uint8_t* data, uint32_t size,
                       bool folderMayBeGone);

  IInstallationHost& m_host;
  CEventList& m_list;
  ExtractionPass m_pass;
  // Folders made or found standing in this pass, taken to stand until a file's open says
  // otherwise.
  std::unordered_set<std::string> m_knownFolders;
};
