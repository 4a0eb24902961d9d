#include "core/package.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "core/error_text.h"
#include "core/install_exception.h"
#include "core/package_layout.h"
#include "core/product_files.h"
#include "core/path_symbols.h"
#include "core/pe_header.h"
#include "core/signature.h"
#include "platform/paths.h"
#include "platform/text.h"

using namespace package_layout;
using platform::DWORD;

namespace {

[[noreturn]] void ThrowFileError(const std::string& path) {
  DWORD error = platform::GetLastError();
  throw CInstallException(fmt::format("{}: {}", path, GetWin32ErrorText(error)), error);
}

// Reads up to size bytes at offset; got is what the file held there.
void ReadOrThrow(platform::File& file, const std::string& path, uint64_t offset, void* buffer,
                 size_t size, size_t& got) {
  if (!file.ReadAt(offset, buffer, size, got)) ThrowFileError(path);
}

struct ProgressContext {
  const CSetupPackage::Progress* progress;
  uint64_t total;
};

void ReportProgress(uint64_t done, void* context) {
  auto* c = static_cast<ProgressContext*>(context);
  (*c->progress)(done, c->total);
}

CInstallException DamagedPackage(const std::string& path, const std::string& what) {
  return CInstallException(fmt::format("damaged package in {}: {}", path, what),
                           platform::ERROR_INVALID_DATA);
}

ReadBytesAt ReaderOf(platform::File& file, const std::string& path) {
  return [&file, &path](uint64_t offset, uint8_t* buffer, size_t size) {
    size_t got = 0;
    ReadOrThrow(file, path, offset, buffer, size, got);
    return got;
  };
}

ReadBytesAt ReaderOf(const uint8_t* bytes, size_t length) {
  return [bytes, length](uint64_t offset, uint8_t* buffer, size_t size) -> size_t {
    if (offset >= length) return 0;
    const size_t got = static_cast<size_t>(std::min<uint64_t>(size, length - offset));
    std::memcpy(buffer, bytes + offset, got);
    return got;
  };
}

// Files up to this size are read and written with their header in one write.
constexpr uint64_t kSmallSource = 64 * 1024;

}  // namespace

bool IsMeantFor(uint32_t osCode, int osType) {
  return osCode == static_cast<uint32_t>(OS_CODE_ANY) ||
         (osType >= 0 && osCode == static_cast<uint32_t>(osType));
}

CSetupPackage::CSetupPackage(const std::string& sourcePath, const std::string& publicKeyFolder,
                             const std::string& privateKeyFolder)
    : m_strSourcePath(sourcePath),
      m_strPublicKeyFolder(publicKeyFolder),
      m_strPrivateKeyFolder(privateKeyFolder) {
  if (m_strSourcePath.empty() && !platform::GetModuleFileName(m_strSourcePath))
    throw CInstallException("GetModuleFileName failed!", platform::GetLastError());
  if (!m_source.Open(m_strSourcePath, platform::GENERIC_READ, platform::FILE_SHARE_READ,
                     platform::Disposition::OpenExisting))
    ThrowFileError(m_strSourcePath);
  m_nSourceSize = m_source.SizeAtOpen();
  m_nPackageEnd = m_nSourceSize;
  FindCertificateTable();
  ReadTrailer();
  if (!m_source.Seek(0)) ThrowFileError(m_strSourcePath);
}

CSetupPackage::~CSetupPackage() {
  // Records added without Finish stay in the output, as if every write had gone straight out.
  if (m_output.IsOpen() && !m_pending.empty()) m_output.Write(m_pending.data(), m_pending.size());
}

void CSetupPackage::FindCertificateTable() {
  PeHeaderFields fields;
  if (!ReadPeHeaderFields(ReaderOf(m_source, m_strSourcePath), m_nSourceSize, fields) ||
      fields.tableSize == 0)
    return;
  // Never believed beyond what the file holds: a damaged entry stops the reading here.
  const std::string fault = CertificateTableFault(fields, m_nSourceSize);
  if (!fault.empty())
    throw DamagedPackage(m_strSourcePath,
                         fmt::format("the certificate table entry at offset {} of the program "
                                     "header (table offset {}, {} bytes): {}",
                                     fields.entryOffset, fields.tableOffset, fields.tableSize, fault));
  m_certificateTable.offset = fields.tableOffset;
  m_certificateTable.size = fields.tableSize;
  m_certificateTable.atEnd = uint64_t{fields.tableOffset} + fields.tableSize == m_nSourceSize;
}

