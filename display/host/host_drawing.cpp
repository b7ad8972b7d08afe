// Shared drawing routines of the host display context and the preview conduit.
#include "display/host/host_drawing.h"

#include <cmath>
#include <deque>
#include <string>

#include "display/displayables/light_line_state.h"
#include "document/wrappers/curve_sampling.h"
#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_viewport.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/gdi/win_font.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Fill alpha of filled polygons.
constexpr unsigned char kFillAlpha = 200;
// Text dots sit this many pixels right of and above their point.
constexpr float kDotOffset = 20.0f;
constexpr int kDotFontBase = 15;  // dot font height = display scale + this
// The darkest grey of a light-line mesh drawn without additive stripes.
constexpr float kLightLineMinGrey = 0.1f;
// A cone's base sits this many head sizes behind the arrow's tip; the shaft's radius in head sizes.
constexpr double kHeadLength = 3.0;
constexpr double kShaftRadius = 0.3;

ON_Color Colour(int c) { return ON_Color(static_cast<unsigned int>(c)); }

// Two unit vectors completing d to a frame: e1 perpendicular to d, e2 = e1 x d.
bool RingFrame(const ON_3dVector& d, ON_3dVector& e1, ON_3dVector& e2) {
    const ON_3dVector axis = std::abs(d.x) < 0.9 ? ON_3dVector(1, 0, 0) : ON_3dVector(0, 1, 0);
    e1 = ON_CrossProduct(d, axis);
    if (!e1.Unitize()) return false;
    e2 = ON_CrossProduct(e1, d);
    return e2.Unitize();
}

void RingVectors(const ON_3dVector& e1, const ON_3dVector& e2, ON_3dVector ring[kUnitCirclePoints]) {
    const ON_2dPoint* circle = UnitCircleTable();
    for (int i = 0; i < kUnitCirclePoints; ++i) {
        ring[i] = circle[i].x * e1 + circle[i].y * e2;
        (void)ring[i].Unitize();  // unit already up to rounding
    }
}

void Vertex(const ON_3dPoint& p) { glVertex3d(p.x, p.y, p.z); }

// A disc of the ring around centre; its front faces -d when the ring turns as RingVectors makes it,
// +d when reversed.
void Disc(const CRhinoDisplayPipeline& dp, const ON_3dPoint& centre, const ON_3dVector ring[], double radius,
          int colour, const ON_3dVector& normal, bool reversed) {
    SetShadedGlColor(dp, colour, normal);
    glBegin(GL_TRIANGLE_FAN);
    Vertex(centre);
    for (int k = 0; k < kUnitCirclePoints; ++k)
        Vertex(centre + radius * ring[reversed ? kUnitCirclePoints - 1 - k : k]);
    glEnd();
}

// The side of a cylinder or cone from the back ring to the front ring (the front radius 0 for a
// cone), front faces outwards.
void Side(const CRhinoDisplayPipeline& dp, const ON_3dPoint& back, double backRadius, const ON_3dPoint& front,
          double frontRadius, const ON_3dVector ring[], int colour) {
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < kUnitCirclePoints; ++i) {
        SetShadedGlColor(dp, colour, ring[i]);
        Vertex(back + backRadius * ring[i]);
        Vertex(front + frontRadius * ring[i]);
    }
    glEnd();
}

// Raw GL state of the solids: saved, culled back faces, filled, unlit and untextured (their shading
// is the colour).
void BeginSolids() {
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
}

void EndSolids() { glPopAttrib(); }

bool Finite(const ON_3dPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void CALLBACK TessBegin(GLenum mode) { glBegin(mode); }
void CALLBACK TessEnd() { glEnd(); }
void CALLBACK TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
// Crossing contours: the new vertex lives in the list until the polygon is done.
void CALLBACK TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* list) {
    auto* points = static_cast<std::deque<ON_3dPoint>*>(list);
    points->emplace_back(coords[0], coords[1], coords[2]);
    *out = &points->back().x;
}

}  // namespace

KAM_DepthTestOff::KAM_DepthTestOff(CRhinoDisplayPipeline& dp, bool on) : m_dp(dp), m_on(on) {
    if (m_on) m_dp.PushDepthTesting(false);
}

KAM_DepthTestOff::~KAM_DepthTestOff() {
    if (m_on) m_dp.PopDepthTesting();
}

ON_Polyline CurveControlPolygon(const ON_NurbsCurve& curve) {
    ON_Polyline polygon;
    for (int i = 0; i < curve.CVCount(); ++i) {
        ON_3dPoint p;
        if (curve.GetCV(i, p)) polygon.Append(p);
    }
    return polygon;
}

ON_Polyline CurveSpanPoints(const ON_NurbsCurve& curve) {
    ON_Polyline points;
    const int spans = curve.SpanCount();
    if (spans < 1) return points;
    std::vector<double> knots(static_cast<size_t>(spans + 1));
    if (curve.GetSpanVector(knots.data()))
        for (double t : knots) points.Append(curve.PointAt(t));
    return points;
}

const ON_2dPoint* UnitCircleTable() {
    static const struct Table {
        ON_2dPoint points[kUnitCirclePoints];
        Table() {
            for (int i = 0; i < kUnitCirclePoints; ++i)
                points[i] = ON_2dPoint(std::cos(i * kPi / 5.0), std::sin(i * kPi / 5.0));
            points[kUnitCirclePoints - 1] = points[0];
        }
    } table;
    return table.points;
}

bool DrawsWithGl(const CRhinoDisplayPipeline& dp) {
    return dp.Engine() != nullptr && dp.Engine()->IsOpenGL() && wglGetCurrentContext() != nullptr;
}

bool PixelScaleAt(const CRhinoDisplayPipeline& dp, const ON_3dPoint& point, double& pixels) {
    const ON_Viewport& vp = dp.VP();
    double s = 0.0;
    if (!vp.IsValid() || !vp.GetWorldToScreenScale(point, &s) || !(s > 0.0) || !std::isfinite(s)) return false;
    pixels = s;
    return true;
}

bool ScreenPointOf(const CRhinoDisplayPipeline& dp, const ON_3dPoint& point, ON_2dPoint& screen) {
    const ON_Viewport& vp = dp.VP();
    ON_Xform xform;
    if (!vp.IsValid() || !vp.GetXform(ON::world_cs, ON::screen_cs, xform)) return false;
    const ON_3dPoint s = xform * point;
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return false;
    screen = ON_2dPoint(s.x, s.y);
    return true;
}

std::vector<ON_PlaneEquation> ViewClippingPlanes(const CRhinoDisplayPipeline& dp) {
    std::vector<ON_PlaneEquation> planes;
    const CRhinoViewport& viewport = dp.GetRhinoVP();
    for (int i = 0; i < viewport.ClippingPlaneCount(); ++i)
        if (const ON_PlaneEquation* e = viewport.ClippingPlane(i)) planes.push_back(*e);
    return planes;
}

void SetShadedGlColor(const CRhinoDisplayPipeline& dp, int colour, const ON_3dVector& normal) {
    ON_3dVector camera = dp.VP().CameraDirection();
    (void)camera.Unitize();  // a zero direction shades black
    const double k = std::abs(camera * normal);
    const ON_Color c = Colour(colour);
    glColor3f(static_cast<float>(c.Red() / 255.0 * k), static_cast<float>(c.Green() / 255.0 * k),
              static_cast<float>(c.Blue() / 255.0 * k));
}

void DrawArrowShape(CRhinoDisplayPipeline& dp, const ON_3dPoint& tail, const ON_3dPoint& tip, double head, int colour) {
    ON_3dVector d = tip - tail;
    ON_3dVector e1, e2;
    if (!d.Unitize() || !RingFrame(d, e1, e2) || !std::isfinite(head)) return;
    ON_3dVector ring[kUnitCirclePoints];
    RingVectors(e1, e2, ring);
    const ON_3dPoint headBase = tip - kHeadLength * head * d;
    if (DrawsWithGl(dp)) {
        BeginSolids();
        const double shaft = kShaftRadius * head;
        Disc(dp, tail, ring, shaft, colour, -d, false);
        Side(dp, tail, shaft, headBase, shaft, ring, colour);
        Disc(dp, headBase, ring, head, colour, d, false);
        Side(dp, headBase, head, tip, 0.0, ring, colour);
        EndSolids();
        return;
    }
    for (int i = 0; i < kUnitCirclePoints; ++i) {
        dp.DrawLine(tip, headBase + head * ring[i], Colour(colour), 2, kSolidPattern);
        if (i > 0)
            dp.DrawLine(headBase + head * ring[i - 1], headBase + head * ring[i], Colour(colour), 1, kSolidPattern);
    }
    dp.DrawLine(headBase, tail, Colour(colour), 2, kSolidPattern);
}

