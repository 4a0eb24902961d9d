#include "platform/text.h"

namespace platform {

namespace {

// Decodes one code point strictly. Stray and cut-off bytes, overlong forms, surrogates and
// values past U+10FFFF read as U+FFFD, one for each longest ill-formed run (so that an overlong
// line feed can never pass as one, and no input is lost silently); valid says which it was.
char32_t DecodeUtf8(std::string_view s, size_t& i, bool& valid) {
  valid = false;
  const unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) {
    valid = true;
    return c;
  }
  int extra = 0;
  // The range the second byte must lie in; later bytes are plain continuation bytes.
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    if (c == 0xE0) low = 0xA0;        // below: overlong
    else if (c == 0xED) high = 0x9F;  // above: surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    if (c == 0xF0) low = 0x90;        // below: overlong
    else if (c == 0xF4) high = 0x8F;  // above: past U+10FFFF
  } else {
    return 0xFFFD;
  }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return 0xFFFD;
    const unsigned char next = static_cast<unsigned char>(s[i]);
    if (next < low || next > high) return 0xFFFD;
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (next & 0x3F);
    ++i;
  }
  valid = true;
  return cp;
}

char32_t DecodeUtf8(std::string_view s, size_t& i) {
  bool valid;
  return DecodeUtf8(s, i, valid);
}

// Picks the shortest form by range: U+20AC lies below 0x10000 and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    bool valid;
    DecodeUtf8(text, i, valid);
    if (!valid) return false;
  }
  return true;
}

std::string MakeOneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = DecodeUtf8(text, i);
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
      out += '?';
    else
      AppendUtf8(out, cp);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = DecodeUtf8(text, i);
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // Only a high surrogate directly followed by a low one is joined; the extra ++i then skips the
    // second half.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// Counts the units Utf8ToUtf16 would produce without building the string, malformed bytes
// included.
size_t Utf16Length(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) n += DecodeUtf8(text, i) >= 0x10000 ? 2 : 1;
  return n;
}

std::vector<uint8_t> ToUtf16LeBytes(std::string_view text, bool withTerminator) {
  std::u16string u = Utf8ToUtf16(text);
  std::vector<uint8_t> out;
  out.reserve(2 * (u.size() + 1));
  for (char16_t c : u) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (withTerminator) {
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

// Ends at the first NUL or at the end of the data, whichever comes first; an odd last byte is
// ignored.
std::string FromUtf16LeBytes(const uint8_t* data, size_t size) {
  std::u16string u;
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    u += c;
  }
  return Utf16ToUtf8(u);
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) AppendUtf8(out, c);
  return out;
}

std::string Utf8ToLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = DecodeUtf8(text, i);
    // Malformed input also ends up as "?", since U+FFFD lies above 0xFF.
    out += cp < 0x100 ? static_cast<char>(cp) : '?';
  }
  return out;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Equal lengths are also what keeps b[i] in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}

}  // namespace platform
