// WebGLDisplayContext: the display context that turns displayables into page data of the WebGL page
// writer: curves of the curve function and dots of the labels shown as dots.
#pragma once

#include "display/displayables/display_context.h"

class KAM_WebGLExport;
class KAM_DisplayablePrimitive;
class ON_Polyline;

class WebGLDisplayContext : public KAM_DisplayContext {
public:
    // The writer is not owned and must outlive the context.
    explicit WebGLDisplayContext(KAM_WebGLExport& writer) : m_writer(&writer) {}
    ~WebGLDisplayContext() = default;

    bool IsValid() override { return true; }
    void DrawPoint(const KAM_DisplayablePoint& displayable) override;
    void DrawLine(const KAM_DisplayableLine& displayable) override;
    void DrawPolyline(const KAM_DisplayablePolyline& displayable) override;
    void DrawPolygonArray(const KAM_DisplayablePolygonArray& displayable) override;
    void DrawCurve(const KAM_DisplayableCurve& displayable) override;
    void DrawBrepEdge(const KAM_DisplayableBrepEdge& displayable) override;
    void DrawSurface(const KAM_DisplayableSurface& displayable) override;
    void DrawBrep(const KAM_DisplayableBrep& displayable) override;
    void DrawMesh(const KAM_DisplayableMesh&) override {}

private:
    void WritePolyline(const ON_Polyline& polyline, int colour);
    // The displayable's labels of kind L shown as dots, last first, placed by place.
    template <class L, class Place>
    void AddDots(const KAM_DisplayablePrimitive& displayable, Place place);

    KAM_WebGLExport* m_writer;
};
