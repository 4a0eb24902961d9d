/*
 * Turns registry types and data into text and back. One table gives the type names for both
 * directions, and the data functions each switch on the type, with plain hex digits for types that
 * have no form of their own. Formatting cannot fail: a number of unexpected size is shown as hex
 * digits. Parsing can, and then returns false with a message.
 */
#include "tools/machine/reg_value_text.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/text.h"

using platform::DWORD;

namespace {

constexpr DWORD kDwordBigEndian = 5;
constexpr DWORD kLink = 6;
constexpr DWORD kResourceList = 8;
constexpr DWORD kFullResourceDescriptor = 9;
constexpr DWORD kResourceRequirementsList = 10;

struct TypeEntry {
  DWORD type;
  const char* name;
  // False for types that RegTypeName can show but RegTypeFromName does not accept.
  bool addable;
};
const TypeEntry kTypes[] = {
    {platform::REG_NONE, "REG_NONE", true},
    {platform::REG_SZ, "REG_SZ", true},
    {platform::REG_EXPAND_SZ, "REG_EXPAND_SZ", true},
    {platform::REG_BINARY, "REG_BINARY", true},
    {platform::REG_DWORD, "REG_DWORD", true},
    {kDwordBigEndian, "REG_DWORD_BIG_ENDIAN", false},
    {kLink, "REG_LINK", false},
    {platform::REG_MULTI_SZ, "REG_MULTI_SZ", true},
    {kResourceList, "REG_RESOURCE_LIST", false},
    {kFullResourceDescriptor, "REG_FULL_RESOURCE_DESCRIPTOR", false},
    {kResourceRequirementsList, "REG_RESOURCE_REQUIREMENTS_LIST", false},
    {platform::REG_QWORD, "REG_QWORD", true},
};

std::string HexDigits(const std::vector<uint8_t>& data) {
  std::string out;
  for (uint8_t b : data) out += fmt::format("{:02X}", b);
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal, or hexadecimal after "0x"; no sign, nothing after the digits, no overflow.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
  // "0x" alone is too short to count as hexadecimal; it is read as decimal and fails at the "x".
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  size_t start = hex ? 2 : 0;
  if (text.size() == start) return false;
  uint64_t base = hex ? 16 : 10;
  value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    int digit = HexValue(text[i]);
    // HexValue also knows a to f, so the second test is what refuses them in a decimal number.
    if (digit < 0 || static_cast<uint64_t>(digit) >= base) return false;
    // Tests before multiplying, so value cannot overflow. With max 4294967295 and value 429496729,
    // the digit 5 passes, but 6 gives a limit of 429496728 and is refused.
    if (value > (max - static_cast<uint64_t>(digit)) / base) return false;
    value = value * base + static_cast<uint64_t>(digit);
  }
  return true;
}

}  // namespace

std::string RegTypeName(DWORD type) {
  for (const TypeEntry& t : kTypes)
    if (t.type == type) return t.name;
  return fmt::sprintf("0x%x", type);
}

bool RegTypeFromName(const std::string& name, DWORD& type) {
  for (const TypeEntry& t : kTypes) {
    if (t.addable && platform::EqualsNoCase(name, t.name)) {
      type = t.type;
      return true;
    }
  }
  return false;
}

std::string FormatRegData(DWORD type, const std::vector<uint8_t>& data) {
  switch (type) {
    case platform::REG_SZ:
    case platform::REG_EXPAND_SZ:
      return platform::FromUtf16LeBytes(data.data(), data.size());
    case platform::REG_MULTI_SZ: {
      std::string out;
      for (const std::string& s : platform::SplitMultiString(data.data(), data.size()))
        out += (out.empty() ? "" : "\\0") + s;
      return out;
    }
    case platform::REG_DWORD:
    case kDwordBigEndian:
      if (data.size() == 4) {
        // The bytes 00 00 01 00 show as 0x10000 for REG_DWORD and as 0x100 for the big-endian
        // type.
        DWORD v = type == platform::REG_DWORD
                      ? data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24
                      : data[3] | data[2] << 8 | data[1] << 16 | static_cast<DWORD>(data[0]) << 24;
        return fmt::sprintf("0x%x", v);
      }
      break;
    case platform::REG_QWORD:
      if (data.size() == 8) {
        uint64_t v = 0;
        // Goes from the last byte to the first because the data is stored with the low byte first.
        for (int i = 7; i >= 0; --i) v = v << 8 | data[static_cast<size_t>(i)];
        return fmt::sprintf("0x%llx", static_cast<unsigned long long>(v));
      }
      break;
    default:
      break;
  }
  return HexDigits(data);
}

bool ParseRegData(DWORD type, const std::string& text, const std::string& separator,
                  std::vector<uint8_t>& data, std::string& error) {
  // On a failure data may be left empty or hold the pairs read so far, so use it only on true.
  data.clear();
  switch (type) {
    case platform::REG_SZ:
    case platform::REG_EXPAND_SZ:
      data = platform::ToUtf16LeBytes(text, true);
      return true;
    case platform::REG_MULTI_SZ: {
      std::vector<std::string> strings;
      size_t start = 0;
      while (start < text.size()) {
        // A separator at the very end is accepted, as the loop stops there; one at the start or
        // two in a row leave an empty string and are refused. Empty text gives a list without
        // strings.
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end == start) {
          // An empty string would end the list early and lose what follows it.
          error = fmt::format("Invalid data for REG_MULTI_SZ: \"{}\" holds an empty string", text);
          return false;
        }
        strings.push_back(text.substr(start, end - start));
        start = end + separator.size();
      }
      data = platform::MakeMultiString(strings);
      return true;
    }
    case platform::REG_DWORD:
    case platform::REG_QWORD: {
      bool dword = type == platform::REG_DWORD;
      uint64_t v = 0;
      // Empty text is accepted and gives 0.
      if (!text.empty() && !ParseNumber(text, dword ? 0xFFFFFFFFull : ~0ull, v)) {
        error = fmt::format(
            "Invalid data for {}: \"{}\" (a decimal number or 0x followed by hex digits)",
            dword ? "REG_DWORD" : "REG_QWORD", text);
        return false;
      }
      // Low byte first, 4 or 8 bytes: 258 as REG_DWORD becomes 02 01 00 00.
      for (int i = 0; i < (dword ? 4 : 8); ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
      return true;
    }
    default:
      if (text.size() % 2 != 0) {
        error = fmt::format("Invalid data for {}: \"{}\" (hex digits in pairs)", RegTypeName(type),
                            text);
        return false;
      }
      // Each pair of digits makes one byte, the first digit its high half: "1F" gives 31. Empty
      // text gives empty data.
      for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
          error = fmt::format("Invalid data for {}: \"{}\" (hex digits in pairs)",
                              RegTypeName(type), text);
          return false;
        }
        data.push_back(static_cast<uint8_t>(hi << 4 | lo));
      }
      return true;
  }
}
