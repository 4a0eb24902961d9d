#pragma once
// What every fuzz target needs around the code it tries: a machine image of its own (path
// symbols, the OS type and the registry read it) and a file to hand the input over in, since
// the readers take paths.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

// Creates the image once per process and selects it; aborts when it cannot.
void InitMachineOnce();

// Writes the input to this process's input file and returns its host path.
const std::string& WriteInput(const uint8_t* data, size_t size);

}  // namespace fuzz_support
