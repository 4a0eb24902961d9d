#pragma once
// The registration of an in-process COM server (the product's shell extension). Never throws.
#include <string>

// Calls the DLL's DllRegisterServer: its result; -1 when the DLL cannot be loaded, -2 when it
// has no such export.
int RegisterComServer(const std::string& dllPath);
