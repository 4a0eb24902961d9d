/*
 * Loads the agreement from the program's own resources and converts it, with the conversion kept
 * apart so it works on plain bytes.
 */
#include "installer/license_text.h"

#include <algorithm>

#include "platform/resources.h"
#include "platform/text.h"

namespace {

constexpr char kAgreementType[] = "TXT";
constexpr int kAgreementNumber = 474;

}  // namespace

std::string AgreementTextFromBytes(const std::vector<uint8_t>& bytes) {
  // Without a zero byte this is the end, so the whole vector counts.
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return platform::Latin1ToUtf8(std::string(bytes.begin(), end));
}

std::string LoadAgreementText() {
  std::vector<uint8_t> bytes;
  if (!platform::LoadOwnResource(kAgreementType, kAgreementNumber, bytes)) return std::string();
  return AgreementTextFromBytes(bytes);
}
