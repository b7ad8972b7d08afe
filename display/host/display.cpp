// The preview conduit: what it holds, and how it draws it in each channel.
#include "display/host/display.h"

#include <algorithm>
#include <cstdio>

#include "display/host/host_drawing.h"
#include "document/conversions/face_queries.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/geometry/polyline_end_directions.h"
#include "document/wrappers/curve_sampling.h"
#include "document/wrappers/wrapper_render_data.h"
#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_tables.h"

namespace {

// Render meshes of previews are never finer than this, so that a preview stays quick.
constexpr double kMinMeshTolerance = 0.01;
// A box flat in one direction within this is enlarged, so that the view's depth range holds it.
constexpr double kFlatBoxTolerance = 1e-5;
constexpr double kFlatBoxGrowth = 1.0;
// Samples of the drawings.
constexpr int kCurveSamples = 30;
constexpr int kBorderSamples = 30;
constexpr int kSideSamples = 31;
// Arrows: polyline arrows 30 pixels long, direction arrows 50 (100 units without a viewport), heads 7.
constexpr double kPolylineArrowPixels = 30.0;
constexpr double kUVArrowPixels = 50.0;
constexpr double kUVArrowWithoutViewport = 100.0;
constexpr double kArrowHeadPixels = 7.0;
constexpr int kOwnDiffuse = 0xFF0000;
constexpr double kOwnReflectivity = 5.0;
constexpr double kOwnShine = 60.0;

ON_Color Colour(int c) { return ON_Color(static_cast<unsigned int>(c)); }

// The side of a plain surface's domain: side 0 u at its start, 1 v at its end, 2 u at its end, 3 v
// at its start, sampled at evenly spaced parameters.
ON_Polyline SurfaceSide(const ON_NurbsSurface& surface, int side) {
    const ON_Interval u = surface.Domain(0), v = surface.Domain(1);
    ON_Polyline polyline;
    for (int i = 0; i < kSideSamples; ++i) {
        const double f = static_cast<double>(i) / (kSideSamples - 1);
        ON_3dPoint p;
        switch (side) {
            case 0: p = surface.PointAt(u[0], v.ParameterAt(f)); break;
            case 1: p = surface.PointAt(u.ParameterAt(f), v[1]); break;
            case 2: p = surface.PointAt(u[1], v.ParameterAt(f)); break;
            default: p = surface.PointAt(u.ParameterAt(f), v[0]); break;
        }
        if (p.IsValid()) polyline.Append(p);
    }
    return polyline;
}

}  // namespace

KAM_Display::KAM_Display() : CRhinoDisplayConduit(kChannelMask, false) {
    (void)UnitCircleTable();
    m_material = std::make_unique<CDisplayPipelineMaterial>();
    m_material->Initialize(false);
    m_material->m_FrontMaterial = OwnMaterial();
    m_material->m_BackMaterial = OwnMaterial();
    GetRenderMeshParameters();
}

KAM_Display::~KAM_Display() {
    ClearAll();
    m_material.reset();
    (void)Disable();
}

ON_Material KAM_Display::OwnMaterial() const {
    ON_Material m;
    m.SetDiffuse(Colour(kOwnDiffuse));
    m.SetSpecular(Colour(kColorWhite));
    m.SetReflectivity(kOwnReflectivity);
    m.SetShine(kOwnShine);
    m.SetTransparency(m_surfaceStyle.transparency);
    return m;
}

int KAM_Display::AddPoint(const ON_3dPoint* point) {
    if (!point || !point->IsValid()) return -1;
    m_points.push_back({*point, m_pointColour, m_pointSize, m_ball});
    (void)Enable();
    m_box.Union(*point);
    return static_cast<int>(m_points.size());
}

void KAM_Display::ClearPoints() {
    m_points.clear();
    UpdateBoundingBox();
}