void CSetupPackage::ReadTrailer() {
  m_nProgramLength = static_cast<uint32_t>(m_nSourceSize);
  m_bPackagePresent = false;
  if (!m_certificateTable.atEnd) {
    ReadTrailerEndingAt(m_nSourceSize);
    return;
  }
  // Code-signed after it was built: the package ends before the table, or before the zero bytes
  // that the signing tool put in front of the table to align it.
  const uint64_t tableStart = m_certificateTable.offset;
  uint8_t padding[kCertificateTableMaxPadding] = {};
  const size_t room = static_cast<size_t>(std::min<uint64_t>(sizeof padding, tableStart));
  size_t got = 0;
  ReadOrThrow(m_source, m_strSourcePath, tableStart - room, padding, room, got);
  for (size_t zeros = 0; zeros <= got; ++zeros) {
    if (zeros > 0 && padding[got - zeros] != 0) return;
    if (ReadTrailerEndingAt(tableStart - zeros)) return;
  }
}

bool CSetupPackage::ReadTrailerEndingAt(uint64_t size) {
  if (size < kSignatureLengthSize) return false;

  uint8_t word[4];
  size_t got = 0;
  ReadOrThrow(m_source, m_strSourcePath, size - 4, word, 4, got);
  if (got < 4) return false;
  const uint32_t signatureLength = ReadLe32(word);
  // A file too short for the trailer that S announces carries no package.
  if (static_cast<uint64_t>(signatureLength) + kTrailerHeadSize + kSignatureLengthSize > size) return false;

  // The head first: a plain program's last bytes must not make us read a long "signature".
  uint8_t head[kTrailerHeadSize];
  ReadOrThrow(m_source, m_strSourcePath,
              size - signatureLength - kTrailerHeadSize - kSignatureLengthSize, head, sizeof head, got);
  if (got < sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0) return false;

  m_nProgramLength = ReadLe32(head + kTrailerProgramLength);
  m_bScriptsAdded = head[kTrailerScriptsFlag] != 0;
  m_nSecondFlag = head[kTrailerSecondFlag];
  m_nSignatureLength = signatureLength;
  m_nPackageEnd = size;
  m_bPackagePresent = true;

  if (signatureLength > kMaxSignatureLength || m_nProgramLength > size) return true;
  std::vector<uint8_t> signature(signatureLength);
  ReadOrThrow(m_source, m_strSourcePath, size - signatureLength - kSignatureLengthSize,
              signature.data(), signature.size(), got);
  if (got < signature.size()) return true;
  // Mapped rather than read into the heap: the pages are only touched when a key is there.
  platform::MappedView program;
  if (!m_source.Map(0, m_nProgramLength, program)) ThrowFileError(m_strSourcePath);
  m_bSignatureValid = VerifyData(program.data(), program.size(), signature.data(),
                                 signatureLength, m_strPublicKeyFolder) ||
                      (m_certificateTable.atEnd && IsPublicKeyUsable(m_strPublicKeyFolder) &&
                       VerifiesAsBeforeCodeSigning(program.data(), program.size(), signature));
  return true;
}

// Code-signing rewrote two fields of the program header after the package was signed: the
// certificate table entry (empty before) and the checksum (0, or the program's own checksum,
// as linkers write it). The signature holds when it holds for the program as it was.
bool CSetupPackage::VerifiesAsBeforeCodeSigning(const uint8_t* program, size_t size,
                                                const std::vector<uint8_t>& signature) const {
  PeHeaderFields fields;
  if (!ReadPeHeaderFields(ReaderOf(program, size), size, fields)) return false;
  std::vector<uint8_t> image(program, program + size);
  std::memset(image.data() + fields.entryOffset, 0, 8);
  std::memset(image.data() + fields.checksumOffset, 0, 4);
  auto verifies = [&] {
    return VerifyData(image.data(), image.size(), signature.data(),
                      static_cast<uint32_t>(signature.size()), m_strPublicKeyFolder);
  };
  if (verifies()) return true;
  WriteLe32(image.data() + fields.checksumOffset,
            PeChecksum(image.data(), image.size(), fields.checksumOffset));
  return verifies();
}

