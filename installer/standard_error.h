#pragma once
// What the installer says on standard error, where whoever started a silent run looks first.
#include <string>

// "GlavenSetup: text" as one line: controls and line breaks in the text show as '?', so that
// nothing from outside (an argument, a record's name) can start a line of its own.
void TellOnStandardError(const std::string& text);
