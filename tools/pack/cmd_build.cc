#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error_text.h"
#include "builder/builder_jobs.h"
#include "events/event_list.h"
#include "platform/errors.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/path_parts.h"
#include "platform/paths.h"
#include "tools/pack/commands.h"
#include "tools/pack/job_console.h"

namespace {

const char kBuildUsage[] =
    "usage: glaven-pack build CONFIG_FOLDER --output FILE [--sign-cleanup] [--stub PROGRAM]\n"
    "\n"
    "Builds a signed installer from a builder configuration folder: PROGRAM (default: GlavenSetup\n"
    "beside glaven-pack) followed by a package of every file that CONFIG_FOLDER/Builder_glaven.txt\n"
    "lists in its FILE_PACK_SECTION, setup.txt and rollback.txt when present, signed with\n"
    "CONFIG_FOLDER/private_key. FILE gets \".exe\" appended unless it ends in \".exe\".\n"
    "PROGRAM must be a program (starting with an ELF header, \"MZ\" or \"#!\").\n"
    "Source paths in the builder script are taken as written: relative ones from the current\n"
    "folder, not from CONFIG_FOLDER; when the two differ, a WARNING row names both before the\n"
    "first file, and a source that cannot be read is named by its full path.\n"
    "\n"
    "--sign-cleanup first signs q7cleanunsigned_glaven.exe of the current folder into\n"
    "q7clean_glaven.exe there.\n"
    "\n"
    "FILE is written as FILE.partial and renamed to FILE once complete: a failed build leaves an\n"
    "earlier FILE as it was, and what it wrote stays in FILE.partial.\n"
    "\n"
    "Prints one \"HH:MM:SS INFO|ERROR text\" row per step. Exit 0 when the build finished, 1 when\n"
    "it ended with an error row, 2 for bad usage.\n";

const char kSignUsage[] =
    "usage: glaven-pack sign EXE --key-folder DIR\n"
    "\n"
    "Rewrites EXE as its program part followed by an empty package signed with DIR/private_key,\n"
    "through the temporary file EXE with \"Signed\" before its last four characters. A package\n"
    "EXE already carries is replaced. Exit 0 when signed, 1 when the job ended with an error\n"
    "row, 2 for bad usage.\n";

// Answers the build job's questions from the command line. ChooseOutputPath returns true each
// time, since the output was settled during parsing, and it hands over the path as typed.
class CommandLineAnswers : public IBuilderQuestions {
 public:
  CommandLineAnswers(bool signFirst, std::string output)
      : m_bSignFirst(signFirst), m_strOutput(std::move(output)) {}
  bool SignFilesBeforePackaging() override { return m_bSignFirst; }
  bool ChooseOutputPath(std::string& path) override {
    path = m_strOutput;
    return true;
  }

