/*
 * Wraps text in single quotes, closing and reopening them around each embedded quote.
 */
#include "testing/shell_quote.h"

namespace testing_support {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace testing_support
