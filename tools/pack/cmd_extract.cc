/*
 * Unpacks the package of an installer into a folder tree. RunExtract opens the package and lets it
 * pass its records to a RecordWriter, which checks the target paths of the whole list before it
 * writes single records as files. Both steps turn target paths into folder names through the same
 * function, so they agree on what is allowed. Failures are thrown as CInstallException and caught
 * in RunExtract, where the writer's accepted flag decides between the exit codes for a refused
 * package and for a failed write.
 */
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error_text.h"
#include "core/install_exception.h"
#include "core/package.h"
#include "core/signature.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "tools/pack/commands.h"

namespace {

const char kExtractUsage[] =
    "usage: glaven-pack extract FILE DIR\n"
    "\n"
    "Writes the data of every record of FILE's package that is meant for the machine image's\n"
    "system (OS code 3, or the image's OS type) under DIR, by its target path: backslashes\n"
    "become folders and each path symbol \"$(NAME)\" becomes a folder NAME, so\n"
    "\"$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\GlavenUI.exe\" lands in\n"
    "DIR/CSIDL_PROGRAM_FILES/Vorantis/Q7/GlavenUI.exe. Nothing is written when the record\n"
    "list is damaged. Exit 0; 1 when a file cannot be written; 2 for bad usage, a file that\n"
    "cannot be read, carries no package or is damaged, or a target path that would leave DIR.\n";

std::string SystemText() { return GetWin32ErrorText(platform::GetLastError()); }

// The folder components under DIR for a target path; false when one of them would climb out.
bool RelativeComponents(const std::string& targetPath, std::vector<std::string>& components) {
  // OnRecordList passes the same vector for each record, so names from the previous path must go
  // first.
  components.clear();
  std::string current;
  // Ends the component collected so far and refuses "." and "..", which would not name a folder
  // below DIR. A "/" is refused too, as it could separate folders once the path is used on the
  // host.
  auto flush = [&]() {
    if (current.empty()) return true;  // "\\" in a row: a folder ending in a backslash
    if (current == "." || current == ".." || current.find('/') != std::string::npos) return false;
    components.push_back(current);
    current.clear();
    return true;
  };
  // "$(CSIDL_APPDATA)\X\a.txt" yields CSIDL_APPDATA, X and a.txt.
  for (size_t i = 0; i < targetPath.size(); ++i) {
    if (targetPath.compare(i, 2, "$(") == 0) {
      size_t close = targetPath.find(')', i + 2);
      if (close != std::string::npos) {
        // The symbol's name joins the current component instead of starting a new one, so "$(A)b"
        // becomes "Ab". Setting i to the bracket lets the loop's own step move past it. A "$("
        // without a closing bracket is copied as ordinary text.
        current += targetPath.substr(i + 2, close - i - 2);
        i = close;
        continue;
      }
    }
    if (targetPath[i] == '\\') {
      if (!flush()) return false;
    } else {
      current += targetPath[i];
    }
  }
  // The last component has no backslash after it and still has to be flushed. A path that is empty
  // or made only of backslashes leaves no component and is refused.
  return flush() && !components.empty();
}

class RecordWriter : public IPackageRecordHandler {
 public:
  explicit RecordWriter(std::string folder) : folder_(std::move(folder)) {
    // Finds out which separator suits the folder by joining a trial name to it: a backslash
    // anywhere in the result means Windows form.
    windowsForm_ = KeyFilePath(folder_, "x").find('\\') != std::string::npos;
  }

  // Every target path is checked before the first file is written.
  void OnRecordList(const std::vector<PackageRecord>& records) override {
    std::vector<std::string> components;
    for (const PackageRecord& record : records) {
      std::string target = platform::Utf16ToUtf8(record.targetPath);
      if (!RelativeComponents(target, components))
        throw CInstallException(fmt::format("record at offset {}: target path \"{}\" would leave {}",
                                            record.offset, target, folder_));
    }
    // The list is sound: from here on a failure is one of writing.
    accepted_ = true;
    // DIR is created only after the entire list has passed, so a refused package does not leave an
    // empty folder behind.
    platform::DWORD attributes = platform::GetFileAttributes(folder_);
    if (attributes == platform::INVALID_FILE_ATTRIBUTES && !platform::CreateDirectory(folder_))
      throw CInstallException(fmt::format("{}: {}", folder_, SystemText()));
  }

