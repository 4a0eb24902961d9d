// Whole-file reads and writes of the tests and where their programs lie, the same on every
// platform.
#include <fstream>
#include <iterator>
#include <sstream>

#include "testing/temp_machine.h"

namespace testing_support {

std::string ProgramPath(const std::string& name) {
#ifdef _WIN32
  return std::string(GLAVEN_BIN_DIR) + "/" + name + ".exe";
#else
  return std::string(GLAVEN_BIN_DIR) + "/" + name;
#endif
}

std::string ReadTextFile(const std::string& hostPath) {
  // Binary mode keeps line ends as they are stored, on Windows too.
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream ss;
  // For an empty file or one that did not open, this inserts nothing and sets the failbit of ss;
  // str() then still gives an empty string.
  ss << in.rdbuf();
  return ss.str();
}

std::vector<uint8_t> ReadBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteTextFile(const std::string& hostPath, const std::string& text) {
  // Opening for output alone also truncates, so nothing of a longer old text remains.
  std::ofstream out(hostPath, std::ios::binary);
  out << text;
}

}  // namespace testing_support
