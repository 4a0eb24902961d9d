// Reading .reg files and carrying them out in one transaction.
#include <fmt/format.h>

#include "platform/text.h"
#include "tools/machine/reg_file.h"

using namespace platform;

namespace {

constexpr const char* kHeader5 = "Windows Registry Editor Version 5.00";
constexpr const char* kHeader4 = "REGEDIT4";

// The BOM FF FE selects UTF-16LE. Anything else is taken as bytes, with a UTF-8 BOM skipped: UTF-8
// if the whole text is valid, Latin-1 otherwise. A lone E9 before an ASCII letter is not UTF-8, so
// the entire file is then read as Latin-1.
bool DecodeText(const std::vector<uint8_t>& b, std::string& text, std::string& error) {
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    if (b.size() % 2 != 0) {
      error = "the file ends in the middle of a UTF-16 character";
      return false;
    }
    std::u16string u;
    for (size_t i = 2; i + 1 < b.size(); i += 2) u += static_cast<char16_t>(b[i] | b[i + 1] << 8);
    text = Utf16ToUtf8(u);
    return true;
  }
  size_t start = b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
  std::string raw(b.begin() + static_cast<std::ptrdiff_t>(start), b.end());
  text = IsValidUtf8(raw) ? raw : Latin1ToUtf8(raw);
  return true;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t z = s.find_last_not_of(" \t");
  return s.substr(a, z - a + 1);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// At most 8 digits fit the 32-bit value, so callers must not pass a larger maxDigits. value may
// hold a partial result after a failure; "1g" leaves 1.
bool ParseHexNumber(const std::string& s, size_t maxDigits, uint32_t& value) {
  if (s.empty() || s.size() > maxDigits) return false;
  value = 0;
  for (char c : s) {
    int d = HexValue(c);
    if (d < 0) return false;
    value = value << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

bool StartsWithNoCase(const std::string& s, size_t pos, const char* prefix) {
  std::string p = prefix;
  // pos must not exceed s.size(), or the unsigned subtraction would wrap.
  return s.size() - pos >= p.size() && EqualsNoCase(s.substr(pos, p.size()), p);
}

// Reads the lines once, from top to bottom, and appends one operation per key or value line. The
// latest [key] line sets key_, which the value lines below it take over. ops_ refers to the
// caller's vector, which must outlive the parser.
class RegFileParser {
 public:
  RegFileParser(std::vector<std::string> lines, std::vector<RegFileOp>& ops)
      : lines_(std::move(lines)), ops_(ops) {}

  bool Parse(std::string& error) {
    if (lines_.empty()) return Fail(1, "the file is empty", error);
    std::string header = Trim(lines_[0]);
    if (header == kHeader5) {
      ansi_ = false;
    } else if (header == kHeader4) {
      ansi_ = true;
    } else {
      return Fail(
          1, fmt::format("the file does not start with \"{}\" (nor \"{}\")", kHeader5, kHeader4),
          error);
    }
    // index_ is a member and not a local because HexData moves it over continuation lines; the
    // loop then goes on after the last line of that value.
    for (index_ = 1; index_ < lines_.size(); ++index_) {
      std::string line = Trim(lines_[index_]);
      if (line.empty() || line[0] == ';') continue;
      bool ok = line[0] == '[' ? KeyLine(line, error)
                : line[0] == '"' || line[0] == '@'
                    ? ValueLine(line, error)
                    : Fail(LineNumber(), "neither a [key], a value nor a ; comment", error);
      if (!ok) return false;
    }
    return true;
  }

 private:
  // Counts physical lines from 1. Inside a continued value it names the line reached, whereas
  // op.line, set beforehand, keeps the line where the value began.
  int LineNumber() const { return static_cast<int>(index_) + 1; }

  static bool Fail(int line, const std::string& what, std::string& error) {
    error = fmt::format("line {}: {}", line, what);
    return false;
  }

  bool KeyLine(const std::string& line, std::string& error) {
    // The line is already trimmed and starts with "[", so passing this test means at least two
    // characters and the length below cannot wrap.
    if (line.back() != ']')
      return Fail(LineNumber(), "a key name without its closing \"]\"", error);
    std::string name = line.substr(1, line.size() - 2);
    // "[-HKCU\X]" yields the name "-HKCU\X"; the minus marks a deletion and is removed before the
    // name is parsed.
    bool deletion = !name.empty() && name[0] == '-';
    if (deletion) name.erase(0, 1);
    RegKeyName key;
    std::string why;
    // ParseRegKeyName silently drops trailing backslashes, so a name ending in one has to be
    // refused before the call.
    if (name.empty() || name.back() == '\\' || !ParseRegKeyName(name, key, why))
      return Fail(LineNumber(), fmt::format("\"{}\" is not a key name", name), error);
    if (deletion && key.subKey.empty())
      return Fail(LineNumber(), fmt::format("the root key {} cannot be deleted", key.display),
                  error);
    RegFileOp op;
    op.kind = deletion ? RegFileOp::kDeleteKey : RegFileOp::kCreateKey;
    op.line = LineNumber();
    op.key = key;
    ops_.push_back(op);
    // After a deletion no values may follow until the next [key] line. ApplyRegFile relies on
    // this: it writes values through the handle of the last created key.
    haveKey_ = !deletion;
    key_ = key;
    return true;
  }

  // A quoted text from pos (at the opening quote); pos ends after the closing quote.
  bool Quoted(const std::string& line, size_t& pos, std::string& text, std::string& error) {
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
      char c = line[pos];
      if (c == '"') {
        ++pos;
        return true;
      }
      if (c == '\\') {
        // The bounds test comes first, so a backslash at the very end of the line is an error and
        // line[pos + 1] is not read.
        if (pos + 1 >= line.size() || (line[pos + 1] != '\\' && line[pos + 1] != '"'))
          return Fail(LineNumber(), "a backslash in a quoted text stands only before \\ or \"",
                      error);
        // The escaped character skips the quote test above, so \" adds a quote and does not end
        // the text.
        c = line[++pos];
      }
      text += c;
    }
    return Fail(LineNumber(), "a quoted text without its closing quote", error);
  }

  bool ValueLine(const std::string& line, std::string& error) {
    if (!haveKey_) return Fail(LineNumber(), "a value before any [key] line", error);
    RegFileOp op;
    op.line = LineNumber();
    op.key = key_;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (!Quoted(line, pos, op.name, error)) {
      return false;
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=')
      return Fail(LineNumber(), "a value name without \"=\"", error);
    std::string data = Trim(line.substr(pos + 1));
    if (data == "-") {
      op.kind = RegFileOp::kDeleteValue;
    } else if (!data.empty() && data[0] == '"') {
      std::string text;
      size_t at = 0;
      if (!Quoted(data, at, text, error)) return false;
      // Quoted leaves at just past the closing quote. Trailing blanks were trimmed, so anything
      // left over is stray text, a ; comment included.
      if (at != data.size()) return Fail(LineNumber(), "text after the closing quote", error);
      op.kind = RegFileOp::kSetValue;
      op.type = REG_SZ;
      // The terminating NUL is added here, as the quoted form leaves it out; AsQuotedText chooses
      // that form only for data with one.
      op.data = ToUtf16LeBytes(text, true);
    } else if (StartsWithNoCase(data, 0, "dword:")) {
      uint32_t v = 0;
      if (!ParseHexNumber(data.substr(6), 8, v))
        return Fail(LineNumber(), fmt::format("\"{}\" is not dword: and 1 to 8 hex digits", data),
                    error);
      op.kind = RegFileOp::kSetValue;
      op.type = REG_DWORD;
      // Stored with the low byte first: dword:80000001 becomes 01 00 00 80.
      for (int i = 0; i < 4; ++i) op.data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    } else if (StartsWithNoCase(data, 0, "hex")) {
      if (!HexData(data, op, error)) return false;
    } else {
      return Fail(LineNumber(), "the data is neither \"text\", dword:, hex: nor -", error);
    }
    ops_.push_back(op);
    return true;
  }

  // hex:, hex(N): and the byte list, continued over lines ending in "\".
  bool HexData(const std::string& data, RegFileOp& op, std::string& error) {
    size_t colon = data.find(':');
    std::string kind = data.substr(0, colon);
    uint32_t type = REG_BINARY;
    // A size above 5 means at least one digit between the brackets: "hex(7)" passes one digit on,
    // "hex()" is refused. Plain "hex" never reaches ParseHexNumber, so type stays REG_BINARY.
    if (colon == std::string::npos ||
        !(EqualsNoCase(kind, "hex") || (kind.size() > 5 && kind[3] == '(' && kind.back() == ')' &&
                                        ParseHexNumber(kind.substr(4, kind.size() - 5), 8, type))))
      return Fail(LineNumber(), fmt::format("\"{}\" is not hex: nor hex(N):", kind), error);
    std::string rest = data.substr(colon + 1);
    std::vector<uint8_t> bytes;
    for (;;) {
      rest = Trim(rest);
      bool continued = !rest.empty() && rest.back() == '\\';
      if (continued) rest.pop_back();
      size_t start = 0;
      // start may equal rest.size(): after a trailing comma or for an empty list one last empty
      // token is read. "01,02,\" thus gives two bytes and goes on with the next line, and "hex:"
      // alone gives empty data.
      while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        bool last = comma == std::string::npos;
        std::string token = Trim(rest.substr(start, last ? std::string::npos : comma - start));
        uint32_t b = 0;
        if (!token.empty() && !ParseHexNumber(token, 2, b))
          return Fail(LineNumber(), fmt::format("\"{}\" is not a byte of two hex digits", token),
                      error);
        // Only the last token of a line may be empty, so "01,,02" fails here.
        if (token.empty() && !last)
          return Fail(LineNumber(), "an empty byte between two commas", error);
        if (!token.empty()) bytes.push_back(static_cast<uint8_t>(b));
        if (last) break;
        start = comma + 1;
      }
      if (!continued) break;
      if (index_ + 1 >= lines_.size())
        return Fail(LineNumber(), "the file ends inside a value", error);
      // The next line is taken raw, without the blank and comment handling of Parse. A blank line
      // ends the value, and a ; line fails as a bad byte.
      rest = lines_[++index_];
    }
    // REGEDIT4 keeps string types as 8-bit text; Windows' own bytes are UTF-16LE.
    if (ansi_ && (type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
      std::vector<uint8_t> wide;
      // Each 8-bit character becomes one UTF-16LE unit with a zero high byte: 41 00 turns into 41
      // 00 00 00, so the terminating NULs are widened too.
      for (uint8_t c : bytes) {
        wide.push_back(c);
        wide.push_back(0);
      }
      bytes.swap(wide);
    }
    op.kind = RegFileOp::kSetValue;
    op.type = type;
    op.data = std::move(bytes);
    return true;
  }

  std::vector<std::string> lines_;
  std::vector<RegFileOp>& ops_;
  size_t index_ = 0;
  bool ansi_ = false;
  // False before the first [key] line and after a deletion.
  bool haveKey_ = false;
  RegKeyName key_;
};

}  // namespace

bool ParseRegFile(const std::vector<uint8_t>& bytes, std::vector<RegFileOp>& ops,
                  std::string& error) {
  std::string text;
  if (!DecodeText(bytes, text, error)) return false;
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at LF and drops one CR before it. The last line needs no line end, and a final LF adds
  // no empty line. An empty text gives no lines, which Parse reports.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // Cleared only after decoding succeeded. When a later line is malformed, ops keeps the
  // operations read before it, so callers should use it only on true.
  ops.clear();
  return RegFileParser(std::move(lines), ops).Parse(error);
}

bool ApplyRegFile(const std::vector<RegFileOp>& ops, std::string& error) {
  if (LONG rc = RegBeginTransaction()) {
    error = RegErrorText(static_cast<DWORD>(rc));
    return false;
  }
  // Holds the key of the latest kCreateKey. Values are set and deleted through it, not through
  // op.key, which serves only for the message there; so ops must keep the parser's order, each
  // value after its key.
  RegKey current;
  for (const RegFileOp& op : ops) {
    LONG rc = ERROR_SUCCESS;
    switch (op.kind) {
      case RegFileOp::kCreateKey:
        rc = RegCreateKeyEx(op.key.root, op.key.subKey, REG_OPTION_NON_VOLATILE,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, current.Receive(), nullptr);
        break;
      case RegFileOp::kDeleteKey:
        rc = RegDeleteTree(op.key.root, op.key.subKey);
        // A key that is already absent counts as deleted, so importing the same file twice does
        // not fail here.
        if (rc == (LONG)ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
        break;
      case RegFileOp::kSetValue:
        rc = RegSetValueEx(current.Get(), op.name, op.type, op.data.data(),
                           static_cast<DWORD>(op.data.size()));
        break;
      case RegFileOp::kDeleteValue:
        rc = RegDeleteValue(current.Get(), op.name);
        // As with keys, a missing value is no error.
        if (rc == (LONG)ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
        break;
    }
    if (rc != ERROR_SUCCESS) {
      // The first failure undoes the operations before it too, which keeps the promise of all or
      // none.
      RegRollbackTransaction();
      error = fmt::format("line {}: {}: {}", op.line, op.key.display,
                          RegErrorText(static_cast<DWORD>(rc)));
      return false;
    }
  }
  current.Close();
  if (LONG rc = RegCommitTransaction()) {
    // No single operation is to blame for a failed commit, so the message carries no line number.
    RegRollbackTransaction();
    error = RegErrorText(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}
