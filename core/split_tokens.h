#pragma once
// The setup script tokenizer.
#include <string>
#include <string_view>
#include <vector>

// Cuts text at delimiter and appends the non-empty segments to tokens; returns the number of
// delimiters recorded. A delimiter that directly follows a recorded one is not recorded and
// stays at the head of the next segment: "a||b|" gives 2 and the segments "a" and "|b".
// Throws CScriptFormatError when the text starts with the delimiter.
int SplitTokens(const std::string& text, const std::string& delimiter,
                std::vector<std::string>& tokens);

// Text without leading and trailing white space of the C locale (space, \t, \n, \v, \f, \r).
std::string TrimWhiteSpace(std::string_view text);
