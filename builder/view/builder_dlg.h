#pragma once
// The package builder dialog: a thin view over CBuilderDialogModel. Its controls show the model's
// two paths and rows; its buttons go to the model, whose questions it asks with its prompts.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>

#include "builder/builder_dialog.h"
#include "core/resource_ids.h"
#include "events/event_list.h"

class IBuilderPrompts;
class CWindowMenu;
class CEventListView;
class wxBusyCursor;
class wxTextCtrl;

class CBuilderDlg : public wxDialog, private IBuilderDialogFace {
 public:
  // The About item of the window's menu (IDM_ABOUTBOX); any command of 16 to 31 opens the box.
  static constexpr int kAboutCommandLast = IDM_ABOUTBOX + 15;

  // soundPlayer: where the rows' sounds go; the system sounds unless a test says otherwise.
  CBuilderDlg(wxWindow* parent, IBuilderPrompts& prompts,
              std::function<void(const std::string&)> soundPlayer = {});
  ~CBuilderDlg() override;

  // The texts of 1039 and 1040: full Windows-form paths.
  std::string GetConfigFolder() const { return m_model.GetConfigFolder(); }
  std::string GetSourceExecutable() const { return m_model.GetSourceExecutable(); }
  CEventList& GetEventList() { return m_model.GetEventList(); }
  CEventListView& GetEventListView() { return *m_pList; }
  CWindowMenu& GetWindowMenu() { return *m_pWindowMenu; }

 private:
  void CreateControls();
  void OnInitDialog();
  void ShowPaths();

  void OnChooseFolder(wxCommandEvent& event);
  void OnChooseSource(wxCommandEvent& event);
  void OnBuild(wxCommandEvent& event);
  void OnSignExe(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);

  // IBuilderDialogFace
  bool AskYesNo(const std::string& text) override;
  std::optional<std::string> ChooseFolder(const std::string& title, unsigned browseFlags,
                                          const std::string& startFolder) override;
  std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                              const std::string& startFile) override;
  std::optional<std::string> ChooseFileToSave(const std::string& filter) override;
  void BeginWork() override;
  void EndWork() override;

  IBuilderPrompts& m_prompts;
  CBuilderDialogModel m_model;
  std::unique_ptr<wxBusyCursor> m_pBusy;
  std::unique_ptr<CWindowMenu> m_pWindowMenu;
  wxTextCtrl* m_pConfigFolder = nullptr;
  wxTextCtrl* m_pSourceExe = nullptr;
  CEventListView* m_pList = nullptr;
};
