/*
 * Connects WebKit's signals on the native view behind a wxWebView to an IBrowserEvents object, and
 * answers page requests of the "res" scheme. Each signal that reports to that object gets it as
 * user data, and a handler returns TRUE where WebKit's default must not follow. The scheme is
 * registered without user data, so its requests find their object through one pointer shared by
 * the whole process. The scheme comes first, then a view is attached once its native backend
 * exists, and it is detached with the same object.
 */
#include "presetup/view/browser_events.h"

#include <wx/webview.h>

#include <webkit2/webkit2.h>

namespace {

// The object attached last. It is null before the first attach and once that object is detached;
// "res" requests then end in an error.
IBrowserEvents* g_pLocalPageSource = nullptr;

void OnLocalPageRequest(WebKitURISchemeRequest* request, gpointer) {
  const gchar* uri = webkit_uri_scheme_request_get_uri(request);
  std::vector<uint8_t> html;
  if (!g_pLocalPageSource || !uri || !g_pLocalPageSource->LoadLocalPage(uri, html)) {
    GError* error = g_error_new(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
                                "No page of this program: %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // g_bytes_new copies the page, and the stream and the request take references of their own, so
  // the two unrefs below drop only ours.
  GBytes* bytes = g_bytes_new(html.data(), html.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(html.size()), "text/html");
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::string RequestUrl(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto* events = static_cast<IBrowserEvents*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      if (events->OnBeforeNavigate(RequestUrl(decision)))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      const std::string url = RequestUrl(decision);
      webkit_policy_decision_ignore(decision);
      events->OnNewWindow(url);
      return TRUE;
    }
    default:
      return FALSE;  // responses: WebKit's own decision
  }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  // The domain is tested with the code because the numbers of different GError domains may
  // coincide.
  const bool cancelled =
      (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
      (error->domain == WEBKIT_POLICY_ERROR &&
       error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  static_cast<IBrowserEvents*>(data)->OnLoadFailed(uri ? uri : "", cancelled);
  return TRUE;  // no error page of WebKit's own
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // By the commit the response has arrived, so its status can be read; at the start of a load
  // there is none yet.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  int status = 0;
  if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource))
      status = static_cast<int>(webkit_uri_response_get_status_code(response));
  }
  const gchar* uri = webkit_web_view_get_uri(view);
  static_cast<IBrowserEvents*>(data)->OnLoadCommitted(uri ? uri : "", status);
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                       gpointer data) {
  static_cast<IBrowserEvents*>(data)->OnContextMenu();
  return TRUE;  // WebKit's menu (reload, back, open in a new window) stays closed
}

// Runs before WebKit's own key handling: F5 never reaches the browser or the page.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  return event->keyval == GDK_KEY_F5 ? TRUE : FALSE;
}

}  // namespace

void RegisterLocalPageScheme() {
  // The scheme's handler belongs to the process-wide context, so a second dialog in the same
  // process must not register it again.
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "res",
                                         OnLocalPageRequest, nullptr, nullptr);
}

void AttachBrowserEvents(wxWebView* webView, IBrowserEvents* events) {
  g_pLocalPageSource = events;
  GObject* view = G_OBJECT(webView->GetNativeBackend());
  // wxWebView's own decision handler lets some requests through unasked; ours takes its place.
  const guint decidePolicy = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
  // Matching on the signal and on the wxWebView as user data leaves its handlers for other signals
  // connected.
  g_signal_handlers_disconnect_matched(
      view, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA), decidePolicy,
      0, nullptr, nullptr, webView);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), events);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), events);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), events);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), events);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), events);
}

void DetachBrowserEvents(wxWebView* webView, IBrowserEvents* events) {
  // Another browser may have attached since; its pointer must then stay.
  if (g_pLocalPageSource == events) g_pLocalPageSource = nullptr;
  // Matching on the data alone finds the handlers of all signals that were connected with this
  // object.
  g_signal_handlers_disconnect_matched(G_OBJECT(webView->GetNativeBackend()), G_SIGNAL_MATCH_DATA,
                                       0, 0, nullptr, nullptr, events);
}
