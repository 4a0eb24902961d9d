#include <string>

#include "builder/builder_jobs.h"

std::string BuildOutputName(const std::string& chosenPath) {
  static const std::string kExe = ".exe";
  // ".exe" is ASCII, so at least 5 bytes ending in it are at least 5 characters.
  if (chosenPath.size() >= kExe.size() + 1 &&
      chosenPath.compare(chosenPath.size() - kExe.size(), kExe.size(), kExe) == 0)
    return chosenPath;
  return chosenPath + kExe;
}

std::string SignedTempName(const std::string& sourceExe) {
  // Step back over four characters, not bytes, so that a UTF-8 sequence is never split.
  size_t pos = sourceExe.size();
  for (int chars = 0; chars < 4 && pos > 0; ++chars) {
    --pos;
    while (pos > 0 && (static_cast<unsigned char>(sourceExe[pos]) & 0xC0) == 0x80) --pos;
  }
  return sourceExe.substr(0, pos) + "Signed" + sourceExe.substr(pos);
}

std::string PartialOutputName(const std::string& outputPath) { return outputPath + ".partial"; }
