#pragma once
// The one base of the errors that end a job of the installer or the builder: the text shown,
// the system error code current when it was raised (0 when none belongs to it), and, when the
// failure concerns a file or folder, its path and (for a script) the line.
#include <cstddef>
#include <string>

#include "platform/errors.h"

class CSetupError {
 public:
  virtual ~CSetupError() = default;

  const std::string& GetText() const { return m_strText; }
  platform::DWORD GetErrorCode() const { return m_nErrorCode; }
  const std::string& GetPath() const { return m_strPath; }
  size_t GetLine() const { return m_nLine; }  // 1-based; 0 when the error is not of one line

  // Where the failure happened once it is known (the script loader adds the line).
  void SetWhere(std::string path, size_t line) {
    m_strPath = std::move(path);
    m_nLine = line;
  }

  // The row that follows the text: 'File "<path>", line <n>' or 'Path "<path>"'; empty when
  // there is no path or the text already names it.
  std::string DescribeWhere() const;

 protected:
  CSetupError(std::string text, platform::DWORD errorCode, std::string path = std::string(),
              size_t line = 0)
      : m_strText(std::move(text)),
        m_nErrorCode(errorCode),
        m_strPath(std::move(path)),
        m_nLine(line) {}

 private:
  std::string m_strText;
  platform::DWORD m_nErrorCode;
  std::string m_strPath;
  size_t m_nLine;
};
