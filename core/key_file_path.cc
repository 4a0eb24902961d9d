// Where the key files lie: shared by both signature variants.
#include "core/signature.h"

std::string KeyFilePath(const std::string& folder, const std::string& fileName) {
  if (folder.empty()) return fileName;
  // A backslash anywhere or a leading drive letter picks '\\' as the separator: "C:keys" gives
  // "C:keys\\name", while "keys" gives "keys/name".
  bool windowsForm = folder.find('\\') != std::string::npos ||
                     (folder.size() >= 2 && folder[1] == ':' &&
                      ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')));
  char last = folder.back();
  // A second separator is not added here.
  if (last == '\\' || last == '/') return folder + fileName;
  return folder + (windowsForm ? '\\' : '/') + fileName;
}
