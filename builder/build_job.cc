#include <functional>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "builder/builder_jobs.h"
#include "builder/job_failure.h"
#include "core/error_text.h"
#include "core/file_pack_entry.h"
#include "core/install_exception.h"
#include "core/package.h"
#include "core/product_files.h"
#include "core/setup_script.h"
#include "events/event_list.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// The callback runs after this function has returned, so it holds its own copy of sourceFile.
// progress is held as a plain pointer and must outlive the packing.
void ReportProgressOf(CSetupPackage& package, IPackProgress* progress,
                      const std::string& sourceFile) {
  // Without a listener the callback is cleared, so that it never calls through a null pointer.
  if (!progress) {
    package.SetProgressCallback(nullptr);
    return;
  }
  package.SetProgressCallback([progress, sourceFile](uint64_t done, uint64_t total) {
    progress->OnFileProgress(sourceFile, done, total);
  });
}

// Writes a package through write(partialPath) and renames it over outputPath only once it is
// complete, so that a failed rebuild leaves the last good file as it was. On failure the partly
// written file stays under its own name, and a row says where.
void WriteThroughPartialFile(const std::string& outputPath, CEventList& list,
                             const std::function<void(const std::string&)>& write) {
  const std::string partialPath = PartialOutputName(outputPath);
  try {
    write(partialPath);
    if (!platform::MoveFileEx(partialPath, outputPath, platform::MOVEFILE_REPLACE_EXISTING)) {
      // The error code is read first, before formatting the text can make a call that changes it.
      const platform::DWORD error = platform::GetLastError();
      throw CInstallException(fmt::format("{}: {} (while renaming {} over it)", outputPath,
                                          GetWin32ErrorText(error), partialPath),
                              error);
    }
  } catch (...) {
    // write can fail before it creates the file, for example when the program part is missing;
    // then there is nothing to point the user to.
    if (platform::GetFileAttributes(partialPath) != platform::INVALID_FILE_ATTRIBUTES)
      AddEvent(list, EVENT_INFO, "the partly written file stays as [%s]", partialPath);
    // Rethrowing keeps the exception's type, by which RunReportingFailure picks its rows. The row
    // above therefore comes before the error rows.
    throw;
  }
}

// The cleanup program of the current folder, signed with the configuration folder's key.
void SignCleanupProgram(const std::string& configFolder, CEventList& list) {
  const std::string folder = platform::GetCurrentDirectory();
  // An empty folder would turn the names below into paths at the root, such as "\name".
  if (folder.empty()) throw CInstallException("cannot read the current folder");
  const std::string unsignedPath = folder + "\\" + kUnsignedCleanupProgramName;
  const std::string signedPath = folder + "\\" + kCleanupProgramName;
  WriteThroughPartialFile(signedPath, list, [&](const std::string& partialPath) {
    // The package object ends with this callback, before the rename takes place.
    CSetupPackage package(unsignedPath, std::string(), configFolder);
    package.CopyProgramPart(partialPath);
    package.Finish();
  });
  AddEvent(list, EVENT_INFO, "Succsessfully builed [%s]", signedPath);
}

// A source path that names no drive and no root: read from the current folder.
bool IsRelativeSource(const std::string& path) {
  if (path.empty() || path[0] == '\\' || path[0] == '/') return false;
  return !(path.size() >= 2 && path[1] == ':');
}

