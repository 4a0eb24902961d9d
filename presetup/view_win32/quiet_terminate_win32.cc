// The runtime's own handler of an uncaught exception prints its type's name, which links the
// whole name demangler into the program (some 80 KB that every installer would carry). This
// program has no console to print to: it ends the same way without it.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