std::vector<PackageRecord> CSetupPackage::ReadRecordList() {
  if (!m_bPackagePresent)
    throw CInstallException(fmt::format("{}: the file carries no package", m_strSourcePath),
                            platform::ERROR_INVALID_DATA);
  auto damaged = [this](const std::string& what) { return DamagedPackage(m_strSourcePath, what); };
  const uint64_t trailerStart =
      m_nPackageEnd - m_nSignatureLength - kTrailerHeadSize - kSignatureLengthSize;
  if (trailerStart < kEndRecordSize)
    throw damaged(fmt::format("no room for the end record before the trailer at offset {}", trailerStart));
  const uint64_t endOffset = trailerStart - kEndRecordSize;
  if (m_nProgramLength > endOffset)
    throw damaged(fmt::format(
        "the program length {} points past offset {}, where the end record must begin",
        m_nProgramLength, endOffset));

  // Headers and names are taken from a window mapped over the list, which slides along it:
  // the data between them is never read, and no size decides the memory used.
  constexpr size_t kHeader = kRecordHeaderSize + kTerminatorSize;
  constexpr uint64_t kWindow = 4u << 20;
  platform::MappedView window;
  uint64_t windowStart = 0;
  // The bytes at offset (at most want, never past the trailer) and how many there are.
  auto bytesAt = [&](uint64_t offset, size_t want, size_t& got) -> const uint8_t* {
    const uint64_t room = trailerStart - offset;
    want = static_cast<size_t>(std::min<uint64_t>(want, room));
    if (offset < windowStart || offset + want > windowStart + window.size()) {
      const uint64_t length = std::min<uint64_t>(std::max<uint64_t>(kWindow, want), room);
      if (!m_source.Map(offset, static_cast<size_t>(length), window)) {
        // A file shorter than its trailer says: what it holds from here on.
        uint64_t size = 0;
        if (platform::GetLastError() != platform::ERROR_HANDLE_EOF || !m_source.Size(size))
          ThrowFileError(m_strSourcePath);
        const uint64_t held = size > offset ? size - offset : 0;
        if (held == 0) {
          window = platform::MappedView();
        } else if (!m_source.Map(offset, static_cast<size_t>(std::min(held, length)), window)) {
          ThrowFileError(m_strSourcePath);
        }
      }
      windowStart = offset;
    }
    got = static_cast<size_t>(std::min<uint64_t>(want, windowStart + window.size() - offset));
    return window.data() + (offset - windowStart);
  };
  std::vector<PackageRecord> records;
  uint64_t offset = m_nProgramLength;
  for (size_t number = 1;; ++number) {
    auto bad = [&](const std::string& what) {
      return damaged(fmt::format("record {} at offset {}: {}", number, offset, what));
    };
    // Everything from here to the trailer is the record list: never read past it.
    size_t got = 0;
    const uint8_t* header = bytesAt(offset, kHeader, got);
    if (got < kHeader) throw bad("the file ends inside the record header");
    const uint32_t osCode = ReadLe32(header);
    const uint32_t dataSize = ReadLe32(header + 4);
    const uint32_t nameLength = ReadLe32(header + 8);

    if (dataSize == 0) {
      if (offset != endOffset)
        throw bad(fmt::format("a record of size 0 ends the list before offset {}, where the "
                              "end record must begin", endOffset));
      break;
    }
    if (nameLength == 0 || nameLength % 2 != 0 || nameLength > kMaxNameLength)
      throw bad(fmt::format("name length {} is not an even number from 2 to {}", nameLength,
                            kMaxNameLength));
    const uint64_t next = offset + kRecordHeaderSize + nameLength + kTerminatorSize + dataSize;
    if (next > endOffset)
      throw bad(fmt::format("the record (name length {}, data size {}) runs past offset {}, "
                            "where the end record must begin",
                            nameLength, dataSize, endOffset));
    const size_t nameEnd = kRecordHeaderSize + nameLength + kTerminatorSize;
    const uint8_t* bytes = bytesAt(offset, nameEnd, got);
    if (got < nameEnd) throw bad("the file ends inside the target path");
    const uint8_t* name = bytes + kRecordHeaderSize;
    PackageRecord record;
    record.osCode = osCode;
    record.dataSize = dataSize;
    record.offset = offset;
    record.dataOffset = offset + nameEnd;
    record.targetPath.reserve(nameLength / 2);
    for (size_t i = 0; i < nameLength; i += 2) {
      char16_t unit = static_cast<char16_t>(name[i] | name[i + 1] << 8);
      if (unit == 0) throw bad("the target path holds a NUL character");
      record.targetPath.push_back(unit);
    }
    if (name[nameLength] != 0 || name[nameLength + 1] != 0)
      throw bad("the target path is not terminated by 0x0000");
    records.push_back(std::move(record));
    offset = next;
  }
  return records;
}

