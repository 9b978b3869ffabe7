#pragma once
// The few C++20 library pieces that not every toolchain the game builds with has (the web toolchain's
// standard library is older). Each is chosen by what the library says it has, never by platform, so
// both builds take the same path wherever their libraries agree.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif

#if __has_include(<bit>)
#include <bit>
#endif

namespace engine {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To bit_cast(const From& from)
noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

// std::from_chars and std::to_chars for float and double: the same answers as the standard ones
// (plain decimal, no leading space or '+', the shortest text that reads back exactly).
std::from_chars_result from_chars(const char* first, const char* last, float& value);
std::from_chars_result from_chars(const char* first, const char* last, double& value);
std::to_chars_result to_chars(char* first, char* last, float value);
std::to_chars_result to_chars(char* first, char* last, double value);

// Whole numbers go to the standard ones, which every toolchain has.
template <typename T>
requires std::is_integral_v<T> std::from_chars_result from_chars(const char* first, const char* last,
                                                                 T& value, int base = 10) {
    return std::from_chars(first, last, value, base);
}
template <typename T>
requires std::is_integral_v<T> std::to_chars_result to_chars(char* first, char* last, T value,
                                                             int base = 10) {
    return std::to_chars(first, last, value, base);
}

// rename(2) that refuses to replace an existing target: 0, or -1 with errno (ENOSYS or EINVAL where
// the system or the file system cannot refuse; the caller checks first instead).
int rename_no_replace(const char* from, const char* to);

}  // namespace engine
