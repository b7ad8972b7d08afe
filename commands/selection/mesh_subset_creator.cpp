// KAM_MeshSubsetCreatorOpImpl: grows a region of a host mesh from the face under a picked point; see
// mesh_subset_creator.h.
#include "commands/selection/mesh_subset_creator.h"

#include <algorithm>
#include <cmath>

#include "analysis/geometry/projections.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/host_services.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/commands/wait_cursor.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr double kSeedSearchDistance = 99999.99;
constexpr int kWorkingListStep = 512;

int ClosestFace(const ON_Mesh& mesh, const ON_3dPoint& point) {
    ON_MESH_POINT mp;
    if (!mesh.GetClosestPoint(point, &mp, kSeedSearchDistance)) return -1;
    return mp.m_face_index;
}

}  // namespace

KAM_MeshSubsetCreatorOpImpl::KAM_MeshSubsetCreatorOpImpl() = default;
const ON_Mesh* KAM_MeshSubsetCreatorOpImpl::ReferenceMesh() const {
    return m_InputObjects.GetCount() > 0 ? GetFeatureONMesh(m_InputObjects[0]) : nullptr;
}

bool KAM_MeshSubsetCreatorOpImpl::BindReferenceMesh() {
    m_mesh = nullptr;
    m_normalsCopy.reset();
    const ON_Mesh* mesh = ReferenceMesh();
    if (!mesh || !mesh->IsValid()) return false;
    if (!mesh->HasFaceNormals()) {
        // The normals are the growth's own: they go on a copy, never on the document's mesh.
        m_normalsCopy = std::make_unique<ON_Mesh>(*mesh);
        if (!m_normalsCopy->ComputeFaceNormals()) return false;
        mesh = m_normalsCopy.get();
    }
    m_mesh = mesh;
    return true;
}

int KAM_MeshSubsetCreatorOpImpl::FindSeedFace(const ON_Mesh& mesh, const ON_3dPoint& point, const ON_Line& pickLine) {
    const ON_3dVector direction = pickLine.Direction();
    const ON_SimpleArray<ON_3dPoint> hits = ProjectPointsToMeshAlongVector(point, false, direction, &mesh);
    if (hits.Count() > 0) {
        // The hit nearest the viewer: the smallest parameter from the line's near end. The largest,
        // on a closed mesh, is the back sheet behind the face under the cursor.
        bool found = false;
        double best = 0.0;
        ON_3dPoint seedPoint;
        for (int i = 0; i < hits.Count(); ++i) {
            double t = 0.0;
            if (!pickLine.ClosestPointTo(hits[i], &t)) continue;
            if (!found || t < best) {
                found = true;
                best = t;
                seedPoint = hits[i];
            }
        }
        return found ? ClosestFace(mesh, seedPoint) : -1;
    }
    ON_3dPoint hit;
    if (IntersectLineWithMesh(point, direction, &mesh, hit)) return ClosestFace(mesh, hit);
    return ClosestFace(mesh, point);
}

bool KAM_MeshSubsetCreatorOpImpl::GrowRegion() {
    m_ResultObjects.Empty();
    if (m_InputObjects.GetCount() == 0) return false;
    m_AngleTolerance = m_ReduceRegion ? m_ReduceAngleTolerance : m_GrowAngleTolerance;
    const ON_3dPoint reference(m_ReferencePoint[0], m_ReferencePoint[1], m_ReferencePoint[2]);
    const ON_Line pickLine = GetActiveViewFrustumLine(&reference);
    if (!BindReferenceMesh()) return false;
    const int seed = FindSeedFace(*m_mesh, reference, pickLine);
    if (seed < 0 || seed >= m_mesh->FaceCount()) return false;

    KAM_WaitCursor wait;
    KAM_Array<int> grown(10);
    CollectRegionFaces(grown, seed);
    std::unique_ptr<ON_Mesh> region(BuildRegionMesh(grown));
    if (!region) return false;

    if (m_RegionFaces.GetCount() == 0 || (!m_AddToRegion && !m_ReduceRegion)) {
        m_RegionFaces = grown;
    } else {
        // m_inRegion holds the grown set: a flag per face in place of a search of the grown list.
        KAM_Array<int> merged(10);
        if (!m_ReduceRegion) {
            merged = grown;
            bool appended = false;
            for (int f : m_RegionFaces) {
                if (f >= 0 && f < static_cast<int>(m_inRegion.size()) && m_inRegion[static_cast<size_t>(f)]) continue;
                merged.Append(f);
                appended = true;
            }
            if (appended) region.reset(BuildRegionMesh(merged));
        } else {
            for (int f : m_RegionFaces)
                if (!(f >= 0 && f < static_cast<int>(m_inRegion.size()) && m_inRegion[static_cast<size_t>(f)]))
                    merged.Append(f);
            region.reset(BuildRegionMesh(merged));
        }
        m_RegionFaces = merged;
    }
    if (region) {
        KAM_FeatureObj_ptr feature;
        feature = CreateRhinoObjectFromONGeometry(region.get());
        if (feature) {
            (void)region.release();  // the wrapper took it over
            m_ResultObjects.Append(feature);
        }
    }
    return m_ResultObjects.GetCount() > 0;
}