void CSetupPackage::EnumerateRecords(IPackageRecordHandler* handler) {
  // The whole list is checked before anything is handed out: a damaged package writes nothing.
  const std::vector<PackageRecord> records = ReadRecordList();
  if (handler) EnumerateRecords(*handler, records);
}

void CSetupPackage::EnumerateRecords(IPackageRecordHandler& handlerRef,
                                     const std::vector<PackageRecord>& records) {
  IPackageRecordHandler* handler = &handlerRef;
  handler->OnRecordList(records);
  const int osType = GetOsType();

  // Records are mapped, small ones in runs (one mapping for many records): a handler that
  // passes a record over never makes its data be read, and no size decides the memory used.
  constexpr uint32_t kSmallRecord = 256 * 1024;
  constexpr uint64_t kRunBytes = 1024 * 1024;
  auto small = [&](const PackageRecord& r) { return IsMeantFor(r.osCode, osType) && r.dataSize <= kSmallRecord; };
  // Shared: a handler may keep a run's pages for a while (the installer's writers do).
  std::shared_ptr<platform::MappedView> run;
  uint64_t runStart = 0, runEnd = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const PackageRecord& record = records[i];
    if (!IsMeantFor(record.osCode, osType)) continue;  // skipped by offset, never read
    const uint64_t dataEnd = record.dataOffset + record.dataSize;
    if (small(record)) {
      if (record.dataOffset < runStart || dataEnd > runEnd) {
        // This record and the records meant for us right after it, as far as a run goes.
        uint64_t end = dataEnd;
        for (size_t j = i + 1; j < records.size() && small(records[j]); ++j) {
          uint64_t e = records[j].dataOffset + records[j].dataSize;
          if (e - record.dataOffset > kRunBytes) break;
          end = e;
        }
        run = std::make_shared<platform::MappedView>();
        if (!m_source.Map(record.dataOffset, static_cast<size_t>(end - record.dataOffset), *run))
          ThrowFileError(m_strSourcePath);
        runStart = record.dataOffset;
        runEnd = end;
      }
      handler->OnMappedRecord(record.targetPath.c_str(), run,
                              run->data() + (record.dataOffset - runStart), record.dataSize);
      continue;
    }
    if (record.dataSize >= kLargeRecord && handler->CopiesLargeRecords()) {
      handler->OnLargeRecord(record.targetPath.c_str(), m_source, record.dataOffset,
                             record.dataSize);
      continue;
    }
    platform::MappedView data;
    if (!m_source.Map(record.dataOffset, record.dataSize, data)) ThrowFileError(m_strSourcePath);
    handler->OnRecord(record.targetPath.c_str(), data.data(), record.dataSize);
  }
}

void CSetupPackage::AppendOutput(const void* data, size_t size) {
  // Headers and small records gather here: thousands of small files take few writes.
  constexpr size_t kPendingLimit = 256 * 1024;
  if (m_pending.size() + size > kPendingLimit) FlushOutput();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (size >= kPendingLimit) {
    if (!m_output.Write(bytes, size)) ThrowFileError(m_strOutputPath);
  } else {
    m_pending.insert(m_pending.end(), bytes, bytes + size);
  }
  m_nOutputLength += size;
}

void CSetupPackage::FlushOutput() {
  if (m_pending.empty()) return;
  if (!m_output.Write(m_pending.data(), m_pending.size())) ThrowFileError(m_strOutputPath);
  m_pending.clear();
}

