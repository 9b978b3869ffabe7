# Turns every engine/render/shaders/*.glsl into a string constant of one generated source, so the
# program carries its shaders and reads no file to draw. Run as a build step:
#   cmake -DDIR=<folder of .glsl files> -DOUT=<generated .cpp> -P embed_shaders.cmake
# The files hold the shader bodies only; the version and precision lines come from the renderer, per
# target (desktop GL or GL ES).
file(GLOB _shaders "${DIR}/*.glsl")
list(SORT _shaders)
set(_text "// Generated from engine/render/shaders/*.glsl by cmake/embed_shaders.cmake: edit those files.\n")
string(APPEND _text "#include \"engine/render/shader_text.h\"\n\nnamespace engine::shader_text {\n\n")
foreach(_file ${_shaders})
  get_filename_component(_name "${_file}" NAME_WE)
  file(READ "${_file}" _body)
  if(_body MATCHES "\\)glsl\"")
    message(FATAL_ERROR "${_file} holds the text )glsl\" that ends the embedded string")
  endif()
  string(APPEND _text "const char* const ${_name} = R\"glsl(${_body})glsl\";\n\n")
endforeach()
string(APPEND _text "}  // namespace engine::shader_text\n")
# Rewritten only when it changes, so a touched but unchanged shader rebuilds nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
  if(_old STREQUAL _text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${_text}")