void DrawShadedBall(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, int size, int colour) {
    if (!DrawsWithGl(dp)) {
        dp.DrawPoint(point, size, kHostStylePlus, Colour(colour));
        return;
    }
    double pixels = 0.0;
    if (!Finite(point) || !PixelScaleAt(dp, point, pixels)) return;
    const double radius = size / pixels;
    const ON_2dPoint* circle = UnitCircleTable();
    BeginSolids();
    // Latitudes from the pole at +z in 36-degree steps (the table's first half), longitudes round.
    for (int j = 0; j < 5; ++j) {
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i < kUnitCirclePoints; ++i)
            for (int k : {j, j + 1}) {
                const ON_3dVector n(circle[k].y * circle[i].x, circle[k].y * circle[i].y, circle[k].x);
                SetShadedGlColor(dp, colour, n);
                Vertex(point + radius * n);
            }
        glEnd();
    }
    EndSolids();
}

void DrawShadedTube(CRhinoDisplayPipeline& dp, const ON_3dPoint& from, const ON_3dPoint& to, int colour, int width,
                    bool capped) {
    if (!DrawsWithGl(dp)) {
        dp.DrawLine(from, to, Colour(colour), width, kSolidPattern);
        return;
    }
    ON_3dVector d = to - from;
    ON_3dVector e1, e2;
    double pixels = 0.0;
    if (!d.Unitize() || !RingFrame(d, e1, e2) || !PixelScaleAt(dp, 0.5 * (from + to), pixels)) return;
    ON_3dVector ring[kUnitCirclePoints];
    RingVectors(e1, e2, ring);
    const double radius = 0.5 * width / pixels;
    BeginSolids();
    Side(dp, from, radius, to, radius, ring, colour);
    if (capped) {
        Disc(dp, from, ring, radius, colour, -d, false);
        Disc(dp, to, ring, radius, colour, d, true);
    }
    EndSolids();
}

