// Shell links as .lnk files of Windows' own format: a header, a LinkInfo with the target's local
// path on a fixed volume, and the description as the name string.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/file_rules.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace platform {

namespace {

// The size of the header is also the value of its first field, and the reader uses it to recognise
// a link.
constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// These bits say which parts follow the header. An ID list is skipped when reading and is not
// written here.
constexpr uint32_t kHasLinkTargetIdList = 0x01;
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kIsUnicode = 0x80;

constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kShowNormal = 1;

constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;

// Code 0 would turn into a success value, so a failure that left no error code is given a general
// one.
HRESULT Win32Failure(DWORD code) {
  return HResultFromWin32(code == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : code);
}
HRESULT LastErrorFailure() { return Win32Failure(GetLastError()); }

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
// Overwrites four bytes that must already exist; it fills in offsets and sizes that become known
// late.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The readers do not check bounds, so the caller makes sure that two or four bytes are there.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The upper half is widened before the shift, so that its top bit does not move into the sign of
// an int.
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }

bool IsAscii(const std::string& text) {
  // Read as unsigned, because plain char may be signed and would then never reach 0x80.
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// The backslash is required: C:\a passes, while C:a and C:/a do not.
bool IsWindowsDrivePath(const std::string& path) {
  const char d = path.empty() ? 0 : path[0];
  return path.size() >= 3 && ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) && path[1] == ':' &&
         path[2] == '\\';
}

// FILETIME: 100-nanosecond steps since 1601-01-01.
uint64_t FileTime(const struct timespec& t) {
  // Seconds from 1601 to 1970. Unix time 0 therefore becomes 116444736000000000.
  constexpr int64_t kEpochDifference = 11644473600LL;
  // An earlier time has no FILETIME, and the negative sum would wrap to a huge number in the
  // unsigned conversion.
  if (t.tv_sec < -kEpochDifference) return 0;
  return static_cast<uint64_t>(t.tv_sec + kEpochDifference) * 10000000u +
         static_cast<uint64_t>(t.tv_nsec) / 100u;
}

// The LinkInfo: VolumeID of a fixed drive without label, and the local path. A path outside
// the 7-bit range is also stored in UTF-16, as the ANSI form cannot hold it.
std::vector<uint8_t> MakeLinkInfo(const std::string& localPath) {
  const bool unicode = !IsAscii(localPath);
  // Seven 32-bit fields make 0x1C bytes; the two offsets of the UTF-16 strings bring it to 0x24.
  const uint32_t headerSize = unicode ? 0x24 : 0x1C;
  std::vector<uint8_t> volume;
  // Four 32-bit fields and one byte for the empty label make 17 bytes, so the label starts at 16.
  Put32(volume, 0x11);  // VolumeIDSize
  Put32(volume, kDriveFixed);
  Put32(volume, 0);     // DriveSerialNumber
  Put32(volume, 0x10);  // VolumeLabelOffset
  volume.push_back(0);  // empty label

  std::string ansiPath = Utf8ToLatin1(localPath);
  std::vector<uint8_t> info(headerSize, 0);
  // All offsets count from the start of the LinkInfo, not of the file. For C:\a.txt the volume is
  // at 28, the path at 45, the suffix at 54, and the whole is 55 bytes long.
  const uint32_t volumeOffset = headerSize;
  info.insert(info.end(), volume.begin(), volume.end());
  const uint32_t pathOffset = static_cast<uint32_t>(info.size());
  info.insert(info.end(), ansiPath.begin(), ansiPath.end());
  info.push_back(0);
  const uint32_t suffixOffset = static_cast<uint32_t>(info.size());
  // The full path is the base path followed by this suffix, so the suffix has to be there even
  // when it adds nothing.
  info.push_back(0);  // empty CommonPathSuffix
  uint32_t pathOffsetUnicode = 0, suffixOffsetUnicode = 0;
  if (unicode) {
    pathOffsetUnicode = static_cast<uint32_t>(info.size());
    std::vector<uint8_t> wide = ToUtf16LeBytes(localPath, true);
    info.insert(info.end(), wide.begin(), wide.end());
    suffixOffsetUnicode = static_cast<uint32_t>(info.size());
    Put16(info, 0);
  }
  // The header was filled with zeros at first and gets its values only now, when the total size
  // and the offsets are known.
  Set32(info, 0, static_cast<uint32_t>(info.size()));
  Set32(info, 4, headerSize);
  Set32(info, 8, kVolumeIdAndLocalBasePath);
  Set32(info, 12, volumeOffset);
  Set32(info, 16, pathOffset);
  Set32(info, 20, 0);  // no network link
  Set32(info, 24, suffixOffset);
  if (unicode) {
    Set32(info, 28, pathOffsetUnicode);
    Set32(info, 32, suffixOffsetUnicode);
  }
  return info;
}

