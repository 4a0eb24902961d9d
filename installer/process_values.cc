#include "installer/process_values.h"

#include "core/special_folder_path.h"
#include "platform/special_folders.h"

namespace {

struct ProcessValues {
  // A separate flag, because empty paths are a valid result and must not trigger another lookup at
  // each call.
  bool initialised = false;
  std::string programFiles;
  std::string installFolder;
  std::string installTempFolder;
};

ProcessValues& Values() {
  static ProcessValues values;
  return values;
}

const ProcessValues& InitialisedValues() {
  if (!Values().initialised) InitProcessValues();
  return Values();
}

bool g_bUpdateMode = false;
bool g_bRestartLeftOut = false;

// Function-local, so the string is constructed on first use, whatever the order of static
// initialisation elsewhere.
std::string& CommandLineText() {
  static std::string text;
  return text;
}

}  // namespace

const std::string& GetProductDisplayName() {
  static const std::string name = "Glaven";
  return name;
}

// A repeated call looks the folder up again and overwrites the strings that the getters have
// handed out by reference.
void InitProcessValues() {
  ProcessValues& v = Values();
  v.programFiles = GetSpecialFolderPath(platform::CSIDL_PROGRAM_FILES);
  // Emptiness is passed on; otherwise a missing program-files folder would yield "\Vorantis\Q7", a
  // path without a drive.
  v.installFolder = v.programFiles.empty() ? std::string() : v.programFiles + "\\Vorantis\\Q7";
  v.installTempFolder = v.installFolder.empty() ? std::string() : v.installFolder + "\\temp";
  v.initialised = true;
}

const std::string& GetProgramFilesFolder() { return InitialisedValues().programFiles; }
const std::string& GetInstallFolder() { return InitialisedValues().installFolder; }
const std::string& GetInstallTempFolder() { return InitialisedValues().installTempFolder; }

bool IsUpdateMode() { return g_bUpdateMode; }
void SetUpdateMode(bool update) { g_bUpdateMode = update; }

const std::string& GetCommandLineText() { return CommandLineText(); }
void SetCommandLineText(const std::string& text) { CommandLineText() = text; }
bool IsRestartLeftOut() { return g_bRestartLeftOut; }
void SetRestartLeftOut(bool leftOut) { g_bRestartLeftOut = leftOut; }

const std::string& GetMessageBoxCaption() {
  static const std::string caption = "GlavenSetup";
  return caption;
}
