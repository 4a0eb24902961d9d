#pragma once
// The installer's error: a message and the system error code current when it was raised.
#include <string>

#include "platform/errors.h"

class CInstallException {
 public:
  // path: the file or folder the failure concerns, when the text does not say.
  explicit CInstallException(std::string text, platform::DWORD errorCode = platform::GetLastError(),
                             std::string path = std::string())
      : m_strText(std::move(text)), m_nErrorCode(errorCode), m_strPath(std::move(path)) {}

  const std::string& GetText() const { return m_strText; }
  platform::DWORD GetErrorCode() const { return m_nErrorCode; }
  const std::string& GetPath() const { return m_strPath; }

 private:
  std::string m_strText;
  platform::DWORD m_nErrorCode;
  std::string m_strPath;
};
