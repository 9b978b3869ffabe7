#pragma once
// What the platform under the game offers where the builds differ.
namespace engine::platform {

// The web page has one thread: it is not cross-origin isolated, so it has no shared memory.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool has_threads = false;
#else
inline constexpr bool has_threads = true;
#endif

// The game runs in a web page (phones first): the render quality starts lower there.
#ifdef __EMSCRIPTEN__
inline constexpr bool in_browser = true;
#else
inline constexpr bool in_browser = false;
#endif

}  // namespace engine::platform
