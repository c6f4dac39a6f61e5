// The program ends on an uncaught exception without the runtime's verbose
// handler: that one names the exception's type on a console this program
// does not have, and brings the whole C++ name demangler into the exe.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
