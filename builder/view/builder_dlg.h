#pragma once
// The package builder dialog: a thin view over the Build and Sign Exe jobs. The two paths live in
// its controls; the rows live in its CEventList, which the list control shows.
#include <functional>
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "core/resource_ids.h"
#include "events/event_list.h"
#include "events/event_sounds.h"

class IBuilderPrompts;
class CWindowMenu;
class CEventListView;
class wxTextCtrl;

class CBuilderDlg : public wxDialog {
 public:
  // The About item of the window's menu (IDM_ABOUTBOX); any command of 16 to 31 opens the box.
  static constexpr int kAboutCommandLast = IDM_ABOUTBOX + 15;

  // soundPlayer: where the rows' sounds go; the system sounds unless a test says otherwise.
  CBuilderDlg(wxWindow* parent, IBuilderPrompts& prompts,
              std::function<void(const std::string&)> soundPlayer = {});
  ~CBuilderDlg() override;

  // The texts of 1039 and 1040: full Windows-form paths.
  std::string GetConfigFolder() const;
  std::string GetSourceExecutable() const;
  CEventList& GetEventList() { return m_eventList; }
  CEventListView& GetEventListView() { return *m_pList; }
  CWindowMenu& GetWindowMenu() { return *m_pWindowMenu; }

 private:
  void CreateControls();
  void OnInitDialog();
  void SetConfigFolder(const std::string& path);
  void SetSourceExecutable(const std::string& path);

  void OnChooseFolder(wxCommandEvent& event);
  void OnChooseSource(wxCommandEvent& event);
  void OnBuild(wxCommandEvent& event);
  void OnSignExe(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);

  IBuilderPrompts& m_prompts;
  CEventSounds m_sounds;  // before the list, which tells it of every row until it goes
  CEventList m_eventList;
  std::unique_ptr<CWindowMenu> m_pWindowMenu;
  wxTextCtrl* m_pConfigFolder = nullptr;
  wxTextCtrl* m_pSourceExe = nullptr;
  CEventListView* m_pList = nullptr;
};
