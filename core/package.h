#pragma once
// The package appended to an installer (layout in core/package_layout.h): reading it from the
// end of a file, enumerating its records, and writing a new signed one.
//
// Reading: construct on the file, test m_bPackagePresent, EnumerateRecords (any number of times).
// Writing: construct on the program file, CopyProgramPart, AddFileRecord / AddSetupScript /
// AddRollbackScript, Finish. Failures throw CInstallException with a text that names the file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_handle.h"

// One file record as the record list holds it.
struct PackageRecord {
  uint32_t osCode = 0;       // 0 Windows 2000 only, 1 Windows XP only, 3 every system
  uint32_t dataSize = 0;
  uint64_t offset = 0;       // of the record's header in the file
  uint64_t dataOffset = 0;   // of its data
  std::u16string targetPath; // unexpanded
};

// Whether EnumerateRecords hands a record of this OS code out on a system of this OS type.
bool IsMeantFor(uint32_t osCode, int osType);

// Receives the records of a package that are meant for the running system, in file order.
class IPackageRecordHandler {
 public:
  virtual ~IPackageRecordHandler() = default;
  // targetPath: the record's target path, NUL-terminated UTF-16 with its path symbols unexpanded
  // (platform::Utf16ToUtf8 gives the UTF-8 form). data: the record's size bytes (never 0), valid
  // only during the call. The result is ignored; a handler that must stop the enumeration throws.
  virtual bool OnRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size) = 0;
  // OnRecord for a handler that may keep the data after the call: mapping holds the pages the
  // bytes lie in for as long as the handler keeps it. By default the record goes to OnRecord.
  virtual bool OnMappedRecord(const char16_t* targetPath,
                              const std::shared_ptr<const platform::MappedView>& mapping,
                              const uint8_t* data, uint32_t size) {
    return OnRecord(targetPath, data, size);
  }
  // Called once with the whole checked list (every OS code) before the first OnRecord; a handler
  // that refuses the package throws here, before anything is written.
  virtual void OnRecordList(const std::vector<PackageRecord>& records) {}
  // A handler that copies large records file to file: records of kLargeRecord bytes or more
  // then come to OnLargeRecord instead of OnRecord, with the package file and where the
  // record's data lies in it (valid only during the call).
  virtual bool CopiesLargeRecords() const { return false; }
  virtual bool OnLargeRecord(const char16_t* targetPath, platform::File& package,
                             uint64_t dataOffset, uint32_t size) {
    return false;
  }
};

constexpr uint32_t kLargeRecord = 1024 * 1024;

// The Authenticode certificate table that a Windows program's header names.
struct CertificateTable {
  uint32_t offset = 0;
  uint32_t size = 0;     // 0: the file has none (or is no Windows program)
  bool atEnd = false;    // it ends where the file ends: the package lies before it
};

class CSetupPackage {
 public:
  // Bytes copied so far of the file being copied, and its whole length.
  using Progress = std::function<void(uint64_t done, uint64_t total)>;

  // Opens sourcePath (a Windows or host path; empty: the running program's own file) and reads
  // its trailer from the end. A package is verified with the "public_key" of publicKeyFolder;
  // Finish signs with the "private_key" of privateKeyFolder (empty folder: the current folder).
  // A Windows program whose header names a certificate table that the file cannot hold throws
  // as a damaged package.
  CSetupPackage(const std::string& sourcePath, const std::string& publicKeyFolder,
                const std::string& privateKeyFolder);
  CSetupPackage(const CSetupPackage&) = delete;
  CSetupPackage& operator=(const CSetupPackage&) = delete;
  ~CSetupPackage();

  // Checks the whole record list first (a damaged list throws, naming the record and offset,
  // before any handler call), then calls the handler for each record whose OS code is 3 or the
  // running system's OS type. Large records are handed out mapped from the file, small ones from
  // one shared read buffer; other systems' records are skipped by offset. Without a handler the
  // list is only checked. Throws when the source carries no package.
  void EnumerateRecords(IPackageRecordHandler* handler);
  // The same over a list that ReadRecordList of this package gave before (a run reads it once
  // for both its passes).
  void EnumerateRecords(IPackageRecordHandler& handler, const std::vector<PackageRecord>& records);
  // The checked record list, every OS code included.
  std::vector<PackageRecord> ReadRecordList();

  // Creates outputPath (replacing a file there) and copies the program part of the source into it.
  // Refuses a program part whose header names a certificate table: a package appended to a
  // code-signed program can never leave that signature valid.
  void CopyProgramPart(const std::string& outputPath);
  // Appends a record holding the whole of sourcePath with the target path
  // targetFolder + "\" + targetName. Always true; failures throw (also for an empty source file,
  // which the format cannot hold, and for sizes past 4 GiB).
  bool AddFileRecord(const std::string& targetFolder, const std::string& targetName,
                     const std::string& sourcePath, uint32_t osCode);
  // The setup and rollback scripts under their reserved target paths; set m_bScriptsAdded.
  bool AddSetupScript(const std::string& sourcePath);
  bool AddRollbackScript(const std::string& sourcePath);
  // Appends the end record, the trailer head, the signature and its length (unbuffered writes:
  // the file is complete when Finish returns; it is not forced to the disk).
  // Throws CSigningError ("Error while signing the package") when signing fails.
  void Finish();

  // Called while a program part or a record's data is copied (large files take a while).
  void SetProgressCallback(Progress progress) { m_progress = std::move(progress); }

  const std::string& GetSourcePath() const { return m_strSourcePath; }
  uint8_t GetSecondFlag() const { return m_nSecondFlag; }
  // Signature length of the source's trailer (0 without a package).
  uint32_t GetSignatureLength() const { return m_nSignatureLength; }
  // The source's code signature. A table at the end of the file is looked past: the package
  // ends before it and the zero bytes that align it (a file code-signed after it was built).
  const CertificateTable& GetCertificateTable() const { return m_certificateTable; }
  // Where the package ends: the source's length, or the start of that padding and table.
  uint64_t GetPackageEnd() const { return m_nPackageEnd; }

  uint32_t m_nProgramLength = 0;    // from the trailer, else the source's whole length
  bool m_bPackagePresent = false;   // the source ends in a trailer with the magic
  bool m_bSignatureValid = false;   // the signature over the program part verified
  bool m_bScriptsAdded = false;     // the scripts flag

 private:
  void FindCertificateTable();
  void ReadTrailer();
  bool ReadTrailerEndingAt(uint64_t end);
  bool VerifiesAsBeforeCodeSigning(const uint8_t* program, size_t size,
                                   const std::vector<uint8_t>& signature) const;
  void RequireOutput(const char* operation) const;
  void AppendOutput(const void* data, size_t size);
  void FlushOutput();
  void CopyWithProgress(platform::File& from, uint64_t offset, uint64_t length,
                        const std::string& fromPath);

  std::string m_strSourcePath;
  std::string m_strPublicKeyFolder;
  std::string m_strPrivateKeyFolder;
  std::string m_strOutputPath;
  platform::File m_source;
  platform::File m_output;
  uint64_t m_nSourceSize = 0;
  uint64_t m_nPackageEnd = 0;
  CertificateTable m_certificateTable;
  uint64_t m_nOutputLength = 0;        // written plus pending
  std::vector<uint8_t> m_pending;      // output not yet written
  uint32_t m_nSignatureLength = 0;
  uint8_t m_nSecondFlag = 0;
  bool m_bFinished = false;
  Progress m_progress;
};
