#pragma once
// The notice's hold on its WebKit browser, below what wxWebView offers: every navigation request
// is decided here (wxWebView leaves out some of the browser's own, such as the first page), a
// failed load shows no error page of WebKit's own, F5 never reaches it, pages of the "res" scheme come from us, an HTTP error status counts as a failed load
// as it did in the Windows browser, and the right button opens our window menu instead of
// WebKit's.
#include <cstdint>
#include <string>
#include <vector>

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
  // A "res" address: false when it names no page of ours.
  virtual bool LoadLocalPage(const std::string& url, std::vector<uint8_t>& html) = 0;
};

// Call before the browser is created. "res" addresses are served by the browser that was last
// attached (the browser's engine keeps one handler per scheme for the whole process).
void RegisterLocalPageScheme();

// Call right after wxWebView::Create, before the first page has been asked for; detach before
// the events object goes away.
void AttachBrowserEvents(wxWebView* webView, IBrowserEvents* events);
void DetachBrowserEvents(wxWebView* webView, IBrowserEvents* events);
