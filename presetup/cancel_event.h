#pragma once
// The one bit the notice hands back to the installer: the installer creates this event before it
// starts the notice and tests it after the notice has ended.
constexpr char kCancelInstallEventName[] = "GLAVEN_CANCEL_INSTALL_EVENT";

// Opens the event (never creating it) and sets it. False when no installer made it (the notice was
// started alone) or it cannot be set.
bool SignalCancelInstall();
