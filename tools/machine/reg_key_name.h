#pragma once
// Key names as reg.exe takes them: "HKLM\SOFTWARE\X", "HKEY_LOCAL_MACHINE\SOFTWARE\X", "HKCU".
#include <string>

#include "platform/registry.h"

struct RegKeyName {
  platform::HKEY root = 0;
  std::string subKey;   // below the root, without a trailing backslash; empty for the root
  std::string display;  // "HKEY_LOCAL_MACHINE\SOFTWARE\X"
};

// False with a message when the root is unknown or the name is a remote one.
bool ParseRegKeyName(const std::string& text, RegKeyName& key, std::string& error);

// The name of a subkey of key.
RegKeyName SubkeyName(const RegKeyName& key, const std::string& name);