int KAM_Display::AddPolyline(const ON_PolylineCurve* polyline) {
    if (!polyline || polyline->PointCount() < 2) return -1;
    for (int i = 0; i < polyline->PointCount(); ++i)
        if (!polyline->m_pline[i].IsValid()) return -1;  // nothing of it could be drawn
    Polyline entry;
    entry.curve.reset(polyline->Duplicate());
    entry.style = m_polylineStyle;
    m_box.Union(entry.curve->BoundingBox());
    m_polylines.push_back(std::move(entry));
    (void)Enable();
    return static_cast<int>(m_polylines.size());
}

void KAM_Display::ClearPolylines() {
    m_frozen = true;
    while (!m_polylines.empty()) m_polylines.pop_back();
    m_frozen = false;
    UpdateBoundingBox();
}

int KAM_Display::AddCurve(const ON_Curve* curve) {
    if (!curve) return -1;
    Curve entry;
    entry.curve = std::make_unique<ON_NurbsCurve>();
    if (!curve->GetNurbForm(*entry.curve)) return -1;  // nothing that could be drawn
    entry.showControlPoints = m_curveShowControlPoints;
    entry.showKnots = m_curveShowKnots;
    entry.showEndPoints = m_curveShowEndPoints;
    m_curves.push_back(std::move(entry));
    m_box.Union(curve->BoundingBox());
    (void)Enable();
    return static_cast<int>(m_curves.size());
}

void KAM_Display::ClearCurves() {
    m_frozen = true;
    while (!m_curves.empty()) m_curves.pop_back();
    m_frozen = false;
    UpdateBoundingBox();
}

int KAM_Display::AddSurface(const ON_Surface* object) {
    if (!object) return -1;
    GetRenderMeshParameters();
    Surface entry;
    const ON_BrepFace* face = ON_BrepFace::Cast(object);
    if (face) {
        entry.mesh.reset(face->CreateMesh(m_meshParameters));
        if (face->Brep()) entry.brep.reset(face->Brep()->Duplicate());
        entry.faceIndex = face->m_face_index;
        entry.isFace = true;
        entry.reversed = face->m_bRev;
    } else {
        entry.mesh.reset(object->CreateMesh(m_meshParameters));
    }
    if (!entry.mesh) return -1;
    if (!ON_UuidIsNil(m_textureMappingId))
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) {
            const CRhinoTextureMappingTable& table = doc->m_texture_mapping_table;
            const int index = table.FindTextureMapping(m_textureMappingId);
            if (const ON_TextureMapping* mapping = table.TextureMapping(index))
                (void)entry.mesh->SetTextureCoordinates(*mapping);  // a mesh without them is drawn plain
        }
    entry.surface = std::make_unique<ON_NurbsSurface>();
    if (!object->GetNurbForm(*entry.surface)) return -1;  // no sides, rows or arrows to draw
    entry.shaded = m_surfaceStyle.shaded;
    entry.showControlPoints = m_surfaceStyle.showControlPoints;
    entry.showSegments = m_surfaceStyle.showSegments;
    entry.showUV = m_surfaceStyle.showUV;
    entry.material = m_material.get();
    if (entry.brep) m_box.Union(entry.brep->BoundingBox());
    m_box.Union(entry.surface->BoundingBox());
    m_box.Union(entry.mesh->BoundingBox());
    m_surfaces.push_back(std::move(entry));
    (void)Enable();
    return static_cast<int>(m_surfaces.size());
}

bool KAM_Display::RemoveSurface(int index) {
    if (index < 0 || index >= static_cast<int>(m_surfaces.size())) return false;
    m_surfaces.erase(m_surfaces.begin() + index);
    UpdateBoundingBox();
    return true;
}

void KAM_Display::ClearSurfaces() {
    m_frozen = true;
    for (int i = static_cast<int>(m_surfaces.size()) - 1; i >= 0; --i) (void)RemoveSurface(i);
    m_frozen = false;
    UpdateBoundingBox();
}

int KAM_Display::AddLabel(const ON_3dPoint* point, const wchar_t* text) {
    if (!point || !point->IsValid()) return -1;
    m_labels.push_back({text ? text : L"", *point, m_labelColour, m_labelHeight});
    (void)Enable();
    return static_cast<int>(m_labels.size());
}

