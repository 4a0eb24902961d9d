#pragma once
// The system's text for an error code: the one conversion every message of this system uses.
#include <string>

#include "platform/errors.h"

// The system's text for a result code (a Win32 code of 0 or less, or an HRESULT), without its
// trailing line break; when the system has none, "IDispatch error #%d" for the dispatch range
// and "Unknown error 0x%0lX" otherwise.
std::string GetErrorMessageText(platform::HRESULT code);

// The same for a Win32 error code, as HRESULT_FROM_WIN32 turns it into a result code.
std::string GetWin32ErrorText(platform::DWORD error);
