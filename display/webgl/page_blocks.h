// The WebGL page's fixed blocks: the fourteen shader elements, the vector and matrix classes (all
// embedded at build time from webgl_shaders.html, webgl_vector.js and webgl_matrix.js), the four
// frame style sheets and the page icon.
#pragma once

#include <string>

extern const char kWebGLPage_shaders[];  // the shader elements, each "<script id=...>" .. "</script>"
extern const unsigned long kWebGLPage_shadersLength;
extern const char kWebGLPage_vector[];
extern const unsigned long kWebGLPage_vectorLength;
extern const char kWebGLPage_matrix[];
extern const unsigned long kWebGLPage_matrixLength;

// The style sheet of a frame style: 0 Blue Frame, 1 Grey Frame, 2 Azur Frame, 3 Fullscreen; any
// other value the Blue Frame's. Several lines, for the writer's text block.
std::string KAM_PageStyleSheet(int frame_style);

// The page icon as a data address: a 32 x 32 icon, "data:image/x-icon;base64,...".
const std::string& KAM_PageIconDataUrl();
