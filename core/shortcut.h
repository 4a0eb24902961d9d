#pragma once
// The start-menu shortcuts of the installation. Never throws.
#include <string>

#include "platform/errors.h"

// A shell shortcut to target (made a full path) with the description; the platform's result
// code, negative on failure.
platform::HRESULT CreateShortcut(const std::string& target, const std::string& description,
                                 const std::string& shortcutFile);
