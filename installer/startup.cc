#include "installer/startup.h"

#include <exception>

#include <fmt/printf.h>

#include "core/error_text.h"
#include "core/install_exception.h"
#include "core/package.h"
#include "core/path_symbols.h"
#include "core/system_helpers.h"
#include "installer/command_line.h"
#include "installer/exit_codes.h"
#include "installer/process_values.h"
#include "installer/running_product.h"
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

}  // namespace

int RunSetupStartup(const std::vector<std::string>& tokens, SetupModes& modes) {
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

  if (*packagePresent) {
    const RunningProductCheck running = QueryRunningProduct();
    SetUpdateMode(running.bUpdateMode);
    if (!running.strMessage.empty())
      return Refuse(running.strMessage, platform::BoxIcon::Warning);
  }

  if (GetOsType() != kOsTypeWinXp)
    return Refuse("Glaven product requires Windows XP Proffesional or above!");
  if (!IsUserAdmin()) return Refuse("Only member of Administrator group can run Setup!");

  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(tokens);

  if (!*packagePresent) return modes.RunBuilder();  // the command line plays no part here

  // The wizard frame refuses to start without a place to install to.
  if (GetProgramFilesFolder().empty()) {
    platform::ShowMessageBox("Setup cannot begin: program files folder not found!",
                             GetMessageBoxCaption(), platform::BoxIcon::Error);
    return kExitNoProgramFiles;
  }
  if (commandLine.m_bSilent) return modes.RunSilentInstaller(commandLine.m_strSilentArgument);
  return modes.RunInteractiveInstaller();
}
