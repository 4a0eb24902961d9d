#pragma once
// The system's web browser control in a window of ours: created as an OLE control with a client
// site of our own, placed in the window's client area, its events handed on as plain calls. It
// decides nothing: what the notice shows and does is the owner's (IBrowserEvents).
#include <string>

#include <windows.h>

struct IOleObject;
struct IWebBrowser2;
struct IOleInPlaceActiveObject;

class IBrowserEvents {
 public:
  virtual ~IBrowserEvents() = default;
  // Before-navigate (250) of the top frame or a sub-frame; true lets it go on.
  virtual bool OnBeforeNavigate(const std::string& url) = 0;
  // Navigate-error (271); true keeps the browser from showing its own error page.
  virtual bool OnNavigateError(const std::string& url, long status) = 0;
  // Document-complete (259) of the top frame.
  virtual void OnDocumentComplete(const std::string& url) = 0;
  // A link that asks for a window of its own: the control opens none.
  virtual void OnNewWindow(const std::string& url) = 0;
  // A click on an element of class "Buttons" (or inside one), with the element's id.
  virtual void OnButtonClicked(const std::string& id) = 0;
};

class CBrowserSite;

class CBrowserHost {
 public:
  CBrowserHost() = default;
  ~CBrowserHost();
  CBrowserHost(const CBrowserHost&) = delete;
  CBrowserHost& operator=(const CBrowserHost&) = delete;

  // Whether the system has the engine that shows HTML documents (the control without it is
  // created but shows nothing).
  static bool HtmlEngineAvailable();

  // Creates the control over the client area of window; false (with the result in LastResult)
  // when it cannot be created or activated there.
  bool Create(HWND window, IBrowserEvents* events);
  bool Navigate(const std::string& url);
  // Follows the window's client area.
  void FitToWindow();
  // The document's body scroll size; false when there is no document or body.
  bool DocumentSize(int& width, int& height) const;
  // Keys for the control's accelerators (Tab within the page); true when it took the message.
  bool TranslateAccelerator(MSG& message);
  void Destroy();

  HRESULT LastResult() const { return m_hrLast; }

 private:
  void HookDocumentClicks();

  HWND m_hWindow = nullptr;
  IBrowserEvents* m_pEvents = nullptr;
  CBrowserSite* m_pSite = nullptr;
  IOleObject* m_pObject = nullptr;
  IWebBrowser2* m_pBrowser = nullptr;
  DWORD m_dwCookie = 0;
  HRESULT m_hrLast = S_OK;

  friend class CBrowserSite;
};
