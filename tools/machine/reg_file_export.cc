// Writing .reg files the way Windows writes them.
#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/text.h"
#include "tools/machine/reg_file.h"

using namespace platform;

namespace {

// Hex data lines stop at 80 columns, the "\" that continues them included.
constexpr size_t kHexLineLimit = 79;

// Puts a backslash before each backslash and double quote, the two escapes that Quoted in the
// parser accepts: C:\a "b" becomes "C:\\a \"b\"". Line breaks pass through unchanged, so callers
// must rule them out first.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

void AppendHexLine(std::string& out, const std::string& prefix, const std::vector<uint8_t>& data) {
  std::string line = prefix;
  size_t column = Utf16Length(prefix);
  for (size_t i = 0; i < data.size(); ++i) {
    // Each byte counts as three columns, "xx,". The prefix "A"=hex: takes 8, so 23 bytes fit on
    // the first line (8 + 69 = 77) and a 24th would reach 80; a continuation line holds 25.
    if (column + 3 > kHexLineLimit) {
      out += line + "\\\r\n";
      line = "  ";
      column = 2;
    }
    line += fmt::format("{:02x}", data[i]);
    if (i + 1 < data.size()) line += ',';
    column += 3;
  }
  out += line + "\r\n";
}

// A REG_SZ that a quoted string gives back byte for byte: one terminating NUL, no line breaks.
bool AsQuotedText(const std::vector<uint8_t>& data, std::string& text) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  text = FromUtf16LeBytes(data.data(), data.size());
  if (text.find_first_of("\r\n") != std::string::npos) return false;
  // Encoding the text again shows whether anything was lost. The bytes 41 00 have no NUL, come
  // back as 41 00 00 00, differ, and so are written as hex(1):41,00.
  return ToUtf16LeBytes(text, true) == data;
}

std::string ValueLines(const std::string& name, DWORD type, const std::vector<uint8_t>& data) {
  std::string left = name.empty() ? "@" : Quote(name);
  std::string text;
  if (type == REG_SZ && AsQuotedText(data, text)) return left + "=" + Quote(text) + "\r\n";
  // A REG_DWORD of another size has no dword: form and falls through to hex(4):, which keeps its
  // exact bytes.
  if (type == REG_DWORD && data.size() == 4) {
    DWORD v = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
    return fmt::sprintf("%s=dword:%08x\r\n", left, v);
  }
  std::string out;
  // The type number is written in hexadecimal, as HexData reads it: type 11 becomes hex(b).
  AppendHexLine(out, type == REG_BINARY ? left + "=hex:" : fmt::sprintf("%s=hex(%x):", left, type),
                data);
  return out;
}

bool ExportKey(const RegKeyName& key, std::string& out, std::string& error) {
  RegKey h;
  if (LONG rc = RegOpenKeyEx(key.root, key.subKey, KEY_READ, h.Receive())) {
    error = fmt::format("{}: {}", key.display, RegErrorText(static_cast<DWORD>(rc)));
    return false;
  }
  out += "[" + key.display + "]\r\n";
  LONG rc = ERROR_SUCCESS;
  for (DWORD i = 0; rc == ERROR_SUCCESS; ++i) {
    std::string name;
    DWORD chars = 16384, type = 0, size = 0;
    // The first call only learns the size and the second fetches the data; chars is set again
    // because the first may have changed it.
    rc = RegEnumValue(h.Get(), i, name, chars, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) break;
    std::vector<uint8_t> data(size);
    chars = 16384;
    rc = RegEnumValue(h.Get(), i, name, chars, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS) break;
    data.resize(size);
    // Value names have no hex form, so a line break in one would split the line and the file could
    // not be read back.
    if (name.find_first_of("\r\n") != std::string::npos) {
      error = fmt::format("{}: a value name with a line break cannot be written to a .reg file",
                          key.display);
      return false;
    }
    out += ValueLines(name, type, data);
  }
  out += "\r\n";
  std::vector<std::string> subkeys;
  // Running out of items is the normal end of the value loop. Any other code skips the subkey loop
  // and is reported below, since both loops share rc.
  if (rc == ERROR_NO_MORE_ITEMS) {
    rc = ERROR_SUCCESS;
    for (DWORD i = 0; rc == ERROR_SUCCESS; ++i) {
      std::string name;
      rc = RegEnumKey(h.Get(), i, name);
      if (rc == ERROR_SUCCESS) subkeys.push_back(name);
    }
  }
  h.Close();  // not held while the subkeys are exported
  if (rc != ERROR_NO_MORE_ITEMS) {
    error = fmt::format("{}: {}", key.display, RegErrorText(static_cast<DWORD>(rc)));
    return false;
  }
  for (const std::string& name : subkeys)
    if (!ExportKey(SubkeyName(key, name), out, error)) return false;
  return true;
}

}  // namespace

bool ExportRegFile(const RegKeyName& key, std::vector<uint8_t>& bytes, std::string& error) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  if (!ExportKey(key, text, error)) return false;
  // bytes is assigned only once the whole tree has been exported, so a failure leaves the caller's
  // vector as it was.
  bytes = {0xFF, 0xFE};
  std::vector<uint8_t> body = ToUtf16LeBytes(text, false);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return true;
}

std::string RegErrorText(DWORD code) {
  if (code == ERROR_FILE_NOT_FOUND)
    return "The system was unable to find the specified registry key or value.";
  std::string text = FormatSystemMessage(static_cast<HRESULT>(code));
  return text.empty() ? fmt::format("error {}", code) : text;
}
