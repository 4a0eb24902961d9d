/*
 * Reads the expected log rows from the fixture and puts the caller's folder in place of the
 * $(CSIDL_APPDATA) mark, or drops the rows that carry it when no folder is given.
 */
#include "testing/example_log.h"

#include <fstream>

namespace testing_support {

std::vector<std::string> ExampleFreshInstallLog(const std::optional<std::string>& appData) {
  static const std::string kAppData = "$(CSIDL_APPDATA)";
  std::ifstream in(GLAVEN_SOURCE_DIR "/testing/fixtures/data/example_fresh_install_log.txt");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t at = line.find(kAppData);
    if (at != std::string::npos) {
      if (!appData) continue;
      line.replace(at, kAppData.size(), *appData);
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace testing_support
