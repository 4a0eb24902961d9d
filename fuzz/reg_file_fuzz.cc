// The .reg file reader on any bytes: every file is either a list of operations, each naming its
// line, or refused with a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/machine/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<RegFileOp> ops;
  std::string error;
  if (!ParseRegFile(bytes, ops, error)) {
    if (error.empty()) {
      std::fprintf(stderr, ".reg reader: a refusal without a message\n");
      std::abort();
    }
    return 0;
  }
  int line = 0;
  for (const RegFileOp& op : ops) {
    if (op.line < line || op.line < 1) {
      std::fprintf(stderr, ".reg reader: operation lines out of order\n");
      std::abort();
    }
    line = op.line;
  }
  return 0;
}
