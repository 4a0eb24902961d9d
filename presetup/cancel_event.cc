/*
 * Signals the installer's event through a short-lived handle, closed whether or not setting
 * succeeds.
 */
#include "presetup/cancel_event.h"

#include "platform/objects.h"

bool SignalCancelInstall() {
  platform::NamedObject event;
  if (!platform::OpenEvent(kCancelInstallEventName, event)) return false;
  const bool set = event.Set();
  event.Close();
  return set;
}
