/*
 * Picks the message page address by parsing the built URL and the override with GLib and joining
 * their parts, keeping the built URL whenever a step fails.
 */
#include "presetup/message_page.h"

#include <cstdlib>

#include <glib.h>

#ifndef GLAVEN_MESSAGE_PAGE_URL
#error "GLAVEN_MESSAGE_PAGE_URL comes from the build"
#endif

std::string MessagePageUrlFrom(const std::string& builtUrl, const std::string& serverOverride) {
  if (serverOverride.empty()) return builtUrl;
  GUri* server = g_uri_parse(serverOverride.c_str(), G_URI_FLAGS_NONE, nullptr);
  GUri* built = g_uri_parse(builtUrl.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  std::string url = builtUrl;
  // Host and query can be null and are tested as pointers; a parsed path is never null, only
  // empty.
  if (server && built && g_uri_get_host(server) && *g_uri_get_host(server) &&
      (g_uri_get_path(server)[0] == '\0' || std::string(g_uri_get_path(server)) == "/") &&
      !g_uri_get_query(server)) {
    // A server without a port gives -1, which g_uri_join leaves out. The encoded flag keeps
    // escapes such as %20 in the built path as they are.
    char* joined = g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(server), nullptr,
                              g_uri_get_host(server), g_uri_get_port(server),
                              g_uri_get_path(built), g_uri_get_query(built), nullptr);
    if (joined) url = joined;
    g_free(joined);
  }
  if (server) g_uri_unref(server);
  if (built) g_uri_unref(built);
  return url;
}

std::string MessagePageUrl() {
  const char* server = std::getenv(kMessageServerVariable);
  return MessagePageUrlFrom(GLAVEN_MESSAGE_PAGE_URL, server ? server : "");
}
