#pragma once
// Serves "res" addresses: the HTML pages carried in the program file (resource type 23, as
// Windows keeps HTML), and only those of that one file.
#include <string>

#include <wx/webview.h>

constexpr char kHtmlResourceType[] = "#23";

class CLocalPageHandler : public wxWebViewHandler {
 public:
  explicit CLocalPageHandler(std::string modulePath);
  wxFSFile* GetFile(const wxString& uri) override;

 private:
  std::string m_strModulePath;
};
