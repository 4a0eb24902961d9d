#pragma once
// The rows that a fresh installation of the example (examples/glaven) writes to the setup log,
// after the run's own first row: written once, in testing/fixtures/data/example_fresh_install_log.txt,
// for the unit, end-to-end and Wine tests alike.
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// appData: the user's application data folder, where the package's two script records go; none
// for a package built without them (their rows are left out).
std::vector<std::string> ExampleFreshInstallLog(const std::optional<std::string>& appData);

}  // namespace testing_support
