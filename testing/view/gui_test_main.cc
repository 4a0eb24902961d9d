// main() of the in-process window tests. Each test program runs under an X server of its own
// (so tests may run side by side and never show on the developer's screen) and opens wx once.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "testing/shell_quote.h"

namespace {

constexpr char kUnderServerVariable[] = "GLAVEN_GUI_TEST_SERVER";

bool IsListingOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--gtest_list_tests") return true;
  }
  return false;
}

// Starts the same program again under xvfb-run; the start number spreads parallel tests over
// different displays.
int RunUnderOwnServer(int argc, char** argv) {
  std::string command =
      "n=$((200 + $$ % 700)); " + std::string(kUnderServerVariable) +
      "=1 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 "
      "xvfb-run -a -n $n "
      "-s '-screen 0 1280x1024x24 -nolisten tcp'";
  for (int i = 0; i < argc; ++i) command += " " + testing_support::Quote(argv[i]);
  const int status = std::system(command.c_str());
  if (status == -1) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Listing the tests (at build time) needs no display.
  const bool listingOnly = IsListingOnly(argc, argv);
  if (!listingOnly && !std::getenv(kUnderServerVariable)) return RunUnderOwnServer(argc, argv);

  testing::InitGoogleTest(&argc, argv);
  if (listingOnly) return RUN_ALL_TESTS();

  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "the window tests cannot open the display\n");
    return 1;
  }
  wxInitAllImageHandlers();
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}
