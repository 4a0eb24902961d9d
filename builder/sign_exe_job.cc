/*
 * Signs an executable in place: a signed copy is written under a temporary name, the source is
 * deleted, and the copy is renamed to take its place. A failing step throws inside the lambda, so
 * later steps are skipped and the cleanup below decides the temporary file's fate.
 */
#include "builder/builder_jobs.h"
#include "builder/job_failure.h"
#include "core/install_exception.h"
#include "core/package.h"
#include "events/event_list.h"
#include "platform/files.h"

JobResult RunSignExeJob(const std::string& sourceExe, const std::string& configFolder,
                        CEventList& list) {
  const std::string tempPath = SignedTempName(sourceExe);
  bool tempWritten = false;  // only a file this job wrote is ever deleted
  bool sourceDeleted = false;

  const bool ok = RunReportingFailure(list, [&] {
    {
      // The block ends the package's life before the source is deleted, so whatever it holds on
      // the files is released first.
      CSetupPackage package(sourceExe, std::string(), configFolder);
      tempWritten = true;
      package.CopyProgramPart(tempPath);
      package.Finish();
    }
    if (!platform::DeleteFile(sourceExe))
      throw CInstallException("exesign: cannot delete source file", platform::GetLastError(),
                              sourceExe);
    sourceDeleted = true;
    if (!platform::MoveFile(tempPath, sourceExe))
      throw CInstallException("exesign: cannot rename file", platform::GetLastError(),
                              tempPath);
    AddEvent(list, EVENT_INFO, "Succsessfully builed [%s]", sourceExe);
  });
  if (ok) return JobResult::Succeeded;

  // After a failed rename the signed file is the only copy left: keep it.
  if (tempWritten && !sourceDeleted) platform::DeleteFile(tempPath);
  return JobResult::Failed;
}
