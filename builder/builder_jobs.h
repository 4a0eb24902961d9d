#pragma once
// The package builder's two jobs, Build and Sign Exe, without any window: the questions come
// through IBuilderQuestions and every step is reported as a row of the CEventList. Each job
// catches its own failures and ends with its error row when it fails (and a row naming the file
// and line, when that row does not).
//
// Paths are full Windows-form paths (as GetFullPathName gives them), because the job forms
// the configuration folder's file names by appending "\name".
#include <string>

#include "core/product_files.h"

class CEventList;

// What the dialog asks the user (the command line answers from its options).
class IBuilderQuestions {
 public:
  virtual ~IBuilderQuestions() = default;
  // "Would you like to sign files before packaging?"
  virtual bool SignFilesBeforePackaging() = 0;
  // The save dialog; false when the user cancels.
  virtual bool ChooseOutputPath(std::string& path) = 0;
};

enum class JobResult {
  Succeeded,
  Cancelled,  // the save dialog was cancelled (after a pre-step, if one ran)
  Failed,     // the job ended with an error row
};

// Told the size of each file as it is packed and how far packing has got (a progress bar).
class IPackProgress {
 public:
  virtual ~IPackProgress() = default;
  virtual void OnFileProgress(const std::string& sourceFile, unsigned long long done,
                              unsigned long long total) = 0;
};

struct BuildJobSettings {
  std::string strConfigFolder;  // holds Builder_glaven.txt, setup.txt, rollback.txt, private_key
  std::string strProgramPart;   // the program that becomes the installer; empty: this program
  IPackProgress* pProgress = nullptr;
};

// Build: clears the list, optionally signs the cleanup program in the current folder, asks for
// the output, packs the builder script's files and the optional scripts, signs. Each package is
// written to PartialOutputName of its output and renamed over the output once finished: a failed
// build leaves an earlier output as it was and the partly written file under the partial name.
JobResult RunBuildJob(const BuildJobSettings& settings, IBuilderQuestions& questions,
                      CEventList& list);

// Sign Exe: rewrites sourceExe as its program part followed by an empty signed package, through
// the temporary file named by SignedTempName. Adds to the list without clearing it.
JobResult RunSignExeJob(const std::string& sourceExe, const std::string& configFolder,
                        CEventList& list);

// The save dialog's choice with ".exe" appended unless it already ends in exactly ".exe"
// (case-sensitive) after at least one more character.
std::string BuildOutputName(const std::string& chosenPath);

// The file a package is written to before it replaces outputPath: outputPath + ".partial".
std::string PartialOutputName(const std::string& outputPath);

// "Signed" inserted before the last four characters: C:\x\tool.exe -> C:\x\toolSigned.exe.
std::string SignedTempName(const std::string& sourceExe);
