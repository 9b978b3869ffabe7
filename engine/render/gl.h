#pragma once
// The GL functions: through GLEW's loader on the desktop (OpenGL 3.3 core), the browser's own on the
// web (WebGL 2, which is OpenGL ES 3.0).
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif
