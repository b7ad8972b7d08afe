// Boundary representations: surfaces, 2D and 3D curves, vertices, edges, trims, loops and faces in
// arrays that refer to each other by index; the builder, the checks and the brep forms of surfaces.
#pragma once

#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_surface_proxy.h"

class ON_Brep;
class ON_BrepEdge;
class ON_BrepFace;
class ON_BrepLoop;
class ON_BrepTrim;

// Owns its surfaces: they are deleted with the array or by Destroy.
class KAM_PLATFORM_API ON_SurfaceArray : public ON_SimpleArray<ON_Surface*> {
public:
    ON_SurfaceArray() = default;
    ON_SurfaceArray(const ON_SurfaceArray&) = delete;
    ON_SurfaceArray& operator=(const ON_SurfaceArray&) = delete;
    ~ON_SurfaceArray() override;
    void Destroy();
};

class KAM_PLATFORM_API ON_BrepVertex : public ON_Point {
    ON_OBJECT_DECLARE(ON_BrepVertex);

public:
    ON_BrepVertex() = default;
    const ON_3dPoint& Point() const { return point; }
    double Tolerance() const { return m_tolerance; }
    int EdgeCount() const { return m_ei.Count(); }
    ON_COMPONENT_INDEX ComponentIndex() const override { return ON_COMPONENT_INDEX(); }

    int m_vertex_index = -1;
    ON_SimpleArray<int> m_ei;             // edges that start or end here
    double m_tolerance = ON_UNSET_VALUE;  // unset until known
};

// The edge shows its 3D curve m_C3[m_c3i] over a sub-domain.
class KAM_PLATFORM_API ON_BrepEdge : public ON_CurveProxy {
    ON_OBJECT_DECLARE(ON_BrepEdge);

public:
    ON_BrepEdge() = default;
    ON_Brep* Brep() const { return m_brep; }
    const ON_Curve* EdgeCurveOf() const;  // null without a curve
    int TrimCount() const { return m_ti.Count(); }
    using ON_CurveProxy::Trim;             // the curve edit stays reachable
    ON_BrepTrim* Trim(int i) const;        // the edge's i-th trim; null out of range
    ON_BrepVertex* Vertex(int end) const;  // end 0 start, 1 end
    ON_COMPONENT_INDEX ComponentIndex() const override;

    int m_edge_index = -1;
    int m_c3i = -1;
    int m_vi[2] = {-1, -1};
    ON_SimpleArray<int> m_ti;
    double m_tolerance = ON_UNSET_VALUE;  // greatest distance of its trims on their surfaces from it
    ON_Brep* m_brep = nullptr;
};

// The trim shows its 2D curve m_C2[m_c2i] in the face's parameter plane over its own domain; its
// NURBS form follows that domain and direction.
class KAM_PLATFORM_API ON_BrepTrim : public ON_CurveProxy {
    ON_OBJECT_DECLARE(ON_BrepTrim);

public:
    // The kinds; mated (2) is our value for a trim of an edge that two faces share.
    enum TYPE : int { unknown = 0, boundary = 1, mated = 2, seam = 3, singular = 4 };
    // The iso kinds are the surface's: along a parameter line (x, y) or on a side of the domain.
    using ISO = ON_Surface::ISO;
    using enum ON_Surface::ISO;

    ON_BrepTrim() = default;
    ON_Brep* Brep() const { return m_brep; }
    ON_BrepLoop* Loop() const;
    ON_BrepFace* Face() const;
    ON_BrepEdge* Edge() const;  // null for a singular trim
    const ON_Curve* TrimCurveOf() const;
    const ON_Surface* SurfaceOf() const;  // the face's surface
    ON_COMPONENT_INDEX ComponentIndex() const override;
    // Shows the brep's 2D curve c2i over its whole domain instead, the iso kind found again. False,
    // with the trim as it was, for an index out of range or when the brep would no longer be valid.
    bool ChangeTrimCurve(int c2i);

    int m_trim_index = -1;
    int m_c2i = -1;
    int m_ei = -1;
    int m_vi[2] = {-1, -1};
    bool m_bRev3d = false;  // runs against its edge
    TYPE m_type = unknown;
    ISO m_iso = not_iso;
    int m_li = -1;
    double m_tolerance[2] = {ON_UNSET_VALUE, ON_UNSET_VALUE};  // in u and in v
    ON_Brep* m_brep = nullptr;
};

