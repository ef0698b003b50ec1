// The programs' handler for an exception nothing catches: end at once. The library's own
// handler prints the exception's type, which needs the whole C++ name demangler (about
// 45 KB of every program) for a message that a windowed program shows nobody. Linked into
// each program directly, so it takes the library's place.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