void KAM_Display::ClearLabels() {
    while (!m_labels.empty()) m_labels.pop_back();
}

void KAM_Display::AddDistanceLine(const ON_3dPoint& first, const ON_3dPoint& second, double distance) {
    m_polylineStyle.colour = kColorYellow;
    m_polylineStyle.width = 1;
    m_polylineStyle.endPoints = true;
    ON_3dPointArray points;
    points.Append(first);
    points.Append(second);
    const ON_PolylineCurve line(points);
    (void)AddPolyline(&line);
    m_labelColour = 0x0000FF;
    std::wstring text;
    if (distance < 0.0) {
        text = kDistanceTooLarge;
    } else {
        char buffer[kDistanceTextLength + 1];
        std::snprintf(buffer, sizeof buffer, "%.3lf", distance);
        text.assign(buffer, buffer + std::char_traits<char>::length(buffer));
    }
    (void)AddLabel(&first, text.c_str());
}

void KAM_Display::ClearAll() {
    ClearLabels();
    m_points.clear();
    m_polylines.clear();
    m_curves.clear();
    m_surfaces.clear();
    m_box.Destroy();
    (void)Disable();
}

void KAM_Display::SetMaterial(const CRhinoMaterial& material, const ON_UUID& textureMappingId) {
    if (material.IsDefaultMaterial() || material.MaterialIndex() < 0) {
        m_material->m_FrontMaterial = OwnMaterial();
        m_material->m_BackMaterial = OwnMaterial();
    } else {
        m_material->m_FrontMaterial = material;
        m_material->m_BackMaterial = material;
    }
    m_textureMappingId = textureMappingId;
}

void KAM_Display::GetRenderMeshParameters() {
    m_meshParameters = ActiveRenderMeshParameters();
    if (!(m_meshParameters.m_tolerance >= kMinMeshTolerance)) m_meshParameters.m_tolerance = kMinMeshTolerance;
}

void KAM_Display::UpdateBoundingBox() {
    if (m_frozen) return;
    m_box.Destroy();
    for (const Point& p : m_points) m_box.Union(p.point);
    for (const Polyline& p : m_polylines) m_box.Union(p.curve->BoundingBox());
    for (const Curve& c : m_curves) m_box.Union(c.curve->BoundingBox());
    for (const Surface& s : m_surfaces) {
        m_box.Union(s.surface->BoundingBox());
        if (s.brep) m_box.Union(s.brep->BoundingBox());
    }
    if (m_box.IsValid() && m_box.IsDegenerate(kFlatBoxTolerance) == 1) {
        const ON_3dVector grow(kFlatBoxGrowth, kFlatBoxGrowth, kFlatBoxGrowth);
        m_box.m_min = m_box.m_min - grow;
        m_box.m_max = m_box.m_max + grow;
    }
}

void KAM_Display::RedrawDocument() {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    if (m_regen)
        doc->Regen();
    else
        doc->DeferredRedraw();
}

bool KAM_Display::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool& terminate) {
    (void)terminate;
    m_foregroundChannel = drawChannel == channel_foreground;
    if (drawChannel == channel_bounding_box) {
        if (m_pChannelAttrs && m_box.IsValid()) m_pChannelAttrs->m_BoundingBox.Union(m_box);
        m_clippingPlanes = ViewClippingPlanes(dp);
    }
    const CDisplayPipelineAttributes* attributes = m_pDisplayAttrs ? m_pDisplayAttrs : dp.DisplayAttrs();
    const bool pushed = attributes && !attributes->m_bXrayAllObjects;
    if (pushed) dp.PushDepthTesting(true);
    DrawSurfaces(dp, drawChannel);
    if (!m_foreground && (drawChannel == channel_post_draw_objects || drawChannel == channel_pre_draw_objects))
        DrawItems(dp, drawChannel);
    if (drawChannel == channel_labels)
        DrawLabels(dp, drawChannel);
    else if (drawChannel == channel_foreground && m_foreground)
        DrawItems(dp, drawChannel);
    if (pushed) dp.PopDepthTesting();
    return true;
}

