#pragma once
// The installer's error: a message and the system error code current when it was raised.
#include <string>

#include "platform/errors.h"

class CInstallException {
 public:
  explicit CInstallException(std::string text, platform::DWORD errorCode = platform::GetLastError())
      : m_strText(std::move(text)), m_nErrorCode(errorCode) {}

  const std::string& GetText() const { return m_strText; }
  platform::DWORD GetErrorCode() const { return m_nErrorCode; }

 private:
  std::string m_strText;
  platform::DWORD m_nErrorCode;
};