void KAM_MeshSubsetCreatorOpImpl::CollectRegionFaces(KAM_Array<int>& out, int seed) {
    out.SetCount(0);
    if (!m_mesh) (void)BindReferenceMesh();
    m_inRegion.assign(m_mesh ? static_cast<size_t>(m_mesh->FaceCount()) : 0, 0);
    if (!m_mesh || seed < 0 || seed >= m_mesh->FaceCount()) return;
    out.Append(seed);
    m_inRegion[static_cast<size_t>(seed)] = 1;
    ON_SimpleArray<int> neighbours(kWorkingListStep);
    std::vector<int> frontier{seed}, next;
    frontier.reserve(kWorkingListStep);
    next.reserve(kWorkingListStep);
    while (!frontier.empty()) {
        next.clear();
        for (int f : frontier) {
            (void)GetMeshFaceNeighbours(*m_mesh, f, neighbours);
            // From the last entry to the first: faces of the region leave the list, accepted ones stay
            // until the next face's walk drops them.
            for (int i = neighbours.Count() - 1; i >= 0; --i) {
                const int candidate = neighbours[i];
                if (m_inRegion[static_cast<size_t>(candidate)]) {
                    neighbours.Remove(i);
                } else if (IsWithinAngleTolerance(seed, candidate)) {
                    m_inRegion[static_cast<size_t>(candidate)] = 1;
                    out.Append(candidate);
                    next.push_back(candidate);
                } else {
                    neighbours.Remove(i);
                }
            }
        }
        frontier.swap(next);
    }
}

bool KAM_MeshSubsetCreatorOpImpl::IsWithinAngleTolerance(int seed, int candidate) const {
    if (!m_mesh) return false;
    const int n = m_mesh->FaceCount();
    if (seed < 0 || seed >= n || candidate < 0 || candidate >= n || m_mesh->m_FN.Count() != n) return false;
    const ON_3fVector& a = m_mesh->m_FN[seed];
    const ON_3fVector& b = m_mesh->m_FN[candidate];
    const double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
    // Unit normals of coplanar faces can multiply to a hair above 1, whose arc cosine is undefined.
    return std::acos(std::clamp(dot, -1.0, 1.0)) <= m_AngleTolerance;
}

ON_Mesh* KAM_MeshSubsetCreatorOpImpl::BuildRegionMesh(const KAM_Array<int>& faces) const {
    const ON_Mesh* mesh = m_mesh ? m_mesh : ReferenceMesh();
    if (!mesh) return nullptr;
    auto region = std::make_unique<ON_Mesh>();
    region->m_V.Reserve(faces.GetCount() * 3);
    region->m_F.Reserve(faces.GetCount());
    int faceIndex = 0;
    for (int f : faces) {
        if (f < 0) continue;
        ON_3dPoint corners[4];
        const int n = GetMeshFaceCorners(*mesh, f, corners);
        if (n != 3 && n != 4) continue;
        const int v = region->VertexCount();
        for (int k = 0; k < n; ++k) (void)region->SetVertex(v + k, corners[k]);
        if (n == 3)
            (void)region->SetTriangle(faceIndex, v, v + 1, v + 2);
        else
            (void)region->SetQuad(faceIndex, v, v + 1, v + 2, v + 3);
        ++faceIndex;
    }
    (void)region->CombineIdenticalVertices(true, true);
    if (!region->IsValid()) return nullptr;
    return region.release();
}

KAM_Rhino_Object_ptr KAM_MeshSubsetCreatorOpImpl::GetBoundaryCurve() const {
    KAM_Rhino_Object_ptr out;
    if (m_ResultObjects.GetCount() == 0) return out;
    const ON_Mesh* region = GetFeatureONMesh(m_ResultObjects[0]);
    if (!region) return out;
    ON_SimpleArray<ON_PolylineCurve*> polylines;
    (void)GetMeshBoundaryPolylines(*region, polylines);
    int best = -1, bestCount = 0;
    for (int i = 0; i < polylines.Count(); ++i)
        if (polylines[i] && polylines[i]->PointCount() > bestCount) {
            bestCount = polylines[i]->PointCount();
            best = i;
        }
    for (int i = 0; i < polylines.Count(); ++i) {
        if (i == best) {
            out = CreateRhinoObjectFromONGeometry(polylines[i]);
            if (out) continue;  // taken over
        }
        delete polylines[i];
    }
    return out;
}

KAM_Rhino_Object_ptr KAM_MeshSubsetCreatorOpImpl::BuildInverseMesh() const {
    KAM_Rhino_Object_ptr out;
    const ON_Mesh* reference = ReferenceMesh();
    if (!reference || m_RegionFaces.GetCount() >= reference->FaceCount()) return out;
    // The duplicate keeps the reference's own normals, texture coordinates and colours. Dropping the
    // flagged faces in one pass leaves what deleting them one by one, highest first, leaves.
    std::unique_ptr<ON_Mesh> inverse(reference->Duplicate());
    const int n = inverse->FaceCount();
    std::vector<unsigned char> drop(static_cast<size_t>(n), 0);
    for (int f : m_RegionFaces)
        if (f >= 0 && f < n) drop[static_cast<size_t>(f)] = 1;
    const bool faceNormals = inverse->m_FN.Count() == n;
    int kept = 0;
    for (int f = 0; f < n; ++f) {
        if (drop[static_cast<size_t>(f)]) continue;
        inverse->m_F[kept] = inverse->m_F[f];
        if (faceNormals) inverse->m_FN[kept] = inverse->m_FN[f];
        ++kept;
    }
    inverse->m_F.SetCount(kept);
    if (faceNormals) inverse->m_FN.SetCount(kept);
    inverse->DestroyRuntimeCache();
    (void)inverse->Compact();
    (void)inverse->CullUnusedVertices();
    (void)inverse->CullDegenerateFaces();
    if (inverse->FaceCount() == 0 || !inverse->IsValid()) return out;
    out = CreateRhinoObjectFromONGeometry(inverse.get());
    if (out) (void)inverse.release();
    return out;
}
