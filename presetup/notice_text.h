#pragma once
// The words of a notice page carried in the program, read out of its HTML, for the notice that is
// shown without a browser: the same page, so its text is written once.
#include <string>
#include <vector>

struct NoticeText {
  std::string heading;                  // the first <h1>
  std::vector<std::string> paragraphs;  // every <p> without a button, in order
  std::string action;                   // the text of the element of class "Buttons"
  std::string actionId;                 // and its id
};

// Tags are dropped, character references decoded, white space runs made one blank. False when the
// page has no heading or no button.
bool ReadNoticeText(const std::string& html, NoticeText& text);
