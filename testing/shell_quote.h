#pragma once
// Words for the shell commands that tests run.
#include <string>

namespace testing_support {

// text as one word of a POSIX shell, whatever it holds: 'it'\''s'.
std::string Quote(const std::string& text);

}  // namespace testing_support
