#pragma once
// Exit codes of GlavenSetup, for deployment scripts that run it unattended.

constexpr int kExitSuccess = 0;
// Succeeded, and a restart of the computer is still due (-norestart); or refused before
// anything was written because the restart of an earlier installation is still due. The value
// that deployment tools read as "succeeded, restart required" (ERROR_SUCCESS_REBOOT_REQUIRED).
constexpr int kExitRestartDue = 3010;
// The user cancelled in the pre-setup notice.
constexpr int kExitCancelled = 1;
// Refused at start-up: another instance, a running product, the Windows version, no
// administrator, an unusable machine image or an unreadable own file.
constexpr int kExitRefused = 2;
// The computer has no program-files folder to install into.
constexpr int kExitNoProgramFiles = 3;
// The installation failed (or could not run at all).
constexpr int kExitInstallFailed = 4;

enum class RunOutcome;

// What the process ends with after an installer run, silent or through the wizard: NotRun is a
// wizard left before the installation started. restartDue: the restart that ends the run was
// left for later (-norestart) and still has work to do; a success then says so with
// kExitRestartDue, a failure stays a failure.
int ExitCodeFor(RunOutcome outcome, bool restartDue = false);
