// The package reader on any file: open it, check and enumerate its records, expand each target
// path. A damaged package may only be refused with CInstallException; what the reader accepts
// must be a record list that tiles the space between the program part and the end record, and a
// certificate table that it looks past must lie inside the file, at its end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/install_exception.h"
#include "core/package.h"
#include "core/package_layout.h"
#include "core/path_symbols.h"
#include "fuzz/fuzz_machine.h"
#include "platform/text.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "package reader: %s\n", what);
  std::abort();
}

class ExpandingHandler : public IPackageRecordHandler {
 public:
  std::vector<PackageRecord> list;
  size_t delivered = 0;

  void OnRecordList(const std::vector<PackageRecord>& records) override { list = records; }

  bool OnRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size) override {
    Require(size > 0 && data != nullptr, "a record handed out without data");
    // Every byte handed out must be readable (the sanitizer sees a read past the mapping).
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < size; i += 4096) sum = sum + data[i];
    sum = sum + data[size - 1];
    std::string expanded;
    ExpandPackagePath(platform::Utf16ToUtf8(targetPath), expanded);
    ++delivered;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace package_layout;
  const std::string& path = fuzz_support::WriteInput(data, size);
  try {
    CSetupPackage package(path, std::string(), std::string());
    const CertificateTable& table = package.GetCertificateTable();
    Require(uint64_t{table.offset} + table.size <= size, "a certificate table past the end of the file");
    Require(table.size == 0 || table.offset % 8 == 0, "a certificate table not on 8 bytes");
    Require(table.atEnd == (table.size != 0 && uint64_t{table.offset} + table.size == size),
            "a certificate table taken for the end of the file that is not there");
    if (!package.m_bPackagePresent) {
      Require(package.m_nProgramLength == static_cast<uint32_t>(size),
              "no package, yet the program length is not the file's length");
      return 0;
    }
    const uint64_t packageEnd = package.GetPackageEnd();
    if (table.atEnd)
      Require(packageEnd <= table.offset && table.offset - packageEnd <= 7,
              "the package does not end right before the certificate table");
    else
      Require(packageEnd == size, "the package does not end at the end of the file");
    ExpandingHandler handler;
    package.EnumerateRecords(&handler);

    const uint64_t endRecord = packageEnd - package.GetSignatureLength() - kSignatureLengthSize -
                               kTrailerHeadSize - kEndRecordSize;
    uint64_t offset = package.m_nProgramLength;
    size_t meant = 0;
    const int osType = GetOsType();
    for (const PackageRecord& r : handler.list) {
      Require(r.offset == offset, "records are not back to back");
      Require(r.dataSize > 0, "a record of size 0 inside the list");
      Require(!r.targetPath.empty() && r.targetPath.size() <= kMaxNameLength / 2,
              "a target path of a length the format does not allow");
      for (char16_t c : r.targetPath) Require(c != 0, "a NUL inside a target path");
      Require(r.dataOffset == r.offset + kRecordHeaderSize + 2 * r.targetPath.size() + kTerminatorSize,
              "the data does not follow the target path and its terminator");
      offset = r.dataOffset + r.dataSize;
      Require(offset <= endRecord, "a record runs into the end record");
      if (r.osCode == static_cast<uint32_t>(OS_CODE_ANY) || r.osCode == static_cast<uint32_t>(osType))
        ++meant;
    }
    Require(offset == endRecord, "the list does not end where the end record begins");
    Require(handler.delivered == meant, "the records handed out are not the ones meant for this system");
  } catch (const CInstallException&) {
    // Refused: the expected end of a damaged file.
  }
  return 0;
}
