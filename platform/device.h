#pragma once
// Control devices "\\.\NAME": Unix sockets in the image's devices/ folder.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

// Opens the device, sends one I/O control request and reads the answer back, then closes it.
// A missing or dead device fails with ERROR_FILE_NOT_FOUND, as a missing device on Windows.
// output is resized to at most outputSize bytes: what the device returned.
bool DeviceIoControl(const std::string& deviceName /* "\\.\TARVEADM" */, DWORD controlCode,
                     const std::vector<uint8_t>& input, DWORD outputSize,
                     std::vector<uint8_t>& output);

// Serves a device (glaven-machine device): answer(code, input, outputSize) gives the output,
// cut to outputSize. The answer fails the request by setting a last error (SetLastError); the
// caller's DeviceIoControl then fails with that code. Runs until stop(context) returns true
// (first asked as soon as the device answers, then at least every 100 ms while waiting), or
// for one request when once is set.
// A socket left by a server that is gone is replaced; a device already being served is refused.
// A client that sends nothing within 10 seconds is dropped; clients wait at most as long for
// the answer (then ERROR_SEM_TIMEOUT; a device that breaks off gives ERROR_GEN_FAILURE).
using DeviceAnswer = std::vector<uint8_t> (*)(DWORD code, const std::vector<uint8_t>& input,
                                              DWORD outputSize, void* context);
using DeviceStop = bool (*)(void* context);
bool ServeDevice(const std::string& name /* "TARVEADM" or "\\.\TARVEADM" */, DeviceAnswer answer,
                 void* context, bool once, std::string& error, DeviceStop stop = nullptr);

}  // namespace platform
