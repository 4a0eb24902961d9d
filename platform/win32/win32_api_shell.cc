// Shell links over COM (see win32_api.h for why this file stands apart).
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/com_scope.h"
#include "platform/win32/win32_api.h"

namespace win32api {

namespace {

using ComScope = platform::win32::ComScope;  // for the length of one call

template <class T>
void Release(T*& p) {
  // Null is accepted because file stays null when a step before QueryInterface fails.
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

int32_t LinkSave(const std::wstring& target, const std::wstring& description,
                 const std::wstring& link) {
  // Declared first so that it is destroyed last: both interfaces are released before COM is
  // closed.
  ComScope com;
  IShellLinkW* shellLink = nullptr;
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&shellLink));
  if (FAILED(hr)) return hr;
  IPersistFile* file = nullptr;
  hr = shellLink->SetPath(target.c_str());
  // Once a step fails the rest are skipped, so hr keeps the first error.
  if (SUCCEEDED(hr)) hr = shellLink->SetDescription(description.c_str());
  if (SUCCEEDED(hr)) hr = shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(hr)) hr = file->Save(link.c_str(), TRUE);
  Release(file);
  Release(shellLink);
  return hr;
}

int32_t LinkRead(const std::wstring& link, std::wstring& target, std::wstring& description) {
  ComScope com;
  IShellLinkW* shellLink = nullptr;
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&shellLink));
  if (FAILED(hr)) return hr;
  IPersistFile* file = nullptr;
  hr = shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(hr)) hr = file->Load(link.c_str(), STGM_READ);
  wchar_t buffer[MAX_PATH * 4];
  // SLGP_RAWPATH returns the path as stored, with environment variables such as %windir%
  // unexpanded.
  if (SUCCEEDED(hr)) hr = shellLink->GetPath(buffer, MAX_PATH * 4, nullptr, SLGP_RAWPATH);
  if (SUCCEEDED(hr)) target = buffer;
  if (SUCCEEDED(hr)) hr = shellLink->GetDescription(buffer, MAX_PATH * 4);
  if (SUCCEEDED(hr)) description = buffer;
  Release(file);
  Release(shellLink);
  // Folds other success codes, such as S_FALSE, into S_OK.
  return SUCCEEDED(hr) ? S_OK : hr;
}

}  // namespace win32api
