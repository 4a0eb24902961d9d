/*
 * Generates an RSA key pair and stores it as two files in a folder. The folder and any existing
 * key files are dealt with before the key is generated, so a refusal costs no key generation. The
 * private file is written first and is deleted again if the public one fails. Without --force
 * existing files are refused twice, by the early check and by the way the files are opened, so a
 * file that appears in between is not overwritten.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error_text.h"
#include "core/signature.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "tools/pack/commands.h"

namespace {

const char kKeygenUsage[] =
    "usage: glaven-pack keygen DIR [--bits N] [--force]\n"
    "\n"
    "Writes a new RSA key pair (public exponent 65537, N bits, default 2048; N a multiple of 8\n"
    "from 512 to 16384) as the key blobs DIR/private_key (readable by its owner only) and\n"
    "DIR/public_key. DIR is created when it is missing. Existing key files are kept unless\n"
    "--force is given. Exit 0; 1 when the files cannot be written; 2 for bad usage.\n";

std::string SystemText() { return GetWin32ErrorText(platform::GetLastError()); }

// The text tests come first so that stoul cannot throw: only digits, and at most five of them,
// reach it. 1000 passes as 125 times 8, while 1020 is in range but no multiple of 8 and fails.
// bits may already be changed when the result is false.
bool ParseBits(const std::string& text, unsigned& bits) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  bits = static_cast<unsigned>(std::stoul(text));
  return bits >= 512 && bits <= 16384 && bits % 8 == 0;
}

bool WriteKeyFile(const std::string& path, const std::vector<uint8_t>& blob, bool force,
                  platform::DWORD flags) {
  platform::File file;
  // Flush belongs to the condition so that an error which shows up only then counts as a failed
  // write. CreateNew fails if the file exists, and CreateAlways replaces it.
  if (!file.Open(path, platform::GENERIC_WRITE, 0,
                 force ? platform::Disposition::CreateAlways : platform::Disposition::CreateNew, flags) ||
      !file.Write(blob.data(), blob.size()) || !file.Flush()) {
    fmt::print(stderr, "glaven-pack keygen: {}: {}\n", path, SystemText());
    return false;
  }
  return true;
}

}  // namespace

int RunKeygen(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kKeygenUsage, stdout);
    return kExitOk;
  }
  std::string folder;
  bool haveFolder = false, force = false;
  unsigned bits = 2048;
  // The last of several --bits wins. A --bits without a value matches no branch before the last
  // and prints the usage text.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--bits" && i + 1 < args.size()) {
      // The index moves on inside the call, so args[i] in the message below is the refused value
      // and not the option.
      if (!ParseBits(args[++i], bits)) {
        fmt::print(stderr, "glaven-pack keygen: --bits takes a multiple of 8 from 512 to 16384, not '{}'\n",
                   args[i]);
        return kExitUsage;
      }
    } else if (args[i] == "--force") {
      force = true;
    } else if (!haveFolder && !args[i].empty() && args[i][0] != '-') {
      folder = args[i];
      haveFolder = true;
    } else {
      std::fputs(kKeygenUsage, stderr);
      return kExitUsage;
    }
  }
  if (!haveFolder) {
    std::fputs(kKeygenUsage, stderr);
    return kExitUsage;
  }

  const std::string privatePath = KeyFilePath(folder, kPrivateKeyFileName);
  const std::string publicPath = KeyFilePath(folder, kPublicKeyFileName);
  // A missing folder is created, while a path that exists as something other than a folder is
  // refused.
  platform::DWORD attributes = platform::GetFileAttributes(folder);
  if (attributes == platform::INVALID_FILE_ATTRIBUTES) {
    if (!platform::CreateDirectory(folder)) {
      fmt::print(stderr, "glaven-pack keygen: {}: {}\n", folder, SystemText());
      return kExitFailed;
    }
  } else if (!(attributes & platform::FILE_ATTRIBUTE_DIRECTORY)) {
    fmt::print(stderr, "glaven-pack keygen: {} is not a folder\n", folder);
    return kExitFailed;
  }
  if (!force) {
    // Either file alone is enough to stop, so a new private key never joins an old public one
    // without --force.
    for (const std::string& path : {privatePath, publicPath}) {
      if (platform::GetFileAttributes(path) != platform::INVALID_FILE_ATTRIBUTES) {
        fmt::print(stderr, "glaven-pack keygen: {} exists; --force replaces the key pair\n", path);
        return kExitFailed;
      }
    }
  }

  std::vector<uint8_t> privateBlob, publicBlob;
  if (!GenerateKeyBlobs(bits, privateBlob, publicBlob)) {
    fmt::print(stderr, "glaven-pack keygen: cannot generate a {}-bit RSA key\n", bits);
    return kExitFailed;
  }
  bool privateWritten = WriteKeyFile(privatePath, privateBlob, force, platform::FILE_FLAG_OWNER_ONLY);
  // Runs before the result is looked at, so the key bytes are overwritten after a failed write as
  // well.
  std::fill(privateBlob.begin(), privateBlob.end(), 0);
  if (!privateWritten) return kExitFailed;
  // The public key gets no owner-only flag, since others need it to verify.
  if (!WriteKeyFile(publicPath, publicBlob, force, 0)) {
    // Half a key pair is worse than none: it would sign what nothing can verify.
    platform::DeleteFile(privatePath);
    return kExitFailed;
  }
  fmt::print("wrote {} ({}-bit RSA private key, readable by its owner only)\nwrote {}\n",
             privatePath, bits, publicPath);
  return kExitOk;
}
