#include "presetup/notice_text.h"

#include <cstdlib>

namespace {

// The text of an element's content: tags out, references decoded, blanks folded and trimmed.
std::string PlainText(const std::string& html) {
  std::string out;
  bool blank = false;
  for (size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const size_t end = html.find('>', i);
      i = end == std::string::npos ? html.size() : end + 1;
      continue;
    }
    std::string piece(1, c);
    if (c == '&') {
      const size_t end = html.find(';', i);
      const std::string name =
          end == std::string::npos || end - i > 10 ? "" : html.substr(i + 1, end - i - 1);
      static const struct { const char* name; char c; } kNamed[] = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
      bool known = false;
      for (const auto& n : kNamed)
        if (name == n.name) piece = std::string(1, n.c), known = true;
      if (!known && name.size() > 1 && name[0] == '#') {
        const long code = name[1] == 'x' || name[1] == 'X' ? std::strtol(name.c_str() + 2, nullptr, 16)
                                                           : std::strtol(name.c_str() + 1, nullptr, 10);
        // Only what an 8-bit notice can show as it stands.
        if (code > 0 && code < 128) piece = std::string(1, static_cast<char>(code)), known = true;
      }
      if (known) {
        i = end + 1;
        if (piece == " ") {
          blank = !out.empty();
          continue;
        }
      } else {
        ++i;
      }
    } else {
      ++i;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        blank = !out.empty();
        continue;
      }
    }
    if (blank) out += ' ';
    blank = false;
    out += piece;
  }
  return out;
}

// The next element named tag (its start tag's attributes and its content) at or after from.
bool NextElement(const std::string& html, const std::string& tag, size_t& from,
                 std::string& attributes, std::string& content) {
  for (size_t at = html.find("<" + tag, from); at != std::string::npos;
       at = html.find("<" + tag, at + 1)) {
    const char after = at + 1 + tag.size() < html.size() ? html[at + 1 + tag.size()] : '\0';
    if (after != '>' && after != ' ' && after != '\t' && after != '\n' && after != '\r') continue;
    const size_t open = html.find('>', at);
    if (open == std::string::npos) return false;
    const size_t close = html.find("</" + tag + ">", open);
    if (close == std::string::npos) return false;
    attributes = html.substr(at + 1 + tag.size(), open - at - 1 - tag.size());
    content = html.substr(open + 1, close - open - 1);
    from = close + tag.size() + 3;
    return true;
  }
  return false;
}

// The value of attribute name in a start tag's attributes, written name="value".
std::string Attribute(const std::string& attributes, const std::string& name) {
  for (size_t at = attributes.find(name + "=\""); at != std::string::npos;
       at = attributes.find(name + "=\"", at + 1)) {
    if (at > 0 && attributes[at - 1] != ' ' && attributes[at - 1] != '\t' &&
        attributes[at - 1] != '\n')
      continue;
    const size_t start = at + name.size() + 2;
    const size_t end = attributes.find('"', start);
    if (end != std::string::npos) return attributes.substr(start, end - start);
  }
  return {};
}

bool HasButtonsClass(const std::string& attributes) {
  const std::string classes = " " + Attribute(attributes, "class") + " ";
  return classes.find(" Buttons ") != std::string::npos;
}

}  // namespace

bool ReadNoticeText(const std::string& html, NoticeText& text) {
  text = NoticeText{};
  std::string attributes;
  std::string content;
  size_t from = 0;
  if (NextElement(html, "h1", from, attributes, content)) text.heading = PlainText(content);
  from = 0;
  while (NextElement(html, "p", from, attributes, content)) {
    std::string inner;
    std::string inner_content;
    size_t at = 0;
    if (text.action.empty() && NextElement(content, "a", at, inner, inner_content) &&
        HasButtonsClass(inner)) {
      text.action = PlainText(inner_content);
      text.actionId = Attribute(inner, "id");
      continue;
    }
    const std::string paragraph = PlainText(content);
    if (!paragraph.empty()) text.paragraphs.push_back(paragraph);
  }
  return !text.heading.empty() && !text.action.empty();
}