bool SameFolder(std::string a, std::string b) {
  while (a.size() > 3 && a.back() == '\\') a.pop_back();
  while (b.size() > 3 && b.back() == '\\') b.pop_back();
  if (a.size() != b.size()) return false;
  // ASCII letters in either case: enough to see one folder written two ways.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Relative sources are read from the current folder, as builder scripts have always had them;
// when that is not the folder the Build was given, the rows say so before the first file.
void TellWhereSourcesAreRead(const std::string& configFolder,
                             const std::vector<ScriptEntry*>& entries, CEventList& list) {
  bool anyRelative = false;
  for (ScriptEntry* entry : entries)
    anyRelative |= IsRelativeSource(static_cast<const FilePackEntry*>(entry)->GetSourceFile());
  const std::string current = platform::GetCurrentDirectory();
  if (!anyRelative || current.empty() || SameFolder(current, configFolder)) return;
  AddEvent(list, EVENT_WARNING,
           "source files are read from the current folder %s, not from the builder folder %s",
           current, configFolder);
}

// The path a source is read from: a relative one in full, so that a failure names the place
// it looked (the file is the same).
std::string SourceToRead(const std::string& source) {
  std::string full;
  if (IsRelativeSource(source) && platform::GetFullPathName(source, full)) return full;
  return source;
}

bool FileAttributesReadable(const std::string& path) {
  return platform::GetFileAttributes(path) != platform::INVALID_FILE_ATTRIBUTES;
}

void PackFiles(const BuildJobSettings& settings, const std::vector<ScriptEntry*>& entries,
               const std::string& outputPath, CEventList& list) {
  const std::string& folder = settings.strConfigFolder;
  const std::string setupScript = folder + "\\" + kSetupTxtFileName;
  const std::string rollbackScript = folder + "\\" + kRollbackTxtFileName;
  CSetupPackage package(settings.strProgramPart, std::string(), folder);
  ReportProgressOf(package, settings.pProgress, package.GetSourcePath());
  package.CopyProgramPart(outputPath);

  TellWhereSourcesAreRead(folder, entries, list);
  for (ScriptEntry* entry : entries) {
    const auto* file = static_cast<const FilePackEntry*>(entry);
    AddEvent(list, EVENT_INFO, "%s", file->Describe());
    const std::string source = SourceToRead(file->GetSourceFile());
    ReportProgressOf(package, settings.pProgress, file->GetSourceFile());
    if (!package.AddFileRecord(file->GetTargetFolder(), file->GetTargetName(), source,
                               static_cast<uint32_t>(file->GetOsCode())))
      throw CInstallException("cannot add file to package", platform::GetLastError(), source);
  }
  package.SetProgressCallback(nullptr);

  if (FileAttributesReadable(setupScript)) {
    AddEvent(list, EVENT_INFO, "adding setup script to package");
    if (!package.AddSetupScript(setupScript))
      throw CInstallException("cannot insert script in setup package", platform::GetLastError(),
                              setupScript);
  }
  if (FileAttributesReadable(rollbackScript)) {
    AddEvent(list, EVENT_INFO, "adding rollback script to package");
    if (!package.AddRollbackScript(rollbackScript))
      throw CInstallException("cannot insert script in setup package", platform::GetLastError(),
                              rollbackScript);
  }

  package.Finish();
}

void BuildPackage(const BuildJobSettings& settings, const std::string& outputPath,
                  CEventList& list) {
  const std::string builderScript = settings.strConfigFolder + "\\" + kBuilderScriptName;

  // The whole script is checked before the output is created.
  CSetupScript script;
  script.Load(builderScript);
  std::vector<ScriptEntry*> entries;
  // The entries are plain pointers obtained from script, which stays in scope until packing is
  // over.
  script.GetEntries(ENTRY_FILE_PACK, entries);

  WriteThroughPartialFile(outputPath, list, [&](const std::string& partialPath) {
    PackFiles(settings, entries, partialPath, list);
  });
  AddEvent(list, EVENT_INFO, "packaging finished");
}

}  // namespace

JobResult RunBuildJob(const BuildJobSettings& settings, IBuilderQuestions& questions,
                      CEventList& list) {
  list.DeleteAllItems();

  // Signing comes before the save question, so a failure here ends the job without asking for a
  // path.
  if (questions.SignFilesBeforePackaging()) {
    if (!RunReportingFailure(list, [&] { SignCleanupProgram(settings.strConfigFolder, list); }))
      return JobResult::Failed;
  }

  std::string chosen;
  // Cancelling does not undo the step above: a cleanup program just signed stays in place.
  if (!questions.ChooseOutputPath(chosen)) return JobResult::Cancelled;
  const std::string outputPath = BuildOutputName(chosen);

  if (!RunReportingFailure(list, [&] { BuildPackage(settings, outputPath, list); }))
    return JobResult::Failed;
  return JobResult::Succeeded;
}
