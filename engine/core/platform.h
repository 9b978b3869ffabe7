#pragma once
// What the platform under the game offers where the builds differ.
namespace engine::platform {

// The web page has one thread: it is not cross-origin isolated, so it has no shared memory.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool has_threads = false;
#else
inline constexpr bool has_threads = true;
#endif

}  // namespace engine::platform