void CSetupPackage::CopyWithProgress(platform::File& from, uint64_t offset, uint64_t length,
                                     const std::string& fromPath) {
  FlushOutput();  // the kernel's copy lands at the file's position
  ProgressContext context{&m_progress, length};
  bool copied = m_progress ? m_output.CopyFrom(from, offset, length, ReportProgress, &context)
                           : m_output.CopyFrom(from, offset, length);
  if (!copied) {
    DWORD error = platform::GetLastError();
    throw CInstallException(
        fmt::format("{}: {} (while copying it into {})", fromPath, GetWin32ErrorText(error), m_strOutputPath),
        error);
  }
}

void CSetupPackage::RequireOutput(const char* operation) const {
  // A caller's bug, not a failure of the run: it stops the program in every build, since
  // going on would write a package that nobody can read.
  if (m_output.IsOpen() && !m_bFinished) return;
  std::fprintf(stderr,
               "CSetupPackage::%s called out of order (CopyProgramPart comes first, Finish "
               "last)\n",
               operation);
  std::abort();
}

void CSetupPackage::CopyProgramPart(const std::string& outputPath) {
  if (!m_bPackagePresent && m_nSourceSize > kMaxFileSize)
    throw CInstallException(
        fmt::format("{}: the program file is 4 GiB or larger; a program part holds at most {} bytes",
                    m_strSourcePath, kMaxFileSize),
        platform::ERROR_FILE_TOO_LARGE);
  if (m_nProgramLength > m_nSourceSize)
    throw CInstallException(
        fmt::format("damaged package in {}: the program length {} of its trailer points past the "
                    "end of the file ({} bytes)",
                    m_strSourcePath, m_nProgramLength, m_nSourceSize),
        platform::ERROR_INVALID_DATA);
  PeHeaderFields fields;
  if (ReadPeHeaderFields(ReaderOf(m_source, m_strSourcePath), m_nProgramLength, fields) &&
      fields.tableSize != 0)
    throw CInstallException(
        fmt::format("{}: the program is code-signed (its header names an Authenticode certificate "
                    "table, {} bytes at offset {}), and a package appended to it would leave that "
                    "signature invalid: build from the program as it was before code-signing, and "
                    "code-sign the finished installer instead",
                    m_strSourcePath, fields.tableSize, fields.tableOffset),
        platform::ERROR_INVALID_DATA);
  // The source is open for reading only by others' leave; replacing it would destroy the very
  // program being copied (Windows refuses this as a sharing violation).
  if (m_source.IsSameFileAs(outputPath))
    throw CInstallException(fmt::format("{}: {}", outputPath, GetWin32ErrorText(platform::ERROR_SHARING_VIOLATION)),
                            platform::ERROR_SHARING_VIOLATION);
  m_output.Close();
  m_pending.clear();
  m_bFinished = false;
  m_strOutputPath = outputPath;
  if (!m_output.Open(outputPath, platform::GENERIC_READ | platform::GENERIC_WRITE,
                     platform::FILE_SHARE_READ, platform::Disposition::CreateAlways))
    ThrowFileError(outputPath);
  m_nOutputLength = 0;
  CopyWithProgress(m_source, 0, m_nProgramLength, m_strSourcePath);
  m_nOutputLength = m_nProgramLength;
}

