// The viewer runtime of the WebGL page (webgl_runtime.js), embedded at build time as its bytes.
#pragma once

extern const char kWebGLRuntime[];  // NUL-terminated
extern const unsigned long kWebGLRuntimeLength;
