#pragma once
// A shared object that the program carries among its own bytes (a resource), loaded into the
// process only when it is needed (Linux build). It stays loaded until the process ends. Its
// undefined symbols are resolved against the program, which exports what the module uses.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Loads the shared object whose file bytes are given; name says what it is in messages and in
// the process's maps. Null on failure, with failure saying what failed and where.
void* LoadCarriedModule(const std::string& name, const uint8_t* bytes, size_t size,
                        std::string& failure);
// The address of an entry point of a loaded module; null with failure when it has none.
void* FindCarriedModuleEntry(void* module, const char* entry, std::string& failure);

}  // namespace platform
