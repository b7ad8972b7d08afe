// KAM_MeshSubsetCreatorOpImpl: grows a region of a host mesh from the face under a picked point,
// across shared edges, while the face normals stay within an angle of the seed face's normal; merges
// it with a previous region (Add, Reduce) and builds the region mesh, its longest boundary polyline
// and the complement mesh. A short-lived worker: its user fills the members, runs GrowRegion once and
// reads the results back.
#pragma once

#include <memory>
#include <vector>

#include "core/array.h"
#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_point.h"

class ON_Mesh;

class KAM_MeshSubsetCreatorOpImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_MeshSubsetCreatorOpImpl)

public:
    // 5 x 180 / pi and 1 x 180 / pi radians: far above pi, so every face passes until overwritten.
    static constexpr double kInitialGrowTolerance = 286.4788975654116;
    static constexpr double kInitialReduceTolerance = 57.29577951308232;

    KAM_MeshSubsetCreatorOpImpl();

    // Empties the results, finds the seed face under m_ReferencePoint, grows its region, merges it by
    // the mode into m_RegionFaces and appends the region mesh object: true when there is one.
    bool GrowRegion();
    // A copy of the result list.
    KAM_FeatureList GetResultObjects() const { return CopyFeatureList(m_ResultObjects); }
    // The curve object of the region mesh's longest boundary polyline (by points); empty when none.
    KAM_Rhino_Object_ptr GetBoundaryCurve() const;
    // The reference mesh without the faces of m_RegionFaces, with its normals, texture coordinates and
    // colours; empty when the region covers every face or the result is not a valid mesh.
    KAM_Rhino_Object_ptr BuildInverseMesh() const;
    // The breadth-first growth from the seed into out (seed first, then in acceptance order).
    void CollectRegionFaces(KAM_Array<int>& out, int seed);
    // acos of the seed and candidate normals' dot product (clamped into [-1, 1]) <= m_AngleTolerance;
    // false for a face outside the reference mesh.
    bool IsWithinAngleTolerance(int seed, int candidate) const;
    // The region mesh of the listed faces (positions and faces only, shared corners combined); null
    // when it is not a valid mesh (an empty list among others).
    ON_Mesh* BuildRegionMesh(const KAM_Array<int>& faces) const;

    // The face under the point as seen along the pick line: of the places where the line through the
    // point meets the mesh, the one nearest the line's start (the viewer); without one, the line's
    // marching intersection, else the point itself; then the face of the closest mesh point. -1 when
    // there is none.
    static int FindSeedFace(const ON_Mesh& mesh, const ON_3dPoint& point, const ON_Line& pickLine);

    // Filled by the user before GrowRegion
    KAM_FeatureList m_InputObjects{10};  // entry 0: the reference mesh
    KAM_FeatureList m_ResultObjects{10};
    KAM_Array<int> m_RegionFaces{10};  // the previous region on entry (Add, Reduce), the new one on return
    double m_ReferencePoint[3] = {0.0, 0.0, 0.0};
    double m_AngleTolerance = kInitialGrowTolerance;
    double m_GrowAngleTolerance = kInitialGrowTolerance;
    double m_ReduceAngleTolerance = kInitialReduceTolerance;
    bool m_AddToRegion = true;
    bool m_ReduceRegion = false;

private:
    // The reference mesh of input 0 and, when it has no face normals, a copy that has them (the
    // document's mesh is never written).
    const ON_Mesh* ReferenceMesh() const;
    bool BindReferenceMesh();

    const ON_Mesh* m_mesh = nullptr;
    std::unique_ptr<ON_Mesh> m_normalsCopy;
    // Membership flags of the growth, one per face: the region so far.
    std::vector<unsigned char> m_inRegion;
};
KAM_DECLARE_PTR(KAM_MeshSubsetCreatorOpImpl);
