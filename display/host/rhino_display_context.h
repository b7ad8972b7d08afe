// KAM_RhinoDisplayContext: the display context that draws displayables with the host display
// pipeline inside a conduit call, in the channels their display parameters name.
#pragma once

#include <vector>

#include "display/displayables/display_context.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_point.h"

class CDisplayPipelineMaterial;
class CRhinoDisplayPipeline;
class KAM_DisplayablePrimitive;
class KAM_DisplayParameter;
class ON_Mesh;
class ON_NurbsCurve;
class ON_Polyline;

class KAM_RhinoDisplayContext : public KAM_DisplayContext {
public:
    // Samples of the drawings: curves, iso-curves and surface borders; brep face borders.
    static constexpr int kCurveSamples = 100;
    static constexpr int kFaceBorderSamples = 20;
    static constexpr int kStringLength = 15;  // plain label text drawn at most

    explicit KAM_RhinoDisplayContext(int clip = 1);
    virtual ~KAM_RhinoDisplayContext() = default;

    // True when a pipeline is set.
    bool IsValid() override;
    void DrawPoint(const KAM_DisplayablePoint& displayable) override;
    void DrawLine(const KAM_DisplayableLine& displayable) override;
    void DrawPolyline(const KAM_DisplayablePolyline& displayable) override;
    void DrawPolygonArray(const KAM_DisplayablePolygonArray& displayable) override;
    void DrawCurve(const KAM_DisplayableCurve& displayable) override;
    void DrawBrepEdge(const KAM_DisplayableBrepEdge& displayable) override;
    void DrawSurface(const KAM_DisplayableSurface& displayable) override;
    void DrawBrep(const KAM_DisplayableBrep& displayable) override;
    void DrawMesh(const KAM_DisplayableMesh& displayable) override;
    // The GL colour: the colour times |unit camera direction . normal|.
    virtual void SetShadedColor(int colour, const ON_3dVector& normal);

    // Own drawings, all in the current conduit call.
    void DrawStyledPoint(const ON_3dPoint& point, int size, int styleCode, int colour);
    void DrawDotLabel(const wchar_t* text, const ON_3dPoint& point, int textColour, int dotColour);
    // A white arrow 50 pixels long from the base along the direction, the text at its tip.
    void DrawArrow(const ON_3dPoint& base, const ON_3dVector& direction, const wchar_t* text);
    void DrawShadedRenderMesh(const ON_Mesh& mesh, const CDisplayPipelineMaterial* material);
    // The host point style of the program's point style code.
    static int HostPointStyle(int styleCode);

    // Set by the conduit that owns the context at the start of every call.
    CRhinoDisplayPipeline* m_pipeline = nullptr;
    int m_clip = 1;  // clipping planes on while drawing
    std::vector<ON_PlaneEquation> m_clippingPlanes;
    unsigned int m_channel = 0;
    int m_displayScale = 1;

private:
    // The common gate: a pipeline, a parameter, a channel outside the no-draw mask and inside one of
    // the masks given.
    bool Admits(const KAM_DisplayParameter* parameter, std::initializer_list<int> masks) const;
    bool Holds(int mask) const;
    void ApplyClipping();
    // Thick lines bypass the pipeline when it shades.
    void DrawPolylineStrip(const ON_Polyline& polyline, int colour, int thickness, unsigned int pattern);
    // False when the gate shuts.
    bool DrawCurveParts(const KAM_DisplayableCurve& displayable, const ON_3dPointArray& polygon,
                        const ON_3dPoint& start, const ON_3dPoint& end, const ON_3dPointArray& knots);
    // Labels of kind L from the last to the first, each placed by place(label, point).
    template <class L, class Place>
    void DrawLabels(const KAM_DisplayablePrimitive& displayable, Place place);
    void DrawLabel(const class KAM_DisplayLabel& label, const ON_3dPoint& point);
};
