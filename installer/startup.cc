#include "installer/startup.h"

#include <cstdio>
#include <exception>

#include <fmt/printf.h>

#include "core/error_text.h"
#include "core/install_exception.h"
#include "core/package.h"
#include "core/path_symbols.h"
#include "core/program_image.h"
#include "core/user_admin.h"
#include "installer/command_line.h"
#include "installer/exit_codes.h"
#include "installer/pending_restart.h"
#include "installer/process_values.h"
#include "installer/run_log_header.h"
#include "installer/running_product.h"
#include "installer/standard_error.h"
#include "installer/silent_installation.h"
#include "installer/usage.h"
#include "platform/file_handle.h"
#include "platform/machine.h"
#include "platform/message_box.h"
#include "platform/objects.h"
#include "platform/paths.h"

namespace {

constexpr int kOsTypeWinXp = 1;

// Its name stays in use for as long as this process lives.
platform::NamedObject g_singleInstanceMutex;

int Refuse(const std::string& text, platform::BoxIcon icon = platform::BoxIcon::Error) {
  platform::ShowMessageBox(text, GetMessageBoxCaption(), icon);
  return kExitRefused;
}

std::string LastErrorText() { return GetWin32ErrorText(platform::GetLastError()); }

// Whether the program's own file carries a package. A file that cannot be read gives a message
// and no answer.
std::optional<bool> OwnFileCarriesPackage(std::string& error) {
  try {
    CSetupPackage package("", "", "");
    return package.m_bPackagePresent;
  } catch (const CInstallException& e) {
    error = e.GetText();
  } catch (const std::exception& e) {
    error = e.what();
  }
  return std::nullopt;
}

// Whether the program's own file goes on after the program itself although it carries no
// package: the end of a download that was cut off. A file whose headers say nothing (or that
// cannot be read here) is taken as it is.
bool OwnFileGoesOnAfterItsProgram() {
  std::string ownPath;
  platform::File file;
  if (!platform::GetModuleFileName(ownPath) ||
      !file.Open(ownPath, platform::GENERIC_READ, platform::FILE_SHARE_READ,
                 platform::Disposition::OpenExisting))
    return false;
  const uint64_t size = file.SizeAtOpen();
  const auto read = [&](uint64_t offset, uint8_t* buffer, size_t length) -> size_t {
    size_t got = 0;
    return file.ReadAt(offset, buffer, length, got) ? got : 0;
  };
  const std::optional<uint64_t> end = ProgramImageEnd(read, size);
  return end && *end < size;
}

// The command line as given, the program's own file first.
std::string CommandLineText(const std::vector<std::string>& tokens) {
  std::vector<std::string> all;
  std::string ownPath;
  all.push_back(platform::GetModuleFileName(ownPath) ? ownPath : std::string("GlavenSetup"));
  all.insert(all.end(), tokens.begin(), tokens.end());
  return JoinCommandLine(all);
}

void TellUnknownOptions(const CSetupCommandLineInfo& commandLine) {
  for (const std::string& option : commandLine.m_unknownOptions)
    TellOnStandardError("unknown option \"" + option + "\" ignored");
}

}  // namespace

int RunSetupStartup(const std::vector<std::string>& tokens, SetupModes& modes) {
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(tokens);
  // Only the text: no machine image, no lock, no window, whatever else the line says.
  if (commandLine.m_bUsage) {
    const std::string usage = GetUsageText();
    // In one write: a C runtime leaves a stream to a character device (a console, NUL)
    // unbuffered and may write it a byte at a time, a system call each.
    std::setvbuf(stdout, nullptr, _IOFBF, usage.size() + 1);
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    std::fflush(stdout);
    return kExitSuccess;
  }

  std::string error;
  if (!platform::EnsureMachine(error))
    return Refuse(fmt::sprintf("Setup cannot use the machine image: %s", error));
  InitProcessValues();

  bool alreadyExisted = false;
  if (!platform::CreateMutex(kSingleInstanceMutexName, g_singleInstanceMutex, alreadyExisted)) {
    // Without the lock two setups could work on the same computer at once.
    return Refuse(fmt::sprintf("Setup cannot create its single-instance lock \"%s\": %s",
                               kSingleInstanceMutexName, LastErrorText()));
  }
  if (alreadyExisted) return Refuse("An already existing instance of the setup is running!");

  const std::optional<bool> packagePresent = OwnFileCarriesPackage(error);
  if (!packagePresent) {
    std::string ownPath;
    if (!platform::GetModuleFileName(ownPath)) ownPath = "GlavenSetup";
    return Refuse(fmt::sprintf("Setup cannot read its own file \"%s\": %s", ownPath, error));
  }

  // Started from a download that ends half-way: no builder for whoever wanted to install.
  if (!*packagePresent && OwnFileGoesOnAfterItsProgram())
    return Refuse(
        "The installer file is incomplete or damaged (it may not have been downloaded "
        "completely). Download it again.");

  if (*packagePresent) {
    const RunningProductCheck running = QueryRunningProduct();
    SetUpdateMode(running.bUpdateMode);
    if (!running.strMessage.empty())
      return Refuse(running.strMessage, platform::BoxIcon::Warning);
  }

  if (GetOsType() != kOsTypeWinXp)
    return Refuse("Glaven product requires Windows XP Proffesional or above!");
  if (!IsUserAdmin()) return Refuse("Only member of Administrator group can run Setup!");

  // The command line, parsed above, is read from here on.
  if (!*packagePresent) return modes.RunBuilder();  // the command line plays no part here
  TellUnknownOptions(commandLine);

  // The wizard frame refuses to start without a place to install to.
  if (GetProgramFilesFolder().empty()) {
    platform::ShowMessageBox("Setup cannot begin: program files folder not found!",
                             GetMessageBoxCaption(), platform::BoxIcon::Error);
    return kExitNoProgramFiles;
  }
  SetCommandLineText(CommandLineText(tokens));
  SetRestartLeftOut(commandLine.m_bNoRestart);

  // While the restart of an earlier installation is due, its old files wait under their "_old"
  // names, and an update would leave out every record whose "_old" name is taken: refuse
  // before anything is written.
  if (IsRestartDueInside(GetInstallFolder())) {
    const std::string text =
        "A restart of the computer is still due from an earlier installation of " +
        GetProductDisplayName() + ". Restart the computer, then run setup again.";
    if (commandLine.m_bSilent) LogRefusedSilentRun(text);
    platform::ShowMessageBox(text, GetMessageBoxCaption(), platform::BoxIcon::Error);
    return kExitRestartDue;
  }
  if (commandLine.m_bSilent) return modes.RunSilentInstaller(commandLine.m_strSilentArgument);
  return modes.RunInteractiveInstaller();
}
