#pragma once
// The image's settings file (internal to platform/posix): key=value lines in settings.conf.
// Its presence marks a folder as a machine image. Writes go through a temporary file and a
// rename under the image's lock, so readers never see half a file and no update is lost.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::posix {

constexpr const char* kSettingsFileName = "settings.conf";

// Keys in file order.
using Settings = std::vector<std::pair<std::string, std::string>>;

std::string FindSetting(const Settings& settings, const std::string& key,
                        const std::string& fallback);
void PutSetting(Settings& settings, const std::string& key, const std::string& value);
void EraseSetting(Settings& settings, const std::string& key);

// settings.conf of the image at root; false with a message naming the file.
bool ReadSettingsFile(const std::string& root, Settings& settings, std::string& error);
// The same, from a copy kept per image in this process while the file stays the same one
// (device, inode, size and times), so that a change by any process is seen on the next call.
bool ReadSettingsCached(const std::string& root, Settings& settings, std::string& error);
bool WriteSettingsFile(const std::string& root, const Settings& settings, std::string& error);
// Read, change, write, all under the image's lock. change returns false (with a message) to
// leave the file as it was.
bool UpdateSettings(const std::string& root,
                    const std::function<bool(Settings&, std::string&)>& change,
                    std::string& error);

// A setting of the image in use (created on demand); fallback when missing or unreadable.
std::string MachineSetting(const std::string& key, const std::string& fallback);

}  // namespace platform::posix