// Written in place, as the shell's own link object saves it (CreateShortcut writes aside and
// moves the file over the old one); a failed save leaves no broken link behind.
bool WriteLinkFile(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  if (posix::IsReadOnlyFile(hostPath)) return posix::Fail(ERROR_ACCESS_DENIED);
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // When creating, a missing name can only be a missing folder.
  if (fd < 0) return errno == ENOENT ? posix::Fail(ERROR_PATH_NOT_FOUND) : posix::FailFromErrno();
  bool ok = posix::WriteAll(fd, bytes.data(), bytes.size()) || posix::FailFromErrno();
  if (ok && fsync(fd) != 0) ok = posix::FailFromErrno();
  DWORD error = GetLastError();
  if (close(fd) != 0 && ok) {
    ok = posix::FailFromErrno();
    error = GetLastError();
  }
  if (!ok) {
    unlink(hostPath.c_str());
    SetLastError(error);
  }
  return ok;
}

// Reads a StringData entry: a count of characters, then the characters.
bool ReadStringData(const std::vector<uint8_t>& b, size_t& at, bool unicode, std::string& text) {
  // The position must not be past the end of the buffer, since the unsigned difference would wrap.
  if (b.size() - at < 2) return false;
  const size_t count = Get16(b.data() + at);
  at += 2;
  // The count is in characters, so three UTF-16 units take 6 bytes.
  const size_t bytes = unicode ? count * 2 : count;
  if (b.size() - at < bytes) return false;
  if (unicode) {
    std::u16string wide;
    for (size_t i = 0; i < count; ++i) wide += static_cast<char16_t>(Get16(b.data() + at + 2 * i));
    text = Utf16ToUtf8(wide);
  } else {
    text = Latin1ToUtf8(std::string(reinterpret_cast<const char*>(b.data() + at), bytes));
  }
  at += bytes;
  return true;
}

// A NUL-terminated 8-bit string inside [begin, end) of b.
bool ReadAnsiString(const std::vector<uint8_t>& b, size_t begin, size_t end, std::string& text) {
  if (begin >= end) return false;
  const uint8_t* p = b.data() + begin;
  // The search stops at the end of the structure, so a missing terminator is an error and later
  // parts of the file are not read as text.
  const void* nul = std::memchr(p, 0, end - begin);
  if (nul == nullptr) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
  text = Latin1ToUtf8(std::string(reinterpret_cast<const char*>(p), length));
  return true;
}

bool ReadUnicodeString(const std::vector<uint8_t>& b, size_t begin, size_t end, std::string& text) {
  std::u16string wide;
  // Both bytes of a unit must lie before the end; a single byte left over is ignored.
  for (size_t at = begin; at + 1 < end; at += 2) {
    char16_t c = static_cast<char16_t>(Get16(b.data() + at));
    if (c == 0) {
      text = Utf16ToUtf8(wide);
      return true;
    }
    wide += c;
  }
  return false;
}

bool ParseLinkInfo(const std::vector<uint8_t>& b, size_t at, size_t size, std::string& path) {
  // The fields read up to the suffix offset end at byte 28, which is 0x1C. The caller has already
  // checked that the whole size lies inside the buffer.
  if (size < 0x1C) return false;
  const size_t end = at + size;
  const uint32_t headerSize = Get32(b.data() + at + 4);
  const uint32_t flags = Get32(b.data() + at + 8);
  if (!(flags & kVolumeIdAndLocalBasePath)) return false;  // network targets are not ours
  const uint32_t pathOffset = Get32(b.data() + at + 16);
  const uint32_t suffixOffset = Get32(b.data() + at + 24);
  std::string suffix;
  // The two UTF-16 offsets exist only in the longer header. The size is checked as well, because
  // the header size is just a number from the file.
  if (headerSize >= 0x24 && size >= 0x24) {
    const uint32_t pathOffsetUnicode = Get32(b.data() + at + 28);
    const uint32_t suffixOffsetUnicode = Get32(b.data() + at + 32);
    if (pathOffsetUnicode != 0) {
      // A UTF-16 path takes precedence over the 8-bit one. If it is broken the link is refused,
      // without trying the other form.
      if (pathOffsetUnicode >= size || !ReadUnicodeString(b, at + pathOffsetUnicode, end, path))
        return false;
      // A suffix that cannot be read stays empty and does not make the link invalid.
      if (suffixOffsetUnicode != 0 && suffixOffsetUnicode < size)
        ReadUnicodeString(b, at + suffixOffsetUnicode, end, suffix);
      path += suffix;
      return true;
    }
  }
  if (pathOffset >= size || !ReadAnsiString(b, at + pathOffset, end, path)) return false;
  if (suffixOffset != 0 && suffixOffset < size) ReadAnsiString(b, at + suffixOffset, end, suffix);
  path += suffix;
  return true;
}

}  // namespace