void FillPolygons(const std::vector<const ON_Polyline*>& polylines, int colour) {
    if (wglGetCurrentContext() == nullptr || polylines.empty()) return;
    for (const ON_Polyline* p : polylines) {
        if (!p) return;
        for (int i = 0; i < p->Count(); ++i)
            if (!Finite((*p)[i])) return;  // the tessellator has no answer for them
    }
    GLUtesselator* tess = gluNewTess();
    if (!tess) return;
    std::deque<ON_3dPoint> combined;
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
    const ON_Color c = Colour(colour);
    glColor4ub(static_cast<GLubyte>(c.Red()), static_cast<GLubyte>(c.Green()), static_cast<GLubyte>(c.Blue()),
               kFillAlpha);
    gluTessBeginPolygon(tess, &combined);
    for (const ON_Polyline* p : polylines) {
        gluTessBeginContour(tess);
        for (int i = 0; i < p->Count(); ++i) {
            // GLU reads the coordinates and hands the same pointer back to the vertex callback.
            ON_3dPoint& q = const_cast<ON_3dPoint&>((*p)[i]);
            gluTessVertex(tess, &q.x, &q.x);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

void DrawTextDot(CRhinoDisplayPipeline& dp, const KAM_TextDotPlace& place, const wchar_t* text, const ON_3dPoint& point,
                 int textColour, int dotColour) {
    if (!text || !Finite(point)) return;
    if (place.clippingPlanes)
        for (const ON_PlaneEquation& e : *place.clippingPlanes)
            if (e.x * point.x + e.y * point.y + e.z * point.z < -e.d) return;
    const ON_Viewport& vp = dp.VP();
    if (vp.IsPerspectiveProjection() && (point - vp.CameraLocation()) * vp.CameraDirection() < 0.0) return;
    const bool foreground = place.channel == static_cast<unsigned int>(kForegroundChannel);
    dp.PushDepthTesting(false);
    if (!foreground) dp.DisableClippingPlanes();
    ON_2dPoint screen;
    if (ScreenPointOf(dp, point, screen)) {
        const float x = static_cast<float>(screen.x) + kDotOffset, y = static_cast<float>(screen.y) - kDotOffset;
        if (place.displayScale < 2) {
            dp.DrawDot(x, y, text, Colour(dotColour), Colour(textColour));
        } else {
            HFONT font = CreateFontW(place.displayScale + kDotFontBase, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                     ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH | FF_ROMAN, L"Arial");
            dp.DrawDot(x, y, text, Colour(dotColour), Colour(textColour), font);
            (void)DeleteObject(font);  // a font the pipeline did not take is only ours
        }
    }
    dp.DrawPoint(point, place.displayScale < 2 ? 2 : place.displayScale / 2 + 1, kHostStyleControlPoint,
                 Colour(textColour));
    if (!foreground && place.reenableClipping) dp.EnableClippingPlanes();
    dp.PopDepthTesting();
}

void DrawShadedOrLightLineMesh(CRhinoDisplayPipeline& dp, const ON_Mesh& mesh,
                               const CDisplayPipelineMaterial* material) {
    KAM_LightLineState& state = KAM_LightLineState::Get();
    if (!state.m_active) {
        dp.DrawShadedMesh(mesh, material);
        return;
    }
    // Without GL there are no stripes: the mesh is shown shaded rather than not at all.
    if (state.m_additive || !DrawsWithGl(dp)) dp.DrawShadedMesh(mesh, material);
    if (!DrawsWithGl(dp)) return;
    glBindTexture(GL_TEXTURE_1D, 0);
    state.BuildStripeTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild1DMipmaps(GL_TEXTURE_1D, GL_RGB, KAM_LightLineState::kTexelCount, GL_RGB, GL_UNSIGNED_BYTE,
                      state.m_texture);
    DrawLightLineMesh(state, &mesh, dp);
}

void DrawLightLineMesh(KAM_LightLineState& state, const ON_Mesh* mesh, CRhinoDisplayPipeline& dp) {
    if (!mesh || !mesh->HasVertexNormals() || !DrawsWithGl(dp)) return;
    state.m_unwrapOffset = 0.0;
    state.m_previousCoordinate = 0.5;
    ON_3dVector camera = dp.VP().CameraDirection();
    (void)camera.Unitize();
    state.m_cameraDirection[0] = camera.x;
    state.m_cameraDirection[1] = camera.y;
    state.m_cameraDirection[2] = camera.z;

    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_1D);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glShadeModel(GL_SMOOTH);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, state.m_additive ? GL_DECAL : GL_MODULATE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    if (state.m_additive) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    const int vertices = mesh->VertexCount();
    auto corner = [&](int v) {
        const ON_3fVector& n = mesh->m_N[v];
        const float normal[3] = {n.x, n.y, n.z};
        glTexCoord1f(state.TextureCoordinate(normal));
        if (!state.m_additive) {
            float g = static_cast<float>(std::abs(n.x * camera.x + n.y * camera.y + n.z * camera.z));
            if (g < kLightLineMinGrey) g = kLightLineMinGrey;
            glColor3f(g, g, g);
        }
        const ON_3fPoint& p = mesh->m_V[v];
        glVertex3f(p.x, p.y, p.z);
    };
    auto valid = [&](const ON_MeshFace& f, int corners) {
        for (int k = 0; k < corners; ++k)
            if (f.vi[k] < 0 || f.vi[k] >= vertices) return false;
        return true;
    };
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < mesh->FaceCount(); ++i) {
        const ON_MeshFace& f = mesh->m_F[i];
        if (f.IsQuad() || !valid(f, 3)) continue;
        for (int k = 0; k < 3; ++k) corner(f.vi[k]);
    }
    glEnd();
    glBegin(GL_QUADS);
    for (int i = 0; i < mesh->FaceCount(); ++i) {
        const ON_MeshFace& f = mesh->m_F[i];
        if (!f.IsQuad() || !valid(f, 4)) continue;
        for (int k = 0; k < 4; ++k) corner(f.vi[k]);
    }
    glEnd();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

std::vector<std::unique_ptr<ON_PolylineCurve>> SpanIsoPolylines(const ON_Surface& surface, int samples,
                                                                bool nurbsOnly) {
    std::vector<std::unique_ptr<ON_PolylineCurve>> isos;
    if (nurbsOnly && !ON_NurbsSurface::Cast(&surface)) return isos;
    for (int dir = 0; dir < 2; ++dir) {
        const int spans = surface.SpanCount(dir);
        if (spans < 2) continue;
        std::vector<double> knots(static_cast<size_t>(spans + 1));
        if (!surface.GetSpanVector(dir, knots.data())) continue;
        for (int k = 1; k < spans; ++k) {
            // Constant u at the u knots runs along v, and the other way round.
            std::unique_ptr<ON_Curve> iso(surface.IsoCurve(1 - dir, knots[static_cast<size_t>(k)]));
            std::unique_ptr<ON_PolylineCurve> sample(iso ? SampleCurveToPolyline(iso.get(), samples) : nullptr);
            if (sample) isos.push_back(std::move(sample));
        }
    }
    return isos;
}
