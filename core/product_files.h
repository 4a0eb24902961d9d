#pragma once
// The names of the product's files that the installer and the builder know by name.

// The builder script: in the builder's configuration folder, and carried in the package to the
// install folder's "temp" subfolder, where the installer reads its registry section.
constexpr char kBuilderScriptName[] = "Builder_glaven.txt";

// The optional scripts of the configuration folder, and the records they become in the package.
constexpr char kSetupTxtFileName[] = "setup.txt";
constexpr char kRollbackTxtFileName[] = "rollback.txt";
constexpr char kScriptRecordFolder[] = "$(CSIDL_APPDATA)\\VorantisInstaller";
constexpr char kSetupScriptRecordName[] = "Installer_54C18934-C553-4d7b-A630-D2CE60035D2B";
constexpr char kRollbackScriptRecordName[] = "Rollback_54C18934-C553-4d7b-A630-D2CE60035D2B";

// The cleanup program that a failed second pass runs from the install folder, and the unsigned
// file of the builder's current folder that it is signed from.
constexpr char kCleanupProgramName[] = "q7clean_glaven.exe";
constexpr char kUnsignedCleanupProgramName[] = "q7cleanunsigned_glaven.exe";

// Files the extraction treats apart, matched case-sensitively anywhere in a target path.
constexpr char kAdminProgramName[] = "Q7Admin.exe";     // first pass only
constexpr char kPublicKeyName[] = "public_key";         // both passes
constexpr char kGraphicsLibraryName[] = "GdiPlus.dll";  // both passes
constexpr char kCleanupToolName[] = "Q7Clean.exe";      // may be running during an update

// The shell extension registered from the install folder.
constexpr char kShellExtensionName[] = "Q7MigrationExt.dll";

// The programs the start-menu shortcuts point at, in the install folder.
constexpr char kAdminUiName[] = "GlavenUI.exe";
constexpr char kTutorialName[] = "glaven_tutorial\\GlavenTutorial.exe";

// The network filter's installer and the files it leaves in the install folder's "temp".
constexpr char kFilterInstallerName[] = "NDISInst.exe";
constexpr const char* kFilterFileNames[] = {"NETIP.INF", "NETIP_M.INF", "tarq7ipflt.sys"};

// The pre-setup notice program, written to the temporary folder before it runs.
constexpr char kPreSetupProgramName[] = "GlavenPreSetup.exe";
