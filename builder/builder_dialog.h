#pragma once
// The package builder dialog without a window: its texts, the two paths it shows, what each of
// its buttons does and what it asks on the way. Both faces (builder/view, builder/view_win32)
// draw its state and forward the clicks; the questions come back through IBuilderDialogFace.
#include <functional>
#include <optional>
#include <string>

#include "builder/builder_jobs.h"
#include "events/event_list.h"
#include "events/event_sounds.h"

constexpr char kBuilderCaption[] = "Glaven Setup";
// The caption of the builder's message boxes: the program's name.
constexpr char kBuilderBoxCaption[] = "GlavenSetup";
constexpr char kSignFilesQuestion[] = "Would you like to sign files before packaging?";
constexpr char kSelectDirectoryTitle[] = "Select Directory";
// The file choosers' filter, written as pairs closed by "||".
constexpr char kSetupFilesFilter[] = "Setup Files (*.exe)|*.exe||";
// The folder browser's flags: only file-system folders (1), file-system ancestors (8).
constexpr unsigned kSelectDirectoryFlags = 0x0009;
// The window menu's About item (string 101) and the About box.
constexpr char kAboutItemText[] = "&About Glaven Setup...";
constexpr char kAboutBoxCaption[] = "About ZentorSetup";
constexpr char kAboutBoxText[] = "Glaven Setup Version 1.0";

// What the model needs of a face. Paths here are the desktop's own, as its choosers give and
// take them (host paths over the machine image, Windows paths on Windows); none: cancelled.
class IBuilderDialogFace {
 public:
  virtual ~IBuilderDialogFace() = default;
  // A Yes/No message box: true for Yes, anything else is No.
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual std::optional<std::string> ChooseFolder(const std::string& title, unsigned browseFlags,
                                                  const std::string& startFolder) = 0;
  // The open chooser, opened at startFile's folder with its name.
  virtual std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                                      const std::string& startFile) = 0;
  // The save chooser, which asks before it names an existing file.
  virtual std::optional<std::string> ChooseFileToSave(const std::string& filter) = 0;
  // Nothing more is asked until the job ends: show that it works (what a chooser covered
  // repainted, the wait cursor) until EndWork.
  virtual void BeginWork() = 0;
  virtual void EndWork() = 0;
};

class CBuilderDialogModel {
 public:
  // soundPlayer: where the rows' sounds go; the system sounds unless a test says otherwise.
  explicit CBuilderDialogModel(IBuilderDialogFace& face,
                               std::function<void(const std::string&)> soundPlayer = {});
  CBuilderDialogModel(const CBuilderDialogModel&) = delete;
  CBuilderDialogModel& operator=(const CBuilderDialogModel&) = delete;

  // The dialog's initialisation: the current folder as it is now, and its q7clean_glaven.exe as
  // the source executable.
  void Start();

  // Full Windows-form paths (1039 and 1040); empty before Start.
  const std::string& GetConfigFolder() const { return m_strConfigFolder; }
  const std::string& GetSourceExecutable() const { return m_strSourceExecutable; }
  CEventList& GetEventList() { return m_eventList; }

  // "..." of the folder (1001) and of the source executable (1002): true when the path shown
  // changed; a cancelled chooser changes nothing.
  bool ChooseConfigFolder();
  bool ChooseSourceExecutable();
  // Build (1000) and Sign Exe (1003).
  JobResult Build();
  JobResult SignExe();

 private:
  IBuilderDialogFace& m_face;
  CEventSounds m_sounds;  // before the list, which tells it of every row until it goes
  CEventList m_eventList;
  std::string m_strConfigFolder;
  std::string m_strSourceExecutable;
};
