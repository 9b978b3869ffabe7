# The web build: Debian's emscripten, with the libraries scripts/web-deps built into a prefix outside
# the clone (ROBOT_GAME_WEB_PREFIX). scripts/web sets the environment emcc needs (scripts/web-env).
if(NOT DEFINED ENV{EM_CACHE})
  message(FATAL_ERROR "the web build runs through ./scripts/web (emcc needs the environment of scripts/web-env)")
endif()
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT ROBOT_GAME_WEB_PREFIX AND DEFINED ENV{ROBOT_GAME_WEB_PREFIX})
  set(ROBOT_GAME_WEB_PREFIX "$ENV{ROBOT_GAME_WEB_PREFIX}" CACHE PATH "The web build's library prefix")
endif()
if(NOT ROBOT_GAME_WEB_PREFIX OR NOT EXISTS "${ROBOT_GAME_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "no complete library prefix at '${ROBOT_GAME_WEB_PREFIX}' (./scripts/web deps builds it)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${ROBOT_GAME_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${ROBOT_GAME_WEB_PREFIX}")
# Exceptions stay on (bad input is an error with a message), as WebAssembly exceptions; emscripten's
# SDL 1 headers stay off the include path.
set(CMAKE_C_FLAGS_INIT "-sUSE_SDL=0")
# The toolchain's clang warns of its own coroutine header (compat.h picks it where <coroutine> is
# missing) and of the extra qualification the type registration macros write.
set(CMAKE_CXX_FLAGS_INIT
  "-sUSE_SDL=0 -fwasm-exceptions -Wno-deprecated-experimental-coroutine -Wno-extra-qualification")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