HRESULT SaveShellLink(const std::string& targetPath, const std::string& description,
                      const std::string& linkPath) {
  if (targetPath.empty() || linkPath.empty()) return E_INVALIDARG;
  // The link names the target the way Windows would: by its path on a drive.
  std::string targetHost;
  if (!TranslatePath(targetPath, targetHost)) return LastErrorFailure();
  const std::string localPath =
      IsWindowsDrivePath(targetPath) ? targetPath : HostToWindowsPath(targetHost);
  std::string linkHost;
  if (!TranslatePath(linkPath, linkHost)) return LastErrorFailure();

  uint32_t attributes = kAttributeArchive;
  uint64_t creation = 0, access = 0, write = 0, size = 0;
  struct stat st;
  if (stat(targetHost.c_str(), &st) == 0) {
    attributes = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeArchive;
    creation = FileTime(st.st_ctim);
    access = FileTime(st.st_atim);
    write = FileTime(st.st_mtim);
    size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  }

  const std::u16string wideDescription = Utf8ToUtf16(description);
  if (wideDescription.size() > 0xFFFF) return E_INVALIDARG;
  uint32_t flags = kHasLinkInfo | kIsUnicode;
  if (!wideDescription.empty()) flags |= kHasName;

  std::vector<uint8_t> out;
  Put32(out, kHeaderSize);
  out.insert(out.end(), kLinkClsid, kLinkClsid + sizeof kLinkClsid);
  Put32(out, flags);
  Put32(out, attributes);
  Put64(out, creation);
  Put64(out, access);
  Put64(out, write);
  Put32(out, static_cast<uint32_t>(size));
  Put32(out, 0);  // IconIndex
  Put32(out, kShowNormal);
  Put16(out, 0);  // HotKey
  Put16(out, 0);
  Put32(out, 0);
  Put32(out, 0);

  std::vector<uint8_t> info = MakeLinkInfo(localPath);
  out.insert(out.end(), info.begin(), info.end());
  if (flags & kHasName) {
    Put16(out, static_cast<uint32_t>(wideDescription.size()));
    for (char16_t c : wideDescription) Put16(out, c);
  }
  Put32(out, 0);  // TerminalBlock

  if (!WriteLinkFile(linkHost, out)) return LastErrorFailure();
  return S_OK;
}

// The parts are taken one after another from a moving position, each checked against what is left.
// The outputs are set only at the end, so a failed read leaves them unchanged.
HRESULT ReadShellLink(const std::string& linkPath, std::string& targetPath,
                      std::string& description) {
  std::string linkHost;
  if (!TranslatePath(linkPath, linkHost)) return LastErrorFailure();
  int fd = open(linkHost.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    posix::FailFromErrno();
    return LastErrorFailure();
  }
  std::vector<uint8_t> b;
  if (!posix::ReadToEnd(fd, b, 16u << 20)) {  // no link is this large
    // Comes before the close, which could change errno.
    posix::FailFromErrno();
    close(fd);
    return LastErrorFailure();
  }
  close(fd);

  const HRESULT bad = HResultFromWin32(ERROR_INVALID_DATA);
  // The length is tested first, so that the comparisons after it do not read past a short file.
  if (b.size() < kHeaderSize || Get32(b.data()) != kHeaderSize ||
      std::memcmp(b.data() + 4, kLinkClsid, sizeof kLinkClsid) != 0)
    return bad;
  const uint32_t flags = Get32(b.data() + 20);
  size_t at = kHeaderSize;
  if (flags & kHasLinkTargetIdList) {
    if (b.size() - at < 2) return bad;
    // The stored length does not include its own two bytes: a list of 20 bytes moves the position
    // by 22.
    at += 2 + Get16(b.data() + at);
    if (at > b.size()) return bad;
  }
  std::string path;
  if (flags & kHasLinkInfo) {
    if (b.size() - at < 4) return bad;
    const size_t size = Get32(b.data() + at);
    // The size is checked against the remaining bytes before parsing, as ParseLinkInfo relies on
    // it. A size below 0x1C, zero included, is refused there.
    if (size > b.size() - at || !ParseLinkInfo(b, at, size, path)) return bad;
    at += size;
  }
  std::string name;
  // The flag concerns only the strings after the LinkInfo, which has its own way of marking UTF-16
  // paths.
  const bool unicode = (flags & kIsUnicode) != 0;
  if ((flags & kHasName) && !ReadStringData(b, at, unicode, name)) return bad;
  // A link without LinkInfo is still read successfully, with an empty target path.
  targetPath = path;
  description = name;
  return S_OK;
}

}  // namespace platform
