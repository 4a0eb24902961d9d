// Sets the installer's cancel event as the notice does when its page's "cancel" is clicked, for
// the Wine suite's test of the cancel protocol (no page can be shown there). Exit 0 when it was
// set, 1 when no installer had made it.
#include "presetup/cancel_event.h"

int main() { return SignalCancelInstall() ? 0 : 1; }
