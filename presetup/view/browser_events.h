#pragma once
// The notice's hold on its WebKit browser, below what wxWebView offers: every navigation request
// is decided here (wxWebView leaves out some of the browser's own, such as the first page), a
// failed load shows no error page of WebKit's own, an HTTP error status counts as a failed load
// as it did in the Windows browser, and the right button opens our window menu instead of
// WebKit's.
#include <string>

class wxWebView;

class IBrowserEvents {
 public:
  virtual ~IBrowserEvents() = default;
  // A navigation request of the browser; true lets it go on.
  virtual bool OnBeforeNavigate(const std::string& url) = 0;
  // A link that asks for a window of its own (target "_blank"); the browser opens none.
  virtual void OnNewWindow(const std::string& url) = 0;
  // A page's load failed; cancelled when it was stopped (by a newer load or a refused response).
  virtual void OnLoadFailed(const std::string& url, bool cancelled) = 0;
  // The page's first data arrived; httpStatus is 0 for pages that are not fetched over HTTP.
  virtual void OnLoadCommitted(const std::string& url, int httpStatus) = 0;
  // The right button was pressed over the page.
  virtual void OnContextMenu() = 0;
};

// Call right after wxWebView::Create, before the first page has been asked for.
void AttachBrowserEvents(wxWebView* webView, IBrowserEvents* events);
void DetachBrowserEvents(wxWebView* webView, IBrowserEvents* events);
