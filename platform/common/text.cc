/*
 * Converts text between UTF-8, UTF-16 and Latin-1, and compares it without regard to case. UTF-8
 * input is read by DecodeUtf8, which moves the caller's index forward, and UTF-8 output is built
 * by AppendUtf8. The conversions report no errors but put a replacement in place of what they
 * cannot read or express. A caller that must refuse malformed input asks IsValidUtf8 first, which
 * applies stricter rules than the decoder.
 */
#include "platform/text.h"

namespace platform {

namespace {

// Decodes one code point; malformed bytes read as U+FFFD so that no input is lost silently.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  // The caller ensures i < s.size(). At least one byte is consumed per call, which is what ends
  // the callers' loops.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  // Number of continuation bytes the lead byte announces; 0x80 to 0xBF cannot start a sequence and
  // gives -1.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // further bytes.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so C3 followed by "A" reads as U+FFFD and
    // then "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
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
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // C0 and C1 could only start overlong forms, and F5 upwards would exceed U+10FFFF, so they are
    // refused as lead bytes.
    const int extra = c < 0x80 ? 0 : c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2
                                 : c >= 0xF0 && c < 0xF5 ? 3 : -1;
    // Checking the remaining length here keeps text[i + k] below within bounds.
    if (extra < 0 || text.size() - i - 1 < static_cast<size_t>(extra)) return false;
    char32_t cp = c & (0x7F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates: E0 80 80 decodes to 0, which is
    // below 0x800.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp < 0xE000))
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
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
