#pragma once
// The package builder as a Win32 dialog (template 102): a thin view over the Build and Sign Exe
// jobs. The two paths live in its static controls 1039 and 1040, the rows in its CEventList,
// which list 1041 shows. The system menu carries the About item.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "events/event_list.h"
#include "events/event_sounds.h"

class CEventListView;

class CBuilderDlg {
 public:
  // soundPlayer: where the rows' sounds go; the system sounds unless a test says otherwise.
  explicit CBuilderDlg(std::function<void(const std::string&)> soundPlayer = {});
  ~CBuilderDlg();
  CBuilderDlg(const CBuilderDlg&) = delete;
  CBuilderDlg& operator=(const CBuilderDlg&) = delete;

  // Runs the dialog modally until OK, Cancel or the close box ends it; -1 when it cannot be made.
  INT_PTR DoModal(HWND parent = nullptr);
  // The same dialog, modeless, for a caller that runs the messages itself (the tests).
  HWND Create(HWND parent = nullptr);

  HWND GetHwnd() const { return m_hDialog; }
  CEventList& GetEventList() { return m_eventList; }
  // The texts of 1039 and 1040: full Windows paths.
  std::string GetConfigFolder() const;
  std::string GetSourceExecutable() const;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnDestroy();
  bool OnSysCommand(WPARAM command);
  void PaintMinimised();
  void SetControlText(int id, const std::string& text);
  std::string ControlText(int id) const;

  void OnChooseFolder();
  void OnChooseSource();
  void OnBuild();
  void OnSignExe();

  HWND m_hDialog = nullptr;
  CEventSounds m_sounds;  // before the list, which tells it of every row until it goes
  CEventList m_eventList;
  std::unique_ptr<CEventListView> m_pListView;
  HICON m_hBigIcon = nullptr;
  HICON m_hSmallIcon = nullptr;
  bool m_bModal = false;
};
