#pragma once
// The wizard's pages as rules, without windows: what each page does to the frame's buttons and
// header when it is shown, and how it takes Enter, Escape and its own choices. The faces draw the
// pages' controls and forward their clicks here.
#include <string>

#include "core/resource_ids.h"
#include "events/event_list.h"

class CWizardPage;

// The wizard frame as its pages see it (CWizardFlow).
class IWizardFrame {
 public:
  virtual ~IWizardFrame() = default;
  virtual void EnableBack(bool enable) = 0;
  virtual void EnableNext(bool enable) = 0;
  virtual bool IsNextEnabled() const = 0;
  virtual void OnNext() = 0;       // exactly as a click on Next
  virtual void OnCancel() = 0;     // the exit question
  virtual void OnOkCommand() = 0;  // the dialog's OK command: the end of the wizard
  virtual void SetHeaderTexts(const std::string& title, const std::string& subtitle) = 0;
  // Sets the text of a control on the page being activated.
  virtual void SetPageText(int controlId, const std::string& text) = 0;
  // Ticks or clears an option button or check box of the page.
  virtual void SetPageCheck(const CWizardPage& page, int controlId, bool checked) = 0;
};

class CWizardPage {
 public:
  CWizardPage(IWizardFrame& frame, int templateNumber)
      : m_frame(frame), m_nTemplate(templateNumber) {}
  virtual ~CWizardPage() = default;
  CWizardPage(const CWizardPage&) = delete;
  CWizardPage& operator=(const CWizardPage&) = delete;

  int GetTemplate() const { return m_nTemplate; }

  // The frame shows its "Skip this step" box while a skippable page is shown.
  bool IsSkippable() const { return m_bSkippable; }
  void SetSkippable(bool skippable) { m_bSkippable = skippable; }
  bool IsSkipped() const { return m_bSkipped; }
  void SetSkipped(bool skipped) { m_bSkipped = skipped; }

  // Once, when the frame's window and every page window exist, before any page is shown.
  virtual void OnInitPage() {}
  virtual void OnSkipChanged() {}
  virtual bool CanGoNext() { return true; }
  // Each time just before the page is shown.
  virtual void OnActivatePage() {}
  // Enter inside the page: nothing by default.
  virtual void OnOK() {}
  // Escape inside the page: the exit question by default.
  virtual void OnCancel() { m_frame.OnCancel(); }
  // Whether the page has a control for the keyboard (where it goes when the page is shown);
  // a page without one leaves it to Next.
  virtual bool TakesKeyboard() const { return true; }

 protected:
  IWizardFrame& m_frame;

 private:
  int m_nTemplate;
  bool m_bSkippable = false;
  bool m_bSkipped = false;
};

// The license agreement: Next stays disabled until the user accepts.
class CLicensePageModel : public CWizardPage {
 public:
  static constexpr int kTemplate = IDD_LICENSE_PAGE;
  static constexpr const char* kTitle = "License Agreement";
  static constexpr const char* kSubtitle =
      "In order to install Glaven on your computer you must accept the license agreement";

  explicit CLicensePageModel(IWizardFrame& frame) : CWizardPage(frame, kTemplate) {}

  // The page starts with "I do not a&ccept the agreement" ticked and Next disabled.
  void OnInitPage() override;
  void OnActivatePage() override;
  void OnOK() override;
  // A click on "I &accept the agreement" (true) or "I do not a&ccept the agreement" (false):
  // the one ticked, the other cleared, Next enabled only for the first.
  void SetAccepted(bool accepted);
  bool IsAccepted() const { return m_bAccepted; }

 private:
  bool m_bAccepted = false;  // the page starts with "do not accept" ticked
};

// The summary: the fixed list of what the installation does; Next reads "Finish" here.
class CSummaryPageModel : public CWizardPage {
 public:
  static constexpr int kTemplate = IDD_SUMMARY_PAGE;
  static constexpr int kOperationsControl = IDC_OPERATIONS;

  explicit CSummaryPageModel(IWizardFrame& frame) : CWizardPage(frame, kTemplate) {}

  void OnActivatePage() override;
  bool TakesKeyboard() const override { return false; }

  static std::string Title();  // "Glaven Setup Summary"
  static const char* Subtitle();
  static const char* Operations();
};

// The progress page: holds the list the run reports into; Escape never leaves it, Enter is the
// OK button once the run has returned.
class CProgressPageModel : public CWizardPage {
 public:
  static constexpr int kTemplate = IDD_PROGRESS_PAGE;
  static constexpr const char* kTitle = "Installing product";
  static constexpr const char* kSubtitle = "Setup progress feedback";

  explicit CProgressPageModel(IWizardFrame& frame) : CWizardPage(frame, kTemplate) {}

  void OnActivatePage() override;
  void OnOK() override;
  void OnCancel() override {}

  CEventList& GetEventList() { return m_list; }
  const CEventList& GetEventList() const { return m_list; }

  // The run has returned: Enter now ends the wizard.
  bool IsFinished() const { return m_bFinished; }
  void MarkFinished() { m_bFinished = true; }

 private:
  CEventList m_list;
  bool m_bFinished = false;
};
