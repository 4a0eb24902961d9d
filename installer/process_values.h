#pragma once
// Values fixed for the whole process at start-up and read by the installation.
#include <string>

// "Glaven": the "%s" of the setup's messages and the name looked for in the running
// product's answer.
const std::string& GetProductDisplayName();

// Reads the program-files folder of the machine image in use and derives the install folder
// from it. Called by the start-up once the image is selected; the getters below call it on
// first use when nobody did.
void InitProcessValues();

// The program-files folder (CSIDL_PROGRAM_FILES); empty when the computer has none.
const std::string& GetProgramFilesFolder();
// The program-files folder + "\Vorantis\Q7"; empty when there is no program-files folder.
const std::string& GetInstallFolder();
// The install folder + "\temp", where the setup script lands; empty without an install folder.
const std::string& GetInstallTempFolder();

// Update mode: decided once at start-up by the running-product check, read by the installation.
bool IsUpdateMode();
void SetUpdateMode(bool update);

// What the command line asked of the run beyond its mode, fixed at start-up and read by the
// silent run: the command line as given (the program's own file first, in Windows' quoting),
// for the first row of the run's log; and -norestart, which leaves the restart to whoever
// started the run.
const std::string& GetCommandLineText();
void SetCommandLineText(const std::string& text);
bool IsRestartLeftOut();
void SetRestartLeftOut(bool leftOut);

// The caption of the setup's message boxes: the program's name.
const std::string& GetMessageBoxCaption();
