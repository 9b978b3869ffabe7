# The engine's libraries in the web build: the static libraries of the prefix, linked by path, under
# the target names the desktop build's packages give them. The browser is the GL library.
set(_prefix "${ROBOT_GAME_WEB_PREFIX}")
function(robot_game_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  set(_libs)
  foreach(_name ${ARGN})
    set(_path "${_prefix}/lib/lib${_name}.a")
    if(NOT EXISTS "${_path}")
      message(FATAL_ERROR "the web prefix has no ${_path}")
    endif()
    list(APPEND _libs "${_path}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${_libs}")
endfunction()
robot_game_web_library(PkgConfig::BULLET BulletDynamics BulletCollision LinearMath)
set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_prefix}/include/bullet")
robot_game_web_library(PkgConfig::IMGUI imgui)
set_target_properties(PkgConfig::IMGUI PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_prefix}/include/imgui")
robot_game_web_library(SDL2_mixer::SDL2_mixer SDL2_mixer)
robot_game_web_library(SDL2::SDL2 SDL2)
set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_prefix}/include/SDL2")
set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES INTERFACE_LINK_LIBRARIES
  "${_prefix}/lib/libSDL2_mixer.a;SDL2::SDL2")
robot_game_web_library(tinyobjloader::tinyobjloader tinyobjloader)
robot_game_web_library(PkgConfig::SODIUM sodium)
set_target_properties(PkgConfig::SODIUM PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_prefix}/include")
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(GLEW::GLEW INTERFACE IMPORTED)
set(RECAST_LIB "${_prefix}/lib/libRecast.a")
set(DETOUR_LIB "${_prefix}/lib/libDetour.a")
set(DETOUR_CROWD_LIB "${_prefix}/lib/libDetourCrowd.a")
set(RECAST_INCLUDE_DIR "${_prefix}/include/recastnavigation")
set(STB_INCLUDE_DIR "${_prefix}/include/stb")

# The page's program: the .js and .wasm, with the assets packed in the .data file beside them. The page
# (web/index.html) starts it with the options of its URL.
find_file(ROBOT_GAME_UI_FONT DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH REQUIRED)
function(robot_game_web_program target assets)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sENVIRONMENT=web,node
    # FS also lets the browser tests put files in place before the program starts (web/site/launch.js).
    "-sEXPORTED_RUNTIME_METHODS=['callMain','ccall','FS','addRunDependency','removeRunDependency']"
    # SDL 2's audio needs the two of this file and does not ask for them on this runtime (a file,
    # because a '$' would not survive the shell).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web/library_funcs.json"
    # The canvas's pixels per CSS pixel, capped (the file says why).
    "SHELL:--js-library ${PROJECT_SOURCE_DIR}/app/window/library_pixel_ratio.js"
    "SHELL:--preload-file ${assets}@/assets"
    # The UI's font, where the desktop build finds it.
    "SHELL:--preload-file ${ROBOT_GAME_UI_FONT}@${ROBOT_GAME_UI_FONT}")
  # Any changed asset packs the data file anew.
  file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${assets}/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_assets}
    ${PROJECT_SOURCE_DIR}/app/window/library_pixel_ratio.js)
endfunction()
