#include "builder/builder_dialog.h"

#include <utility>

#include "builder/chosen_paths.h"
#include "builder/output_choice.h"
#include "core/product_files.h"
#include "platform/paths.h"

namespace {

// The jobs ask through IBuilderQuestions; the face answers, and the chosen path comes back in
// the Windows form the job takes.
class FaceQuestions : public IBuilderQuestions, private IOutputPrompts {
 public:
  explicit FaceQuestions(IBuilderDialogFace& face) : m_face(face) {}
  ~FaceQuestions() override {
    if (m_bWorking) m_face.EndWork();
  }
  bool SignFilesBeforePackaging() override { return m_face.AskYesNo(kSignFilesQuestion); }
  bool ChooseOutputPath(std::string& path) override {
    const std::optional<std::string> chosen = ::ChooseOutputPath(*this);
    if (!chosen) return false;
    path = *chosen;
    // Nothing more is asked: the packing runs, and may take a while, until the job ends.
    m_face.BeginWork();
    m_bWorking = true;
    return true;
  }

 private:
  // IOutputPrompts
  std::optional<std::string> ChooseFileToSave() override {
    const std::optional<std::string> chosen = m_face.ChooseFileToSave(kSetupFilesFilter);
    if (!chosen || chosen->empty()) return std::nullopt;
    return WindowsFormOfChosenPath(*chosen);
  }
  bool AskYesNo(const std::string& text) override { return m_face.AskYesNo(text); }

  IBuilderDialogFace& m_face;
  bool m_bWorking = false;
};

}  // namespace

CBuilderDialogModel::CBuilderDialogModel(IBuilderDialogFace& face,
                                         std::function<void(const std::string&)> soundPlayer)
    : m_face(face), m_sounds(std::move(soundPlayer)) {
  m_eventList.AddSink(m_sounds);  // the builder's list plays its sounds
}

void CBuilderDialogModel::Start() {
  m_strConfigFolder = platform::GetCurrentDirectory();
  m_strSourceExecutable = m_strConfigFolder + "\\" + kCleanupProgramName;
}

bool CBuilderDialogModel::ChooseConfigFolder() {
  const std::optional<std::string> chosen = m_face.ChooseFolder(
      kSelectDirectoryTitle, kSelectDirectoryFlags, HostFormForChooser(m_strConfigFolder));
  if (!chosen || chosen->empty()) return false;
  m_strConfigFolder = WindowsFormOfChosenPath(*chosen);
  return true;
}

bool CBuilderDialogModel::ChooseSourceExecutable() {
  const std::optional<std::string> chosen =
      m_face.ChooseFileToOpen(kSetupFilesFilter, HostFormForChooser(m_strSourceExecutable));
  if (!chosen || chosen->empty()) return false;
  m_strSourceExecutable = WindowsFormOfChosenPath(*chosen);
  return true;
}

JobResult CBuilderDialogModel::Build() {
  BuildJobSettings settings;
  settings.strConfigFolder = m_strConfigFolder;
  FaceQuestions questions(m_face);
  return RunBuildJob(settings, questions, m_eventList);
}

JobResult CBuilderDialogModel::SignExe() {
  m_face.BeginWork();
  const JobResult result = RunSignExeJob(m_strSourceExecutable, m_strConfigFolder, m_eventList);
  m_face.EndWork();
  return result;
}
