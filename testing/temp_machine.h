#pragma once
// A fresh machine image in a temporary folder for one test; selected for this process and
// exported as GLAVEN_MACHINE for the programs the test starts, with XDG_CACHE_HOME in the
// same folder.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class TempMachine {
 public:
  explicit TempMachine(const std::string& os = "5.1");
  ~TempMachine();
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  const std::string& root() const { return root_; }   // host path of the image
  const std::string& dir() const { return dir_; }     // temporary folder holding it
  // Host path of a Windows path of the image.
  std::string Host(const std::string& windowsPath) const;

 private:
  std::string dir_;
  std::string root_;
  std::string previous_;
  bool hadPrevious_ = false;
  std::string previousCache_;
  bool hadPreviousCache_ = false;
};

// Runs a shell command with GLAVEN_MACHINE and PATH (our programs first) set; returns the exit
// status and what it printed on standard output and standard error together.
int RunCommand(const std::string& command, std::string* output = nullptr);

// Path of one of our programs in the build tree (name without ".exe").
std::string ProgramPath(const std::string& name);
// Path of a stand-in product program ("NDISInst.exe"): the image's are scripts that call
// glaven-machine, Windows' are programs that work on the test root of the test that runs them.
std::string ProductStandIn(const std::string& name);
// Puts our programs first on PATH, for the image's stand-ins (nothing to do on Windows).
void PutOurProgramsOnPath();
// Sets a variable of this process's environment, for the programs it starts; empty removes it.
void SetEnvironment(const std::string& name, const std::string& value);

std::string ReadTextFile(const std::string& hostPath);
std::vector<uint8_t> ReadBytes(const std::string& hostPath);
void WriteBytes(const std::string& hostPath, const std::vector<uint8_t>& bytes);
void WriteTextFile(const std::string& hostPath, const std::string& text);

}  // namespace testing_support
