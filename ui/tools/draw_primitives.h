// The screen-sized symbols the tool displays draw: cones, cylinders, arrows, spheres, crosses,
// sectors, arc arrows, light balls, infinite lines and texts at world points. Sizes in pixels hold
// at one reference point per symbol. With OpenGL (the engine draws with it and a context is
// current) solids are shaded by the viewing direction; otherwise the pipeline's lines, polylines
// and point markers stand in.
#pragma once

#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_point.h"

class CRhinoDisplayPipeline;

// Whether the primitives draw with OpenGL in this pipeline now.
bool KAM_ToolDrawsWithGl(const CRhinoDisplayPipeline& dp);

// Nothing for an empty text, nor, unless always, for a point on the negative side of a clipping
// plane of the view. Otherwise the text, measured in "System" 12, at the point's truncated view
// pixel in white (second colour black). The measured width in pixels, 0 when nothing was drawn.
int DrawTextAtWorldPoint(CRhinoDisplayPipeline& dp, const wchar_t* text, const ON_3dPoint& point, bool always);
// From point - 1000 vector to point + 1000 vector; the vector is not unitized.
void DrawInfiniteLine(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, const ON_3dVector& vector, ON_Color colour);
void DrawCross(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, double pixels, ON_Color colour);
void DrawSphere(CRhinoDisplayPipeline& dp, const ON_3dPoint& centre, double pixels, ON_Color colour);
// A cone of radius 7 pixels with its tip at tip and its base length back along direction.
void DrawConeAt(CRhinoDisplayPipeline& dp, const ON_3dPoint& tip, const ON_3dVector& direction, ON_Color colour,
                double length);
void DrawSmallConeHead(CRhinoDisplayPipeline& dp, const ON_3dPoint& tip, const ON_3dVector& direction, ON_Color colour);
void DrawCone(CRhinoDisplayPipeline& dp, const ON_3dPoint& base, const ON_3dPoint& tip, double radius, ON_Color colour);
void DrawCylinder(CRhinoDisplayPipeline& dp, const ON_3dPoint& p1, const ON_3dPoint& p2, ON_Color colour,
                  double widthPixels, bool caps);
void DrawArrow(CRhinoDisplayPipeline& dp, const ON_3dPoint& from, const ON_3dPoint& to, ON_Color colour, bool longHead);
// OpenGL only: a fan from angle from to angle to, blended by the colour's alpha.
void DrawSector(CRhinoDisplayPipeline& dp, const ON_3dPoint& centre, const ON_3dVector& xDirection,
                const ON_3dVector& normal, double from, double to, double radius, ON_Color colour);
void DrawArcArrow(CRhinoDisplayPipeline& dp, const ON_3dPoint& centre, const ON_3dVector& xDirection,
                  const ON_3dVector& normal, double from, double to, double radius, ON_Color colour);
void DrawLightBall(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, ON_Color first, ON_Color second);

// The colour's red, green and blue over 255 times |unit camera direction . n|.
void ShadeColour(const CRhinoDisplayPipeline& dp, ON_Color colour, const ON_3dVector& n, double rgb[3]);

// Tests watch the GL primitives drawn: the GL mode and its vertex count at each end of a primitive.
using KAM_ToolGlObserver = void (*)(unsigned int mode, int vertices);
void KAM_SetToolGlObserver(KAM_ToolGlObserver observer);