class KAM_PLATFORM_API ON_BrepLoop : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_BrepLoop);

public:
    enum TYPE : int { unknown = 0, outer = 1, inner = 2 };

    ON_BrepLoop() = default;
    ON_Brep* Brep() const { return m_brep; }
    ON_BrepFace* Face() const;
    int TrimCount() const { return m_ti.Count(); }
    ON_BrepTrim* Trim(int i) const;  // null out of range
    bool IsValid() const override;
    int Dimension() const override { return 2; }
    // The parameter-space box of its trims.
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform&) override { return false; }

    int m_loop_index = -1;
    ON_SimpleArray<int> m_ti;
    TYPE m_type = unknown;
    int m_fi = -1;
    ON_Brep* m_brep = nullptr;
};

// The face shows its surface m_S[m_si]; m_bRev turns its normal against the surface's.
class KAM_PLATFORM_API ON_BrepFace : public ON_SurfaceProxy {
    ON_OBJECT_DECLARE(ON_BrepFace);

public:
    ON_BrepFace() = default;
    ON_Brep* Brep() const { return m_brep; }
    const ON_Surface* SurfaceOf() const;
    int LoopCount() const { return m_li.Count(); }
    ON_BrepLoop* Loop(int i) const;  // null out of range
    ON_BrepLoop* OuterLoop() const;  // the first outer loop
    bool IsValid() const override;
    ON_COMPONENT_INDEX ComponentIndex() const override;
    // The face's mesh (on_mesher.cpp): trimmed by its loops, normals turned by m_bRev.
    ON_Mesh* CreateMesh(const ON_MeshParameters& parameters, ON_Mesh* mesh = nullptr) const override;
    // Shows the brep's surface si instead, keeping its loops and trims (their iso kinds found again
    // on the new surface). False, with the face as it was, for an index out of range or when the brep
    // would no longer be valid.
    bool ChangeSurface(int si);
    // The stand-in keeps no mesh and no box with a face (meshes live with document objects and
    // boxes are measured at each request), so after these none is stale; they are here for the
    // callers that free what a host keeps.
    void DestroyMesh(ON::mesh_type = ON::any_mesh) {}
    void ClearBoundingBox() {}

    int m_face_index = -1;
    ON_SimpleArray<int> m_li;
    int m_si = -1;
    bool m_bRev = false;
    ON_Brep* m_brep = nullptr;
};

KAM_PLATFORM_API ON_Brep* ON_BrepFromSurface(const ON_Surface& surface, ON_Brep* brep);

class KAM_PLATFORM_API ON_Brep : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Brep);
    friend ON_Brep* ON_BrepFromSurface(const ON_Surface& surface, ON_Brep* brep);

