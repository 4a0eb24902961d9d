#pragma once
// The package builder as a Win32 dialog (template 102): a thin view over CBuilderDialogModel. Its
// static controls 1039 and 1040 show the model's two paths, list 1041 its rows; its buttons go
// to the model, whose questions it asks with the system's windows. The system menu carries the
// About item.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "builder/builder_dialog.h"
#include "events/event_list.h"
#include "widgets/view_win32/window_icons_win32.h"
#include "core/resource_ids.h"

class CEventListView;

class CBuilderDlg : private IBuilderDialogFace {
 public:
  // soundPlayer: where the rows' sounds go; the system sounds unless a test says otherwise.
  explicit CBuilderDlg(std::function<void(const std::string&)> soundPlayer = {});
  ~CBuilderDlg() override;
  CBuilderDlg(const CBuilderDlg&) = delete;
  CBuilderDlg& operator=(const CBuilderDlg&) = delete;

  // Runs the dialog modally until OK, Cancel or the close box ends it; -1 when it cannot be made.
  INT_PTR DoModal(HWND parent = nullptr);
  // The same dialog, modeless, for a caller that runs the messages itself (the tests).
  HWND Create(HWND parent = nullptr);

  HWND GetHwnd() const { return m_hDialog; }
  CEventList& GetEventList() { return m_model.GetEventList(); }
  // The texts of 1039 and 1040: full Windows paths.
  std::string GetConfigFolder() const { return m_model.GetConfigFolder(); }
  std::string GetSourceExecutable() const { return m_model.GetSourceExecutable(); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnDestroy();
  bool OnSysCommand(WPARAM command);
  void PaintMinimised();
  void ShowPaths();

  // IBuilderDialogFace
  bool AskYesNo(const std::string& text) override;
  std::optional<std::string> ChooseFolder(const std::string& title, unsigned browseFlags,
                                          const std::string& startFolder) override;
  std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                              const std::string& startFile) override;
  std::optional<std::string> ChooseFileToSave(const std::string& filter) override;
  void BeginWork() override;
  void EndWork() override;

  HWND m_hDialog = nullptr;
  CBuilderDialogModel m_model;
  std::unique_ptr<CEventListView> m_pListView;
  CWindowIcons m_icons;  // of the window while it lives
  HCURSOR m_hCursorBeforeWork = nullptr;
  bool m_bModal = false;
};
