// Debian's emscripten 3.1.6 ships libc++ 13, which lacks std::bit_cast; the web build force-includes
// this into every translation unit (cmake/Web.cmake) only when the check there finds it missing.
#pragma once
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From> constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast needs types of one size");
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
