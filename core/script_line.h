#pragma once
// One instruction line of a setup script, cut at "|".
#include <string>
#include <vector>

class ScriptLine {
 public:
  // Throws CScriptFormatError when the line starts with "|".
  explicit ScriptLine(const std::string& line);

  // Number of "|" separators recorded.
  int Count() const { return m_nCount; }
  size_t FieldCount() const { return m_fields.size(); }
  // Field n, counted from 1, trimmed of white space / as written. A field the line does not
  // have throws CScriptFormatError.
  std::string Field(size_t n) const;
  const std::string& RawField(size_t n) const;

 private:
  int m_nCount = 0;
  std::vector<std::string> m_fields;
};