void KAM_Display::SetShadedColor(CRhinoDisplayPipeline& dp, int colour, const ON_3dVector& vector) {
    SetShadedGlColor(dp, colour, vector);
}

void KAM_Display::DrawTube(CRhinoDisplayPipeline& dp, const ON_3dPoint& from, const ON_3dPoint& to, int colour,
                           int width, bool capped) {
    DrawShadedTube(dp, from, to, colour, width, capped);
}

void KAM_Display::DrawItems(CRhinoDisplayPipeline& dp, unsigned int drawChannel) {
    (void)drawChannel;
    dp.EnableClippingPlanes();
    for (int i = 0; i < static_cast<int>(m_polylines.size()); ++i) DrawPolylineAt(dp, i);
    DrawCurves(dp);
    DrawPoints(dp);
}

void KAM_Display::DrawMarker(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, int size, int style, int pointColour,
                             int ballColour) {
    if (m_ball)
        DrawShadedBall(dp, point, size, ballColour);
    else
        dp.DrawPoint(point, size, style, Colour(pointColour));
}

void KAM_Display::DrawPoints(CRhinoDisplayPipeline& dp) {
    dp.EnableClippingPlanes();
    const int s = m_displayScale / 2;
    for (const Point& p : m_points) {
        const int c = std::max(1, p.size - 3);
        if (m_seeThrough) {
            KAM_DepthTestOff off(dp, true);
            if (p.ball)
                DrawShadedBall(dp, p.point, c + s, p.colour);
            else
                dp.DrawPoint(p.point, c + s, kHostStyleCircleOutline, Colour(p.colour));
        }
        if (p.ball)
            DrawShadedBall(dp, p.point, s + p.size, p.colour);
        else
            dp.DrawPoint(p.point, s + p.size, CRhinoDisplayPipeline::ps_square, Colour(p.colour));
    }
}

