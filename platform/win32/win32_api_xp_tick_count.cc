// GetTickCount64 for the toolchain's thread library, which calls it through its import pointer:
// XP's kernel32 lacks it, and a program importing it does not even start there. This file
// defines that import pointer, so that the linker takes it instead of importing the function.
// It is compiled into every program (see platform/CMakeLists.txt): a static library's copy
// would come too late for the linker.
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

// Constant-initialised, so that no guard (and no lock of the thread library that asks) is taken.
std::atomic<uint64_t> g_widened{0};
std::atomic<int> g_lookedUp{0};
std::atomic<TickCount64Function> g_system{nullptr};

// GetTickCount widened across its wrap every 49.7 days: the last reading in the low half, the
// wraps seen in the high half. Holds as long as the process asks at least once per wrap.
ULONGLONG WidenedTickCount() {
  uint64_t seen = g_widened.load();
  for (;;) {
    const uint32_t low = ::GetTickCount();
    uint64_t high = seen >> 32;
    if (low < static_cast<uint32_t>(seen)) ++high;
    const uint64_t next = (high << 32) | low;
    if (g_widened.compare_exchange_weak(seen, next)) return next;
  }
}

ULONGLONG WINAPI TickCount64() {
  // The real one where the system has it (Vista and later, Wine); two threads looking it up
  // at once find the same.
  if (!g_lookedUp.load()) {
    g_system = reinterpret_cast<TickCount64Function>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
    g_lookedUp = 1;
  }
  const TickCount64Function system = g_system.load();
  return system ? system() : WidenedTickCount();
}

}  // namespace

// The import pointer's own name: stdcall decoration on 32-bit, none on 64-bit.
#ifdef _WIN64
#define GLAVEN_TICK_COUNT64_IMPORT "__imp_GetTickCount64"
#else
#define GLAVEN_TICK_COUNT64_IMPORT "__imp__GetTickCount64@0"
#endif

extern "C" {
__attribute__((used)) TickCount64Function glaven_tick_count64_import
    __asm__(GLAVEN_TICK_COUNT64_IMPORT) = TickCount64;
}
