// KAM_DisplayContext: the abstract drawing interface through which every displayable draws itself,
// one operation per displayable kind.
#pragma once

class KAM_DisplayablePoint;
class KAM_DisplayableLine;
class KAM_DisplayablePolyline;
class KAM_DisplayablePolygonArray;
class KAM_DisplayableCurve;
class KAM_DisplayableBrepEdge;
class KAM_DisplayableSurface;
class KAM_DisplayableBrep;
class KAM_DisplayableMesh;

// Holds no data. A context only reads the displayables it is given. Destroyed through its concrete
// type by whoever made it, so the destructor is protected and not virtual.
class KAM_DisplayContext {
public:
    virtual bool IsValid() = 0;  // true when the context can draw now
    virtual void DrawPoint(const KAM_DisplayablePoint& displayable) = 0;
    virtual void DrawLine(const KAM_DisplayableLine& displayable) = 0;
    virtual void DrawPolyline(const KAM_DisplayablePolyline& displayable) = 0;
    virtual void DrawPolygonArray(const KAM_DisplayablePolygonArray& displayable) = 0;
    virtual void DrawCurve(const KAM_DisplayableCurve& displayable) = 0;
    virtual void DrawBrepEdge(const KAM_DisplayableBrepEdge& displayable) = 0;
    virtual void DrawSurface(const KAM_DisplayableSurface& displayable) = 0;
    virtual void DrawBrep(const KAM_DisplayableBrep& displayable) = 0;
    virtual void DrawMesh(const KAM_DisplayableMesh& displayable) = 0;

protected:
    KAM_DisplayContext() = default;
    KAM_DisplayContext(const KAM_DisplayContext&) = default;
    KAM_DisplayContext& operator=(const KAM_DisplayContext&) = default;
    ~KAM_DisplayContext() = default;
};