 private:
  bool m_bSignFirst;
  std::string m_strOutput;
};

// Reads the last error of the platform layer, so it has to be called right after the failing call,
// before another one can replace that error.
std::string SystemText() { return GetWin32ErrorText(platform::GetLastError()); }

// The jobs join names to folders with "\", so they get full Windows-form paths.
bool FullPath(const char* command, const std::string& path, std::string& full) {
  // full is meant for use only after a true result; on false the message is already printed and
  // the caller just returns its exit code.
  if (platform::GetFullPathName(path, full)) return true;
  fmt::print(stderr, "glaven-pack {}: {}: {}\n", command, path, SystemText());
  return false;
}

// GlavenSetup from the folder that holds glaven-pack.
bool DefaultProgramPart(std::string& path) {
  std::string self;
  if (!platform::GetModuleFileName(self)) {
    fmt::print(stderr, "glaven-pack build: cannot tell where glaven-pack is: {}\n", SystemText());
    return false;
  }
  // The programs share their file name ending: ".exe" where the system asks for one.
  const std::string name = platform::BaseName(self, '\\');
  const size_t dot = name.find_last_of('.');
  const std::string ending = dot == std::string::npos ? std::string() : name.substr(dot);
  const std::string folder = platform::FolderOf(self, '\\');
  path = (folder.empty() ? std::string() : folder + "\\") + "GlavenSetup" + ending;
  return true;
}

// Any result other than Succeeded counts as failed for the exit code, not just JobResult::Failed.
int ExitCodeOf(JobResult result) { return result == JobResult::Succeeded ? kExitOk : kExitFailed; }

// A program part must be a program: a Windows program, an ELF program or a script.
bool IsProgram(const std::string& path, std::string& why) {
  platform::File file;
  if (!file.Open(path, platform::GENERIC_READ, platform::FILE_SHARE_READ,
                 platform::Disposition::OpenExisting)) {
    why = SystemText();
    return false;
  }
  // A file may be shorter than four bytes, so the tests below look at got before trusting head. A
  // file holding just "MZ" passes, while the ELF test needs all four bytes.
  uint8_t head[4] = {};
  size_t got = 0;
  if (!file.ReadAt(0, head, sizeof head, got)) {
    why = SystemText();
    return false;
  }
  // Reading an empty file succeeds with got at 0, so it needs its own test to get a fitting
  // reason.
  if (got == 0) {
    why = "the file is empty";
    return false;
  }
  const bool elf = got == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
  const bool mz = got >= 2 && head[0] == 'M' && head[1] == 'Z';
  const bool script = got >= 2 && head[0] == '#' && head[1] == '!';
  if (elf || mz || script) return true;
  why = "it is not a program (no ELF, MZ or #! start)";
  return false;
}

}  // namespace

int RunBuild(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kBuildUsage, stdout);
    return kExitOk;
  }
  std::string folder, output, stub;
  bool haveFolder = false, haveOutput = false, haveStub = false, signFirst = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--output" && i + 1 < args.size() && !haveOutput) {
      output = args[++i];
      haveOutput = !output.empty();
    } else if (args[i] == "--stub" && i + 1 < args.size() && !haveStub) {
      stub = args[++i];
      haveStub = !stub.empty();
    } else if (args[i] == "--sign-cleanup") {
      signFirst = true;
    } else if (!haveFolder && !args[i].empty() && args[i][0] != '-') {
      folder = args[i];
      haveFolder = true;
    } else {
      std::fputs(kBuildUsage, stderr);
      return kExitUsage;
    }
  }
  if (!haveFolder || !haveOutput) {
    std::fputs(kBuildUsage, stderr);
    return kExitUsage;
  }

  BuildJobSettings settings;
  if (!FullPath("build", folder, settings.strConfigFolder)) return kExitUsage;
  if (haveStub) {
    std::string why;
    if (!IsProgram(stub, why)) {
      fmt::print(stderr, "glaven-pack build: --stub {}: {}\n", stub, why);
      return kExitFailed;
    }
    settings.strProgramPart = stub;
  } else if (!DefaultProgramPart(settings.strProgramPart)) {
    return kExitFailed;
  }

  CJobConsole console;
  CEventList list;
  list.SetObserver(&console);
  settings.pProgress = &console;
  CommandLineAnswers answers(signFirst, output);
  return ExitCodeOf(RunBuildJob(settings, answers, list));
}

int RunSign(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kSignUsage, stdout);
    return kExitOk;
  }
  std::string exe, keyFolder;
  bool haveExe = false, haveKeys = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--key-folder" && i + 1 < args.size() && !haveKeys) {
      keyFolder = args[++i];
      haveKeys = !keyFolder.empty();
    } else if (!haveExe && !args[i].empty() && args[i][0] != '-') {
      exe = args[i];
      haveExe = true;
    } else {
      std::fputs(kSignUsage, stderr);
      return kExitUsage;
    }
  }
  if (!haveExe || !haveKeys) {
    std::fputs(kSignUsage, stderr);
    return kExitUsage;
  }
  std::string fullExe, fullKeys;
  if (!FullPath("sign", exe, fullExe) || !FullPath("sign", keyFolder, fullKeys)) return kExitUsage;

  CJobConsole console;
  CEventList list;
  list.SetObserver(&console);
  return ExitCodeOf(RunSignExeJob(fullExe, fullKeys, list));
}
