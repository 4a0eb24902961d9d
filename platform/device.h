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

// Serves a device (glaven-machine device): answer(code, input, outputSize) gives the output.
// Runs until stop() returns true (checked between requests) or once when once is set.
using DeviceAnswer = std::vector<uint8_t> (*)(DWORD code, const std::vector<uint8_t>& input,
                                              DWORD outputSize, void* context);
bool ServeDevice(const std::string& name /* "TARVEADM" */, DeviceAnswer answer, void* context,
                 bool once, std::string& error);

}  // namespace platform
