#pragma once
// The desktop's choosers speak host paths; the jobs take Windows-form paths of the machine
// image (C:\... inside its drive_c, Z:\... for any other host path).
#include <string>

// The Windows form of a path that a chooser gave.
std::string WindowsFormOfChosenPath(const std::string& hostPath);

// The current folder at construction, made current again on destruction: a chooser may move it
// (the open dialog does on XP, whatever its flags say), and Build reads its sources from it.
class CCurrentFolderKept {
 public:
  CCurrentFolderKept();
  ~CCurrentFolderKept();
  CCurrentFolderKept(const CCurrentFolderKept&) = delete;
  CCurrentFolderKept& operator=(const CCurrentFolderKept&) = delete;

 private:
  std::string m_strFolder;
};

// The host path at which a chooser opens for a Windows-form path; empty when the path is
// outside the drive table (the chooser then opens where it likes).
std::string HostFormForChooser(const std::string& windowsPath);
