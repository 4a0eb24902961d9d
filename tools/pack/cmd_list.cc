/*
 * Shows what a package holds without saying whether its signature is valid. RunList checks the
 * arguments, opens the package, prints the trailer fields and the certificate-table row, then one
 * tab-separated line per record. The trailer is flushed before the record list is read, so a list
 * that turns out to be damaged still leaves the trailer on standard output. A CInstallException
 * from any of these steps becomes one message on standard error and exit code 2.
 */
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "core/install_exception.h"
#include "core/package.h"
#include "platform/text.h"
#include "tools/pack/commands.h"

namespace {

const char kListUsage[] =
    "usage: glaven-pack list FILE\n"
    "\n"
    "Prints the trailer of the package that FILE carries:\n"
    "  program length: N\n"
    "  scripts flag: 0|1\n"
    "  second flag: N\n"
    "  signature length: S\n"
    "  code signature: Authenticode certificate table, N bytes at offset O   (or: none)\n"
    "then one line per record: OS-CODE<TAB>SIZE<TAB>TARGET-PATH (0 Windows 2000, 1 Windows XP,\n"
    "3 every system). A Windows program code-signed after it was built has its certificate table\n"
    "after the package; the package is found before it. Exit 0; 2 when FILE cannot be read,\n"
    "carries no package or is damaged.\n";

}  // namespace

int RunList(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kListUsage, stdout);
    return kExitOk;
  }
  // A leading '-' is refused so that a mistyped option is not taken for a file name.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    std::fputs(kListUsage, stderr);
    return kExitUsage;
  }
  try {
    CSetupPackage package(args[0], "", "");
    if (!package.m_bPackagePresent) {
      fmt::print(stderr, "glaven-pack list: {} carries no package\n", args[0]);
      return kExitUsage;
    }
    fmt::print("program length: {}\nscripts flag: {}\nsecond flag: {}\nsignature length: {}\n",
               package.m_nProgramLength, package.m_bScriptsAdded ? 1 : 0,
               static_cast<unsigned>(package.GetSecondFlag()), package.GetSignatureLength());
    fmt::print("{}\n", CodeSignatureRow(package.GetCertificateTable()));
    std::fflush(stdout);
    // The call runs once, before the first row, so a list that makes it throw leaves no partial
    // rows behind.
    for (const PackageRecord& record : package.ReadRecordList())
      fmt::print("{}\t{}\t{}\n", record.osCode, record.dataSize,
                 platform::Utf16ToUtf8(record.targetPath));
    return kExitOk;
  } catch (const CInstallException& e) {
    // Whatever was printed goes out ahead of the message, which keeps the order when both streams
    // end in one file.
    std::fflush(stdout);
    fmt::print(stderr, "glaven-pack list: {}\n", e.GetText());
    return kExitUsage;
  }
}
