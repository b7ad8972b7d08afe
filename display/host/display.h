// KAM_Display: the preview conduit of the tools, which draws copies of points, labels, polylines,
// curves and meshed surfaces in the current style its owner sets before each addition.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_material.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_display_material.h"
#include "platform/opennurbs/on_uuid.h"

class CRhinoMaterial;
class ON_Brep;
class ON_Curve;
class ON_Mesh;
class ON_NurbsCurve;
class ON_NurbsSurface;
class ON_PolylineCurve;
class ON_Surface;

class KAM_Display : public CRhinoDisplayConduit {
public:
    // Channels 0x8, 0x80, 0x200, 0x400 and 0x800.
    static constexpr unsigned int kChannelMask = 0xE88;
    // Arrow modes of polylines.
    static constexpr int kArrowNone = 0, kArrowAtStart = 1, kArrowAtEnd = 2, kArrowAtBothEnds = 3;
    static constexpr int kCurveColour = 0xFF0000;
    static constexpr int kCurveWidth = 4;
    static constexpr int kSurfaceColour = 0x00FF00;
    static constexpr int kSurfaceWidth = 4;
    static constexpr int kDistanceTextLength = 39;
    static constexpr const wchar_t* kDistanceTooLarge = L"Distance between objects too large.";

    struct Label {
        std::wstring text;
        ON_3dPoint point;
        int colour = 0;
        int height = 16;
    };
    struct Point {
        ON_3dPoint point;
        int colour = 0;
        int size = 0;
        bool ball = false;
    };
    struct PolylineStyle {
        int colour = 0xFFFFFF;
        int arrowMode = kArrowNone;
        int width = 1;
        bool endPoints = false;
        bool fill = false;
        bool transparent = false;
        bool vertices = false;
    };
    struct Polyline {
        std::unique_ptr<ON_PolylineCurve> curve;
        PolylineStyle style;
    };
    struct Curve {
        std::unique_ptr<ON_NurbsCurve> curve;
        int colour = kCurveColour;
        int width = kCurveWidth;
        bool showControlPoints = true;
        bool showKnots = false;
        bool showEndPoints = false;
    };
    struct SurfaceStyle {
        bool shaded = true;
        double transparency = 0.0;
        bool showControlPoints = true;
        bool showSegments = false;
        bool showUV = false;
    };
    struct Surface {
        std::unique_ptr<ON_NurbsSurface> surface;
        std::unique_ptr<ON_Brep> brep;  // the whole brep when the source was one of its faces
        int faceIndex = -1;             // that face, in the copy
        int colour = kSurfaceColour;
        int width = kSurfaceWidth;
        bool showControlPoints = true;
        bool shaded = true;
        bool showSegments = false;
        bool showUV = false;
        bool isFace = false;
        bool reversed = false;
        std::unique_ptr<ON_Mesh> mesh;
        const CDisplayPipelineMaterial* material = nullptr;  // the display's
    };

    // Construction: disabled and empty, with the document's render-mesh parameters.
    KAM_Display();
    ~KAM_Display() override;

    // Additions in the current style; each answers the new count, or -1 for a missing or unusable
    // input, and enables the conduit.
    int AddPoint(const ON_3dPoint* point);
    int AddPolyline(const ON_PolylineCurve* polyline);  // -1 for fewer than 2 points or one not valid
    int AddCurve(const ON_Curve* curve);
    int AddSurface(const ON_Surface* surface);  // a surface or a brep face; -1 when it gives no mesh
    int AddLabel(const ON_3dPoint* point, const wchar_t* text);
    // A yellow line with end points and a red label of the distance at the first point; the current
    // polyline and label styles keep these colours.
    void AddDistanceLine(const ON_3dPoint& first, const ON_3dPoint& second, double distance);
    void ClearPoints();
    void ClearPolylines();
    void ClearCurves();
    bool RemoveSurface(int index);  // false outside the list
    void ClearSurfaces();
    void ClearLabels();
    void ClearAll();  // also empties the box and disables the conduit

    // Shaded surfaces take the material, or the display's own for the host's default material or a
    // negative index; meshes of later surfaces get coordinates from the texture mapping.
    void SetMaterial(const CRhinoMaterial& material, const ON_UUID& textureMappingId);
    void GetRenderMeshParameters();
    // The box of the points, polylines, curves and surfaces; a box flat in exactly one direction is
    // enlarged by 1.0 on each side. Nothing while frozen.
    void UpdateBoundingBox();
    void RedrawDocument();

    // Drawing
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool& terminate) override;
    virtual void SetShadedColor(CRhinoDisplayPipeline& dp, int colour, const ON_3dVector& vector);
    virtual void DrawTube(CRhinoDisplayPipeline& dp, const ON_3dPoint& from, const ON_3dPoint& to, int colour,
                          int width, bool capped);

    ON_BoundingBox m_box;
    bool m_frozen = false;
    std::vector<Label> m_labels;
    int m_labelColour = 0;
    int m_labelHeight = 16;
    std::vector<Point> m_points;
    int m_pointColour = 0x000080;
    int m_pointSize = 4;
    bool m_ball = false;
    std::vector<Polyline> m_polylines;
    PolylineStyle m_polylineStyle;
    int m_displayScale = 1;
    std::vector<Curve> m_curves;
    bool m_curveShowControlPoints = true;
    bool m_curveShowKnots = false;
    bool m_curveShowEndPoints = false;
    std::vector<Surface> m_surfaces;
    SurfaceStyle m_surfaceStyle;
    std::unique_ptr<CDisplayPipelineMaterial> m_material;
    ON_UUID m_textureMappingId = ON_nil_uuid;
    ON_MeshParameters m_meshParameters;
    bool m_regen = false;
    bool m_foreground = false;
    bool m_foregroundChannel = false;
    bool m_seeThrough = false;
    std::vector<ON_PlaneEquation> m_clippingPlanes;

private:
    void DrawItems(CRhinoDisplayPipeline& dp, unsigned int drawChannel);
    void DrawPoints(CRhinoDisplayPipeline& dp);
    void DrawPolylineAt(CRhinoDisplayPipeline& dp, int index);
    void DrawCurves(CRhinoDisplayPipeline& dp);
    void DrawSurfaces(CRhinoDisplayPipeline& dp, unsigned int drawChannel);
    void DrawLabels(CRhinoDisplayPipeline& dp, unsigned int drawChannel);
    void DrawArrow(CRhinoDisplayPipeline& dp, const ON_3dPoint& tail, const ON_3dPoint& tip, int colour);
    void DrawDot(CRhinoDisplayPipeline& dp, unsigned int drawChannel, const ON_3dPoint& point, const wchar_t* text,
                 int textColour);
    // A ball with the ball flag, else a host point of the style.
    void DrawMarker(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, int size, int style, int pointColour,
                    int ballColour);
    ON_Material OwnMaterial() const;
};
