#include "testing/driver_script.h"

#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace testing_support {

std::string DriverLibraryPath() { return GLAVEN_SOURCE_DIR "/testing/view/x_driver.sh"; }

int RunDriverScript(const std::string& dir, const std::string& script, std::string& output) {
  WriteTextFile(dir + "/drive.sh", "cd " + Quote(dir) + " || exit 1\n. " +
                                       Quote(DriverLibraryPath()) + "\n" + script);
  // The start number spreads tests that run side by side over different displays.
  return RunCommand("xvfb-run -a -n $((100 + $$ % 800)) -s '-screen 0 1280x1024x24 -nolisten tcp' "
                    "bash " + Quote(dir + "/drive.sh"),
                    &output);
}

}  // namespace testing_support
