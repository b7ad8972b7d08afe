// Drawing routines that the host display context and the preview conduit share: shaded colours,
// arrows, balls and tubes in raw GL (pipeline lines and points without it), filled polygons, text
// dots, and shaded meshes with the light-line stripes.
#pragma once

#include <memory>
#include <vector>

#include "display/displayables/display_parameter.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_point.h"

class CDisplayPipelineMaterial;
class CRhinoDisplayPipeline;
class ON_Mesh;
class ON_NurbsCurve;
class ON_Polyline;
class ON_PolylineCurve;
class ON_Surface;
struct KAM_LightLineState;

// Channels the display layer never draws in.
constexpr unsigned int kNoDrawChannels = 0x703F;
// Host point styles the drawings pass directly.
constexpr int kHostStyleControlPoint = 100;
constexpr int kHostStylePlus = 51;
constexpr int kHostStyleEndPoint = 199;
constexpr int kHostStyleCircleOutline = 50;
constexpr uint32_t kDottedPattern = 0x101;

// cos and sin of i * pi / 5 for i = 0 to 10; the last repeats the first.
constexpr int kUnitCirclePoints = 11;
const ON_2dPoint* UnitCircleTable();

// Pushes depth testing off for its lifetime when asked (the see-through passes).
class KAM_DepthTestOff {
public:
    KAM_DepthTestOff(CRhinoDisplayPipeline& dp, bool on);
    ~KAM_DepthTestOff();
    KAM_DepthTestOff(const KAM_DepthTestOff&) = delete;
    KAM_DepthTestOff& operator=(const KAM_DepthTestOff&) = delete;

private:
    CRhinoDisplayPipeline& m_dp;
    bool m_on;
};

// The curve's control points in order, and its points at the span boundaries.
ON_Polyline CurveControlPolygon(const ON_NurbsCurve& curve);
ON_Polyline CurveSpanPoints(const ON_NurbsCurve& curve);

// The iso-curves at the inner span boundaries, constant u at the u knots first, each sampled at
// samples points. With nurbsOnly none unless the surface is a NURBS surface itself (the page's rule:
// a brep face shows no iso-curves there).
std::vector<std::unique_ptr<ON_PolylineCurve>> SpanIsoPolylines(const ON_Surface& surface, int samples, bool nurbsOnly);

// The display engine draws with OpenGL and a GL context is current, so raw GL may be issued.
bool DrawsWithGl(const CRhinoDisplayPipeline& dp);
// Pixels per world unit at the point; false for an invalid viewport or a scale that is not positive.
bool PixelScaleAt(const CRhinoDisplayPipeline& dp, const ON_3dPoint& point, double& pixels);
// The point in screen pixels from the view's top left; false for an invalid viewport or result.
bool ScreenPointOf(const CRhinoDisplayPipeline& dp, const ON_3dPoint& point, ON_2dPoint& screen);
// The clipping-plane equations of the view being drawn.
std::vector<ON_PlaneEquation> ViewClippingPlanes(const CRhinoDisplayPipeline& dp);

// The GL colour: the colour's red, green and blue times |unit camera direction . normal|.
void SetShadedGlColor(const CRhinoDisplayPipeline& dp, int colour, const ON_3dVector& normal);

// An arrow from tail to tip whose head, of size head (world units), sits at the tip: a shaded
// shaft and cone in raw GL, or pipeline lines in the colour without GL.
void DrawArrowShape(CRhinoDisplayPipeline& dp, const ON_3dPoint& tail, const ON_3dPoint& tip, double head, int colour);
// A shaded sphere of size pixels' radius; a host point of style 51 without GL.
void DrawShadedBall(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, int size, int colour);
// A shaded cylinder of width pixels, optionally with end discs; a pipeline line without GL.
void DrawShadedTube(CRhinoDisplayPipeline& dp, const ON_3dPoint& from, const ON_3dPoint& to, int colour, int width,
                    bool capped);

// One polygon whose contours are the polylines (odd winding: inner ones are holes), through GLU's
// tessellator, in the colour with alpha 200. Nothing without GL.
void FillPolygons(const std::vector<const ON_Polyline*>& polylines, int colour);

// A text dot beside a point. Nothing when the point is cut away by a clipping plane or lies behind
// the camera of a perspective view. Outside the foreground channel the clipping planes are off
// while it draws and, with reenableClipping, on again afterwards.
struct KAM_TextDotPlace {
    const std::vector<ON_PlaneEquation>* clippingPlanes = nullptr;
    unsigned int channel = 0;
    int displayScale = 1;
    bool reenableClipping = false;
};
void DrawTextDot(CRhinoDisplayPipeline& dp, const KAM_TextDotPlace& place, const wchar_t* text, const ON_3dPoint& point,
                 int textColour, int dotColour);

// The shaded mesh, or while the light-line display is on the mesh with the stripe texture (over
// the shaded mesh when the stripes are additive).
void DrawShadedOrLightLineMesh(CRhinoDisplayPipeline& dp, const ON_Mesh& mesh,
                               const CDisplayPipelineMaterial* material);
// The mesh with the stripe texture bound to 1D texture 0; nothing without vertex normals or GL.
void DrawLightLineMesh(KAM_LightLineState& state, const ON_Mesh* mesh, CRhinoDisplayPipeline& dp);
