#include "installer/standard_error.h"

#include <cstdio>

#include "installer/process_values.h"
#include "platform/text.h"

void TellOnStandardError(const std::string& text) {
  const std::string line = GetMessageBoxCaption() + ": " + platform::MakeOneLine(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
