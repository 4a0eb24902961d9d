#pragma once
// The base of the wizard's pages and what a page may use of the wizard frame.
#include <string>

#include <wx/panel.h>

class CStaticHeader;

// The wizard frame as its pages see it.
class ISetupFrame {
 public:
  virtual ~ISetupFrame() = default;
  virtual void EnableBack(bool enable) = 0;
  virtual void EnableNext(bool enable) = 0;
  virtual bool IsNextEnabled() const = 0;
  virtual void OnNext() = 0;    // exactly as a click on Next
  virtual void OnCancel() = 0;  // the exit question
  virtual void OnOkCommand() = 0;  // the dialog's OK command (Enter): the end of the wizard
  // The frame's header strip; null once it is gone.
  virtual CStaticHeader* GetHeader() = 0;
};

class CSetupPage : public wxPanel {
 public:
  explicit CSetupPage(ISetupFrame& frame) : m_frame(frame) {}

  // Creates the page window as a child of the frame's window; then OnInitDialog runs.
  bool CreatePage(wxWindow* parent);

  // The frame shows its "Skip this step" box while a skippable page is shown.
  bool m_bSkippable = false;
  bool m_bSkipped = false;

  virtual void OnSkipChanged() {}
  virtual bool CanGoNext() { return true; }
  virtual void OnActivatePage() {}
  // Enter and Escape inside the page. Enter does nothing by default; Escape asks the exit question.
  virtual void OnOK() {}
  virtual void OnCancel() { m_frame.OnCancel(); }

  // A disabled page disables every control on it too.
  bool Enable(bool enable = true) override;

 protected:
  // Builds the page's controls, once.
  virtual bool OnInitDialog() { return true; }
  // Sets the header's texts, each repainted at once; nothing when the header is gone.
  void SetHeaderTexts(const std::string& title, const std::string& subtitle);

  ISetupFrame& m_frame;
};
