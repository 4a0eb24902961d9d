/*
 * Creates a randomly named folder for a test and later removes it with its contents. Creation
 * throws after a hundred failed tries, while removal goes on past file system errors.
 */
#include "testing/temp_folder.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testing_support {

std::string MakeTempFolder() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("glaven-test-" + std::to_string(rd()));
    std::error_code ec;
    // An existing folder makes create_directory return false, so a name already taken leads to
    // another try.
    if (fs::create_directory(p, ec)) return p.string();
  }
  throw std::runtime_error("cannot create a temporary folder");
}

void RemoveTempFolder(const std::string& folder) {
  std::error_code ec;
  // Tests may leave read-only files behind: make everything writable before removing.
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(folder, ec);
}

}  // namespace testing_support