bool CSetupPackage::AddFileRecord(const std::string& targetFolder, const std::string& targetName,
                                  const std::string& sourcePath, uint32_t osCode) {
  RequireOutput("AddFileRecord");
  platform::File source;
  if (!source.Open(sourcePath, platform::GENERIC_READ, platform::FILE_SHARE_READ,
                   platform::Disposition::OpenExisting))
    ThrowFileError(sourcePath);
  const uint64_t size = source.SizeAtOpen();
  // Size 0 marks the end record: such a record would hide every record after it.
  if (size == 0)
    throw CInstallException(
        fmt::format("{}: the file is empty; a package cannot hold a file of 0 bytes", sourcePath),
        platform::ERROR_INVALID_DATA);
  if (size > kMaxFileSize)
    throw CInstallException(
        fmt::format("{}: the file is 4 GiB or larger; a package holds files of at most {} bytes",
                    sourcePath, kMaxFileSize),
        platform::ERROR_FILE_TOO_LARGE);

  const std::string targetPath = targetFolder + "\\" + targetName;
  std::vector<uint8_t> pathBytes = platform::ToUtf16LeBytes(targetPath, true);
  const uint64_t nameLength = pathBytes.size() - kTerminatorSize;
  if (nameLength > kMaxNameLength)
    throw CInstallException(
        fmt::format("{}: the target path is longer than {} characters", targetPath, kMaxNameLength / 2),
        platform::ERROR_FILENAME_EXCED_RANGE);
  const uint64_t recordLength = kRecordHeaderSize + pathBytes.size() + size;
  const uint64_t closing = kEndRecordSize + kTrailerHeadSize + kSignatureLengthSize;
  if (m_nOutputLength + recordLength + closing > kMaxFileSize)
    throw CInstallException(
        fmt::format("{}: with this file the package {} would pass 4 GiB, the limit of its format",
                    sourcePath, m_strOutputPath),
        platform::ERROR_FILE_TOO_LARGE);

  std::vector<uint8_t> header(kRecordHeaderSize);
  WriteLe32(header.data(), osCode);
  WriteLe32(header.data() + 4, static_cast<uint32_t>(size));
  WriteLe32(header.data() + 8, static_cast<uint32_t>(nameLength));
  header.insert(header.end(), pathBytes.begin(), pathBytes.end());
  const size_t headerSize = header.size();
  if (size <= kSmallSource) {
    // A small file costs less read into the header's write than copied by the kernel.
    header.resize(headerSize + static_cast<size_t>(size));
    size_t got = 0;
    if (!source.ReadAt(0, header.data() + headerSize, static_cast<size_t>(size), got))
      ThrowFileError(sourcePath);
    if (got < size) {
      platform::SetLastError(platform::ERROR_HANDLE_EOF);  // it shrank while we read it
      ThrowFileError(sourcePath);
    }
    AppendOutput(header.data(), header.size());
    if (m_progress) m_progress(size, size);
    return true;
  }
  AppendOutput(header.data(), headerSize);
  CopyWithProgress(source, 0, size, sourcePath);
  m_nOutputLength += size;
  return true;
}

bool CSetupPackage::AddSetupScript(const std::string& sourcePath) {
  bool added = AddFileRecord(kScriptRecordFolder, kSetupScriptRecordName, sourcePath, kScriptOsCode);
  m_bScriptsAdded = true;
  return added;
}

bool CSetupPackage::AddRollbackScript(const std::string& sourcePath) {
  bool added = AddFileRecord(kScriptRecordFolder, kRollbackScriptRecordName, sourcePath, kScriptOsCode);
  m_bScriptsAdded = true;
  return added;
}

void CSetupPackage::Finish() {
  RequireOutput("Finish");
  uint8_t closing[kEndRecordSize + kTrailerHeadSize] = {};
  WriteLe32(closing + 8, 2);  // end record: data size 0, name length 2
  uint8_t* head = closing + kEndRecordSize;
  std::memcpy(head, kMagic, sizeof kMagic);
  WriteLe32(head + kTrailerProgramLength, m_nProgramLength);
  head[kTrailerScriptsFlag] = m_bScriptsAdded ? 1 : 0;
  head[kTrailerSecondFlag] = m_nSecondFlag;
  AppendOutput(closing, sizeof closing);
  FlushOutput();

  uint8_t signature[2048];
  uint32_t signatureLength = sizeof signature;
  {
    platform::MappedView program;
    if (!m_output.Map(0, m_nProgramLength, program)) ThrowFileError(m_strOutputPath);
    if (!SignData(program.data(), program.size(), signature, signatureLength, m_strPrivateKeyFolder))
      throw CSigningError(m_strPrivateKeyFolder, platform::GetLastError(), m_strOutputPath);
  }
  if (m_nOutputLength + signatureLength + kSignatureLengthSize > kMaxFileSize)
    throw CInstallException(
        fmt::format("{}: the signed package would pass 4 GiB, the limit of its format", m_strOutputPath),
        platform::ERROR_FILE_TOO_LARGE);
  uint8_t length[4];
  WriteLe32(length, signatureLength);
  // Every write above went straight to the file (nothing is buffered in the process), so the
  // package is complete once they return. It is not forced to the disk: like any build output it
  // can be made again, and a disk flush of a large package would cost more than the packing.
  AppendOutput(signature, signatureLength);
  AppendOutput(length, sizeof length);
  FlushOutput();
  m_bFinished = true;
}
