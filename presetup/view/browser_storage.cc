#include "presetup/view/browser_storage.h"

#include <glib.h>

void KeepBrowserStorageOff() {
  // Below a device file: making the folder fails for every user, root included.
  g_setenv("XDG_CACHE_HOME", "/dev/null/GlavenPreSetup", TRUE);
  g_setenv("XDG_DATA_HOME", "/dev/null/GlavenPreSetup", TRUE);
}
