// ON_4iRect: an integer rectangle in pixels, left and top inclusive, right and bottom exclusive.
// One definition, shared with the window rectangles.
#pragma once

#include "platform/opennurbs/on_4i_rect.h"
