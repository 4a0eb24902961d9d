// The Windows side of the test fixtures: the machine is the system itself under a test root of
// the test's own. C: is drive_c in a temporary folder, the registry's roots are keys below
// HKCU\Software\Glaven test roots, both made with Windows XP's defaults and removed afterwards.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/common/xp_folders.h"
#include "platform/common/xp_registry.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win32/test_root.h"
#include "testing/temp_folder.h"
#include "testing/temp_machine.h"

namespace testing_support {

namespace {

namespace fs = std::filesystem;
using platform::win32::TestRoot;

constexpr const char* kTestKeys = "Software\\Glaven test roots";
const char* const kRootNames[] = {"HKCR", "HKCU", "HKLM", "HKU"};

// The test roots of the machines alive, the newest in force (a test may make a fresh one for
// each of its cases), each with its key below kTestKeys.
struct Made {
  std::unique_ptr<TestRoot> root;
  std::string key;
};
std::vector<Made> g_roots;

void Require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("cannot make the test root: " + what);
}

void WriteDefaults() {
  for (const auto& v : platform::common::XpRegistryDefaults()) {
    platform::RegKey key;
    Require(platform::RegCreateKeyEx(v.root, v.key, platform::REG_OPTION_NON_VOLATILE,
                                     platform::KEY_ALL_ACCESS, key.Receive(),
                                     nullptr) == platform::ERROR_SUCCESS,
            std::string("registry key ") + v.key);
    if (!v.name) continue;
    const std::vector<uint8_t> data = v.type == platform::REG_MULTI_SZ
                                          ? platform::MakeMultiString(v.strings)
                                          : platform::ToUtf16LeBytes(v.strings.at(0), true);
    Require(platform::RegSetValueEx(key.Get(), v.name, v.type, data.data(),
                                    static_cast<platform::DWORD>(data.size())) ==
                platform::ERROR_SUCCESS,
            std::string("registry value ") + v.name);
  }
}

}  // namespace

TempMachine::TempMachine(const std::string& os) : dir_(MakeTempFolder()), root_(dir_) {
  auto root = std::make_unique<TestRoot>();
  root->scratch = dir_;
  root->drive = dir_ + "\\drive_c";
  root->os = os;
  const std::string testKey = std::string(kTestKeys) + "\\" + fs::path(dir_).filename().string();
  // The keys first, on the system's own registry; the short spelling from the system's paths.
  platform::win32::SetTestRoot(nullptr);
  std::string scratchShort;
  if (platform::GetShortPathName(dir_, scratchShort) && scratchShort != dir_)
    root->scratchShort = scratchShort;
  for (int i = 0; i < 4; ++i) {
    platform::HKEY key = 0;
    Require(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, testKey + "\\" + kRootNames[i],
                                     platform::REG_OPTION_NON_VOLATILE, platform::KEY_ALL_ACCESS,
                                     key, nullptr) == platform::ERROR_SUCCESS,
            "HKCU\\" + testKey);
    root->roots[i] = reinterpret_cast<void*>(key);
  }
  TestRoot* made = root.get();
  g_roots.push_back({std::move(root), testKey});
  platform::win32::SetTestRoot(made);
  // For the stand-in programs the test starts (testing/inherited_test_root.h).
  SetEnvironment("GLAVEN_TEST_ROOT", dir_ + "|" + testKey);
  WriteDefaults();
  std::error_code ec;
  for (const auto& folder : platform::common::SpecialFolderTable()) {
    const std::string path = platform::common::DefaultSpecialFolder(folder.csidl, made->user);
    fs::create_directories(Host(path), ec);
  }
  std::string temp;
  platform::GetTempPath(temp);
  fs::create_directories(Host(temp), ec);
}

TempMachine::~TempMachine() {
  platform::win32::SetTestRoot(nullptr);
  for (auto it = g_roots.begin(); it != g_roots.end(); ++it) {
    if (it->root->scratch != dir_) continue;
    for (void* key : it->root->roots)
      platform::RegCloseKey(reinterpret_cast<platform::HKEY>(key));
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, it->key);
    g_roots.erase(it);
    break;
  }
  if (!g_roots.empty()) platform::win32::SetTestRoot(g_roots.back().root.get());
  SetEnvironment("GLAVEN_TEST_ROOT",
                 g_roots.empty() ? "" : g_roots.back().root->scratch + "|" + g_roots.back().key);
  RemoveTempFolder(dir_);
}

std::string TempMachine::Host(const std::string& windowsPath) const {
  std::string host;
  platform::TranslatePath(windowsPath, host);
  return host;
}

std::string ProductStandIn(const std::string& name) {
  return std::string(GLAVEN_FIXTURE_DIR) + "/product/" + name;
}

void PutOurProgramsOnPath() {}

void SetEnvironment(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());  // empty removes it
}

int RunCommand(const std::string& command, std::string* output) {
  std::string full = command + " 2>&1";
  FILE* pipe = _popen(full.c_str(), "rb");
  if (!pipe) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = _pclose(pipe);
  if (output) *output = out;
  return status;
}

}  // namespace testing_support