public:
    // Distances at most this are agreement whatever tolerances the components carry.
    static constexpr double kToleranceFloor = 1.0e-8;

    ON_Brep() = default;
    ON_Brep(const ON_Brep& other);
    ON_Brep& operator=(const ON_Brep& other);
    ~ON_Brep() override;
    static ON_Brep* New() { return new ON_Brep(); }
    void Destroy();

    // Queries
    ON::object_type ObjectType() const override { return ON::brep_object; }
    int Dimension() const override { return 3; }
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform& xform) override;
    // Indices in range, loops chained in parameter space and oriented (outer counter-clockwise),
    // trim and edge ends on their vertices, edges on their trims mapped through the surfaces.
    bool IsValid() const override;
    // One face whose loops run only along its surface's sides: an untrimmed surface.
    bool IsSurface() const;
    bool IsSolid() const;     // every edge has two trims
    bool IsManifold() const;  // no edge has more than two trims
    bool HasBrepForm() const override { return true; }
    ON_Brep* BrepForm(ON_Brep* brep = nullptr) const override;

    // Components; null out of range.
    ON_BrepVertex* Vertex(int i) const;
    ON_BrepEdge* Edge(int i) const;
    ON_BrepEdge* Edge(const ON_COMPONENT_INDEX& ci) const;
    ON_BrepTrim* Trim(int i) const;
    ON_BrepLoop* Loop(int i) const;
    ON_BrepFace* Face(int i) const;
    ON_BrepFace* Face(const ON_COMPONENT_INDEX& ci) const;
    // The edge, face or trim the index names.
    ON_Geometry* BrepComponent(const ON_COMPONENT_INDEX& ci) const;

    // Builder. Each answer refers into an array that the next call of its kind may move.
    int AddSurface(ON_Surface* surface);  // takes ownership; the index, -1 for null
    int AddTrimCurve(ON_Curve* curve);    // 2D; takes ownership
    int AddEdgeCurve(ON_Curve* curve);    // 3D; takes ownership
    ON_BrepVertex& NewVertex(const ON_3dPoint& point, double tolerance = ON_UNSET_VALUE);
    // Over the whole curve when sub_domain is null; a tolerance that is not valid stays unset.
    ON_BrepEdge& NewEdge(ON_BrepVertex& v0, ON_BrepVertex& v1, int c3i, const ON_Interval* sub_domain = nullptr,
                         double tolerance = ON_UNSET_VALUE);
    // A boundary trim, or a seam when its edge already has a trim in the same face, else mated.
    ON_BrepTrim& NewTrim(ON_BrepEdge& edge, bool bRev3d, ON_BrepLoop& loop, int c2i);
    ON_BrepTrim& NewSingularTrim(const ON_BrepVertex& vertex, ON_BrepLoop& loop, ON_BrepTrim::ISO iso, int c2i);
    ON_BrepLoop& NewLoop(ON_BrepLoop::TYPE type, ON_BrepFace& face);
    ON_BrepFace& NewFace(int si);
    bool ChangeSurface(int face_index, int si);
    bool CullUnusedSurfaces();
    // Drops the surfaces, 2D and 3D curves that no face, trim or edge uses, the indices following.
    // False, with the brep as it was, when it is not valid.
    bool Compact();
    // Nothing is kept with a brep to free or measure again (see ON_BrepFace).
    void DestroyMesh(ON::mesh_type = ON::any_mesh) {}
    void ClearBoundingBox() {}

    // Refits the 3D curve of each edge of the face from its trim on the face's surface, within the
    // tolerance, and sets the edge tolerances to the distances measured. Edges that other faces share
    // stay unless rebuild_shared_edges; vertices move to their edges' ends when rebuild_vertices.
    // A refit is split where the trim on the surface has a kink (a corner of the trim, or a crossing
    // of a surface knot line where the surface turns). False when the face has no surface or a fit
    // cannot meet the tolerance.
    bool RebuildEdges(ON_BrepFace& face, double tolerance, bool rebuild_shared_edges, bool rebuild_vertices);
    // One new mesh per face, in face order, appended; a face that cannot be meshed adds none. The
    // count appended.
    int CreateMesh(const ON_MeshParameters& parameters, ON_SimpleArray<ON_Mesh*>& meshes) const;

    // The whole topology; writing refuses indices out of range, reading refuses them too.
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_SurfaceArray m_S;
    ON_CurveArray m_C2;
    ON_CurveArray m_C3;
    ON_ClassArray<ON_BrepVertex> m_V;
    ON_ClassArray<ON_BrepEdge> m_E;
    ON_ClassArray<ON_BrepTrim> m_T;
    ON_ClassArray<ON_BrepLoop> m_L;
    ON_ClassArray<ON_BrepFace> m_F;

private:
    // Points components back at this brep and proxies at its curves and surfaces.
    void Relink();
    bool SetEdgeCurve(ON_BrepEdge& edge, const ON_Interval* sub_domain);
    bool SetTrimCurve(ON_BrepTrim& trim, const ON_Interval* sub_domain);
    bool IsValidTopology() const;
    bool IsValidLoopGeometry(const ON_BrepLoop& loop) const;
    bool IsValidTrimGeometry(const ON_BrepTrim& trim) const;
    bool FitEdge(ON_BrepEdge& edge, const ON_BrepTrim& trim, const ON_Surface& surface, double tolerance);
};

// The brep of one face over a surface's whole domain with four trims of the side iso kinds: a closed
// direction gives two seam trims on one edge, a side that collapses to a point a singular trim with no
// edge. Edges are the surface's iso curves, or fits of the sides where it has none. Null when the
// surface is not valid (a given brep is then emptied).
KAM_PLATFORM_API ON_Brep* ON_BrepFromSurface(const ON_Surface& surface, ON_Brep* brep = nullptr);
