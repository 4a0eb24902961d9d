#pragma once
// The installer's error (also the package writer's and the builder's): a message and the
// system error code current when it was raised.
#include <string>

#include "core/setup_error.h"
#include "platform/errors.h"

class CInstallException : public CSetupError {
 public:
  // path: the file or folder the failure concerns, for a text that does not name it.
  explicit CInstallException(std::string text, platform::DWORD errorCode = platform::GetLastError(),
                             std::string path = std::string())
      : CSetupError(std::move(text), errorCode, std::move(path)) {}
};

// "Error while signing the package": signing with the private key of keyFolder failed.
class CSigningError : public CInstallException {
 public:
  CSigningError(std::string keyFolder, platform::DWORD errorCode, std::string path)
      : CInstallException("Error while signing the package", errorCode, std::move(path)),
        m_strKeyFolder(std::move(keyFolder)) {}
  const std::string& GetKeyFolder() const { return m_strKeyFolder; }

 private:
  std::string m_strKeyFolder;
};
