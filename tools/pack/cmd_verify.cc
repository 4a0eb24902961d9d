/*
 * Answers whether the package's own signature holds, in words and as an exit code: 0 for yes, 1
 * for no, 2 when the question cannot be answered. RunVerify reads the arguments, then checks in
 * turn that a package is present, that its record list can be read and that the public key is
 * usable. Only after these does it report m_bSignatureValid, so a damaged file or a missing key
 * ends in 2 and is not mistaken for a bad signature.
 */
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "core/install_exception.h"
#include "core/package.h"
#include "core/signature.h"
#include "tools/pack/commands.h"

namespace {

const char kVerifyUsage[] =
    "usage: glaven-pack verify FILE [--public-key DIR]\n"
    "\n"
    "Checks the signature over the program part of FILE with DIR/public_key (default: the\n"
    "current folder). Prints \"signature: valid\" and exits 0 when it holds, prints\n"
    "\"signature: not valid\" and exits 1 when it does not; exits 2 when FILE cannot be read,\n"
    "carries no package or is damaged, or the public key cannot be used.\n"
    "\n"
    "Before that line it prints the \"code signature:\" row of glaven-pack list. An Authenticode\n"
    "signature is not checked here (a code-signing tool checks it); in a file code-signed after\n"
    "it was built, the package's signature is checked over the program part as it was built,\n"
    "before signing rewrote the header's checksum and certificate table entry.\n";

}  // namespace

int RunVerify(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kVerifyUsage, stdout);
    return kExitOk;
  }
  // keyFolder stays empty without --public-key, which stands for the current folder.
  std::string file, keyFolder;
  bool haveFile = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // As the last word, --public-key has no value and falls through to the usage error, because it
    // starts with '-'. A second file name ends there too, since haveFile is already set.
    if (args[i] == "--public-key" && i + 1 < args.size()) {
      keyFolder = args[++i];
    } else if (!haveFile && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
      haveFile = true;
    } else {
      std::fputs(kVerifyUsage, stderr);
      return kExitUsage;
    }
  }
  if (!haveFile) {
    std::fputs(kVerifyUsage, stderr);
    return kExitUsage;
  }
  try {
    CSetupPackage package(file, keyFolder, "");
    if (!package.m_bPackagePresent) {
      fmt::print(stderr, "glaven-pack verify: {} carries no package\n", file);
      return kExitUsage;
    }
    package.ReadRecordList();  // a damaged record list is reported even though it is not signed
    // m_bSignatureValid is a plain yes or no and cannot tell an unusable key from a wrong
    // signature, so the key is asked about separately.
    if (!IsPublicKeyUsable(keyFolder)) {
      fmt::print(stderr, "glaven-pack verify: {} is missing or holds no public key blob\n",
                 KeyFilePath(keyFolder, kPublicKeyFileName));
      return kExitUsage;
    }
    const CertificateTable& table = package.GetCertificateTable();
    fmt::print("{}{}\n", CodeSignatureRow(table),
               table.size == 0 ? "" : " (not checked: verify checks the package's own signature only)");
    if (package.m_bSignatureValid) {
      fmt::print("signature: valid\n");
      return kExitOk;
    }
    fmt::print("signature: not valid\n");
    return kExitFailed;
  } catch (const CInstallException& e) {
    fmt::print(stderr, "glaven-pack verify: {}\n", e.GetText());
    return kExitUsage;
  }
}