void KAM_Display::DrawPolylineAt(CRhinoDisplayPipeline& dp, int index) {
    if (index < 0 || index >= static_cast<int>(m_polylines.size())) return;
    dp.EnableClippingPlanes();
    const Polyline& entry = m_polylines[static_cast<size_t>(index)];
    const ON_Polyline& points = entry.curve->m_pline;
    const PolylineStyle& style = entry.style;
    const int s = m_displayScale / 2;
    if (style.fill) {
        const bool gl = wglGetCurrentContext() != nullptr;
        if (style.transparent && gl) {
            glPushAttrib(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        FillPolygons({&points}, style.colour);
        if (style.transparent && gl) glPopAttrib();
        return;
    }
    const int n = points.Count();
    if (style.vertices) {
        for (int i = 0; i + 1 < n; ++i) {
            if (m_seeThrough) {
                KAM_DepthTestOff off(dp, true);
                DrawShadedBall(dp, points[i], s + 2, kColorYellow);
                DrawTube(dp, points[i], points[i + 1], style.colour, s + 2, false);
            }
            DrawShadedBall(dp, points[i], s + 3, kColorYellow);
            DrawTube(dp, points[i], points[i + 1], style.colour, s + style.width, false);
        }
        if (n > 0) DrawShadedBall(dp, points[n - 1], s + 3, kColorYellow);
    } else {
        if (m_seeThrough) {
            KAM_DepthTestOff off(dp, true);
            dp.DrawPolyline(points, Colour(style.colour), m_displayScale, kDottedPattern);
        }
        dp.DrawPolyline(points, Colour(style.colour), style.width * m_displayScale, kSolidPattern);
    }
    if (style.endPoints && n > 0) {
        DrawMarker(dp, points[0], s + 5, kHostStyleControlPoint, kColorBlue, kColorWhite);
        DrawMarker(dp, points[n - 1], s + 5, kHostStyleControlPoint, kColorBlue, kColorWhite);
    }
    if (style.arrowMode != kArrowNone && n > 1) {
        ON_3dVector start, end;
        double pixels = 0.0;
        if (!GetPolylineEndDirections(*entry.curve, start, end) || !PixelScaleAt(dp, points[0], pixels)) return;
        const double k = kPolylineArrowPixels / pixels;
        if (style.arrowMode == kArrowAtStart || style.arrowMode == kArrowAtBothEnds)
            DrawArrow(dp, points[0] + k * start, points[0], style.colour);
        if (style.arrowMode == kArrowAtEnd || style.arrowMode == kArrowAtBothEnds)
            DrawArrow(dp, points[n - 1] + k * end, points[n - 1], style.colour);
    }
}

void KAM_Display::DrawCurves(CRhinoDisplayPipeline& dp) {
    dp.EnableClippingPlanes();
    const int s = m_displayScale / 2;
    for (const Curve& entry : m_curves) {
        const ON_NurbsCurve& curve = *entry.curve;
        if (curve.Degree() >= 2) {
            std::unique_ptr<ON_PolylineCurve> sample(SampleCurveToPolyline(&curve, kCurveSamples));
            if (sample)
                dp.DrawPolyline(sample->m_pline, Colour(entry.colour), entry.width * m_displayScale, kSolidPattern);
        }
        const ON_Polyline polygon = CurveControlPolygon(curve);
        if (curve.Degree() == 1)
            dp.DrawPolyline(polygon, Colour(entry.colour), entry.width * m_displayScale, kSolidPattern);
        if (entry.showControlPoints) {
            if (m_seeThrough) {
                KAM_DepthTestOff off(dp, true);
                dp.DrawPolyline(polygon, Colour(kColorGrey), m_displayScale, kDottedPattern);
            }
            dp.DrawPolyline(polygon, Colour(kColorWhite), m_displayScale, kSolidPattern);
            for (int i = 0; i < polygon.Count(); ++i) {
                if (m_seeThrough) {
                    KAM_DepthTestOff off(dp, true);
                    dp.DrawPoint(polygon[i], 2, kHostStyleControlPoint, Colour(kColorGrey));
                }
                if (m_ball)
                    DrawShadedBall(dp, polygon[i], s + 5, kColorWhite);
                else
                    dp.DrawPoint(polygon[i], s + 3, kHostStyleControlPoint, Colour(kColorGrey));
            }
        }
        if (entry.showKnots) {
            const ON_Polyline knots = CurveSpanPoints(curve);
            for (int i = 0; i < knots.Count(); ++i) dp.DrawPoint(knots[i], 5, kHostStylePlus, Colour(kColorGrey));
        }
        if (entry.showEndPoints && polygon.Count() > 0) {
            DrawMarker(dp, polygon[0], s + 5, kHostStyleControlPoint, kColorBlue, kColorWhite);
            DrawMarker(dp, polygon[polygon.Count() - 1], s + 5, kHostStyleControlPoint, kColorBlue, kColorWhite);
        }
    }
}

void KAM_Display::DrawSurfaces(CRhinoDisplayPipeline& dp, unsigned int drawChannel) {
    dp.EnableClippingPlanes();
    const int s = m_displayScale / 2;
    const bool body = drawChannel == channel_post_draw_objects || drawChannel == channel_pre_draw_objects;
    for (const Surface& entry : m_surfaces) {
        const ON_NurbsSurface& surface = *entry.surface;
        if (body) {
            if (entry.shaded && drawChannel == channel_pre_draw_objects && entry.mesh)
                DrawShadedOrLightLineMesh(dp, *entry.mesh, entry.material);
            ON_SimpleArray<ON_Polyline*> borders;
            const ON_BrepFace* face = entry.brep ? entry.brep->Face(entry.faceIndex) : nullptr;
            if (entry.isFace) {
                if (face) (void)ComputeSurfaceBorderPolylines(face, borders, kBorderSamples);  // what it gives is drawn
            } else {
                for (int side = 0; side < 4; ++side) borders.Append(new ON_Polyline(SurfaceSide(surface, side)));
            }
            for (int i = 0; i < borders.Count(); ++i) {
                if (borders[i])
                    dp.DrawPolyline(*borders[i], Colour(entry.colour), entry.width * m_displayScale, kSolidPattern);
                delete borders[i];
            }
            if (entry.showSegments)
                for (int dir = 0; dir < 2; ++dir) {
                    ON_SimpleArray<ON_PolylineCurve*> isos = GetKnotIsoPolylines(&surface, dir);
                    for (int i = 0; i < isos.Count(); ++i) {
                        if (isos[i])
                            dp.DrawPolyline(isos[i]->m_pline, Colour(kColorGrey), 3 * m_displayScale, kSolidPattern);
                        delete isos[i];
                    }
                }
            if (entry.showControlPoints)
                for (int dir = 0; dir < 2; ++dir) {
                    const int rows = surface.CVCount(dir), along = surface.CVCount(1 - dir);
                    for (int r = 0; r < rows; ++r) {
                        ON_Polyline row;
                        for (int k = 0; k < along; ++k) {
                            ON_3dPoint cv;
                            if (dir == 0 ? surface.GetCV(r, k, cv) : surface.GetCV(k, r, cv)) row.Append(cv);
                        }
                        if (m_seeThrough) {
                            KAM_DepthTestOff off(dp, true);
                            dp.DrawPolyline(row, Colour(kColorGrey), m_displayScale, kDottedPattern);
                        }
                        dp.DrawPolyline(row, Colour(kColorWhite), m_displayScale, kSolidPattern);
                        if (dir == 1)
                            for (int k = 0; k < row.Count(); ++k) {
                                if (m_seeThrough) {
                                    KAM_DepthTestOff off(dp, true);
                                    dp.DrawPoint(row[k], 1, kHostStyleControlPoint, Colour(kColorGrey));
                                }
                                if (m_ball)
                                    DrawShadedBall(dp, row[k], s + 5, kColorWhite);
                                else
                                    dp.DrawPoint(row[k], s + 3, kHostStyleControlPoint, Colour(kColorGrey));
                            }
                    }
                }
        } else if (drawChannel == channel_foreground && entry.showUV) {
            const double u = surface.Domain(0)[0], v = surface.Domain(1)[0];
            ON_3dPoint point;
            ON_3dVector du, dv, normal;
            if (!surface.Ev1Der(u, v, point, du, dv) || !surface.EvNormal(u, v, normal)) continue;
            double pixels = 0.0;
            const double length = PixelScaleAt(dp, point, pixels) ? kUVArrowPixels / pixels : kUVArrowWithoutViewport;
            if (!du.Unitize() || !dv.Unitize()) continue;
            if (entry.reversed) normal = -normal;
            const ON_3dPoint tips[3] = {point + length * du, point + length * dv, point + length * normal};
            const wchar_t* names[3] = {L"U", L"V", L"N"};
            for (int i = 0; i < 3; ++i) {
                DrawArrow(dp, point, tips[i], kColorWhite);
                DrawDot(dp, drawChannel, tips[i], names[i], 0);
            }
        }
    }
}

void KAM_Display::DrawLabels(CRhinoDisplayPipeline& dp, unsigned int drawChannel) {
    for (const Label& label : m_labels) DrawDot(dp, drawChannel, label.point, label.text.c_str(), label.colour);
}

void KAM_Display::DrawArrow(CRhinoDisplayPipeline& dp, const ON_3dPoint& tail, const ON_3dPoint& tip, int colour) {
    double pixels = 0.0;
    const double head = PixelScaleAt(dp, tail, pixels) ? kArrowHeadPixels / pixels : 0.0;
    DrawArrowShape(dp, tail, tip, head, colour);
}

void KAM_Display::DrawDot(CRhinoDisplayPipeline& dp, unsigned int drawChannel, const ON_3dPoint& point,
                          const wchar_t* text, int textColour) {
    KAM_TextDotPlace place;
    place.clippingPlanes = &m_clippingPlanes;
    place.channel = drawChannel;
    place.displayScale = m_displayScale;
    place.reenableClipping = true;
    DrawTextDot(dp, place, text, point, textColour, kColorWhite);
}