  bool OnRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size) override {
    std::string target = platform::Utf16ToUtf8(targetPath);
    std::vector<std::string> components;
    // The path is split anew because a record arrives with its target path alone; a bad one is
    // refused here as well, before a folder is made for it.
    if (!RelativeComponents(target, components))
      throw CInstallException(fmt::format("{}: target path outside the folder", target));
    std::string path = folder_;
    // Creates the parents from the top down and stops before the last component, which is the file
    // name: A, B, c.txt creates A, then A/B.
    for (size_t i = 0; i + 1 < components.size(); ++i) {
      path = Join(path, components[i]);
      // A folder already handled in this run is skipped through created_. One left from an earlier
      // run makes CreateDirectory fail with ERROR_ALREADY_EXISTS, which is accepted; GetLastError
      // has to follow that call directly.
      if (created_.insert(path).second && !platform::CreateDirectory(path) &&
          platform::GetLastError() != platform::ERROR_ALREADY_EXISTS)
        throw CInstallException(fmt::format("{}: {}", path, SystemText()));
    }
    path = Join(path, components.back());
    platform::File file;
    // CreateAlways replaces an existing file, so extracting again into the same DIR overwrites,
    // and of two records with one target path the later stays.
    if (!file.Open(path, platform::GENERIC_WRITE, 0, platform::Disposition::CreateAlways) ||
        !file.Write(data, size))
      throw CInstallException(fmt::format("{}: {}", path, SystemText()));
    // Counted after the write has succeeded, so the totals cover complete files only.
    ++files_;
    bytes_ += size;
    return true;
  }

  uint64_t files() const { return files_; }
  // Whether the record list passed the checks (a later failure is one of writing).
  bool accepted() const { return accepted_; }
  uint64_t bytes() const { return bytes_; }

 private:
  // Adds no second separator when DIR was typed with one at its end: "out/" and "a" give "out/a".
  std::string Join(const std::string& folder, const std::string& name) const {
    if (folder.empty()) return name;
    char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + (windowsForm_ ? '\\' : '/') + name;
  }

  std::string folder_;
  bool windowsForm_ = false;
  bool accepted_ = false;
  // Full paths of the parent folders this run has created or found.
  std::set<std::string> created_;
  uint64_t files_ = 0;
  uint64_t bytes_ = 0;
};

}  // namespace

int RunExtract(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kExtractUsage, stdout);
    return kExitOk;
  }
  // There are no options besides help, so an argument that starts with "-" is bad usage and not a
  // file name.
  if (args.size() != 2 || args[0].empty() || args[1].empty() || args[0][0] == '-' ||
      args[1][0] == '-') {
    std::fputs(kExtractUsage, stderr);
    return kExitUsage;
  }
  std::string error;
  if (!platform::EnsureMachine(error)) {  // the image's system decides which records are meant
    fmt::print(stderr, "glaven-pack extract: {}\n", error);
    return kExitUsage;
  }
  const std::string& file = args[0];
  const std::string& folder = args[1];
  RecordWriter writer(folder);
  // Opening the package is inside the try block too: if that throws, no list has been accepted and
  // the exit code is kExitUsage.
  try {
    CSetupPackage package(file, "", "");
    if (!package.m_bPackagePresent) {
      fmt::print(stderr, "glaven-pack extract: {} carries no package\n", file);
      return kExitUsage;
    }
    package.EnumerateRecords(&writer);
  } catch (const CInstallException& e) {
    fmt::print(stderr, "glaven-pack extract: {}\n", e.GetText());
    return writer.accepted() ? kExitFailed : kExitUsage;
  }
  fmt::print("extracted {} files ({} bytes) to {}\n", writer.files(), writer.bytes(), folder);
  return kExitOk;
}
