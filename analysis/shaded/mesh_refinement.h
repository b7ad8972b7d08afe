// KAM_ON_MeshRefinement: a value mesh cut along the two levels of a colour range. Faces whose corners
// lie on different sides are divided into pieces wholly below, within or above the range; the iso
// points on the mesh edges are made once and shared by both faces of an edge, and the iso segments are
// chained into polylines, one list per level.
#pragma once

#include <map>
#include <vector>

#include "analysis/shaded/value_mesh.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_polyline.h"

inline constexpr int kRefinementNone = 2147483646;

// A point of the refined mesh: kind 0 a mesh vertex (index: topology vertex), kind 1 an iso point
// (index: topology edge, level -1 lower or 1 upper). The default key is an absent corner.
struct KAM_ON_EdgePointKey {
    int m_edge = kRefinementNone;
    int m_level = kRefinementNone;
    bool operator<(const KAM_ON_EdgePointKey& o) const {
        return m_edge != o.m_edge ? m_edge < o.m_edge : m_level < o.m_level;
    }
    bool operator==(const KAM_ON_EdgePointKey& o) const { return m_edge == o.m_edge && m_level == o.m_level; }
};

struct KAM_ON_RefinementKey {
    int m_kind = 0;
    int m_index = kRefinementNone;
    int m_level = kRefinementNone;

    bool operator==(const KAM_ON_RefinementKey& o) const {
        return m_kind == o.m_kind && m_index == o.m_index && (m_kind == 0 || m_level == o.m_level);
    }
    bool operator!=(const KAM_ON_RefinementKey& o) const { return !(*this == o); }
    // Vertices first, by index; iso points by level, then edge.
    bool operator<(const KAM_ON_RefinementKey& o) const {
        if (m_kind != o.m_kind) return m_kind < o.m_kind;
        if (m_kind == 0) return m_index < o.m_index;
        return m_level != o.m_level ? m_level < o.m_level : m_index < o.m_index;
    }
    bool IsAbsent() const { return m_kind == 0 && m_index == kRefinementNone; }
    KAM_ON_EdgePointKey EdgePointKey() const {
        return m_kind == 1 ? KAM_ON_EdgePointKey{m_index, m_level} : KAM_ON_EdgePointKey{};
    }
};

// The normal only when the mesh has vertex normals, the surface parameter only when it has surface
// parameters; otherwise they are not to be read.
struct KAM_ON_EdgePoint {
    ON_3fPoint m_point;
    ON_3fVector m_normal;
    ON_2dPoint m_surfaceParameter;
};

// Corners in the orientation of the divided face; a triangle's fourth is absent. Region -1 below the
// range, 0 within, 1 above.
struct KAM_ON_RefinedPolygon {
    KAM_ON_RefinementKey m_corners[4];
    int m_region = 0;
    bool IsTriangle() const { return m_corners[3].IsAbsent(); }
};

struct KAM_ON_RefinedFace {
    int m_faceIndex = -1;
    std::vector<KAM_ON_RefinedPolygon> m_polygons;  // they tile the face
};

// A link of a doubly linked chain of iso points. Both neighbours are counted references, so a chain is
// a reference cycle that its border line breaks when it goes.
class KAM_ON_VertexChainLink;
KAM_DECLARE_PTR(KAM_ON_VertexChainLink);
class KAM_ON_VertexChainLink : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ON_VertexChainLink)

public:
    explicit KAM_ON_VertexChainLink(const KAM_ON_RefinementKey& key) : m_key(key) {}

    // The other's chain after this link (with reverse, the other's chain turned round first, so that
    // the other's first link ends up last). False, and nothing changes, when this link already has a
    // successor or the other's end that would take this one is taken.
    bool AttachAfter(const KAM_ON_VertexChainLink_ptr& other, bool reverse);
    bool AttachBefore(const KAM_ON_VertexChainLink_ptr& other, bool reverse);

    KAM_ON_RefinementKey m_key;
    KAM_ON_VertexChainLink_ptr m_previous;
    KAM_ON_VertexChainLink_ptr m_next;
};

// The first and last link of an open chain (the link itself on a closed chain), and the chain turned
// round in place.
KAM_ON_VertexChainLink_ptr ChainFirst(const KAM_ON_VertexChainLink_ptr& link);
KAM_ON_VertexChainLink_ptr ChainLast(const KAM_ON_VertexChainLink_ptr& link);
void ReverseChain(const KAM_ON_VertexChainLink_ptr& link);

// The chains of one level: an open chain has its first link among the heads and its last among the
// tails, a closed one only its head.
class KAM_ON_MeshRefinementBorderLine {
public:
    explicit KAM_ON_MeshRefinementBorderLine(int level) : m_level(level) {}
    virtual ~KAM_ON_MeshRefinementBorderLine();
    KAM_ON_MeshRefinementBorderLine(const KAM_ON_MeshRefinementBorderLine&) = delete;
    KAM_ON_MeshRefinementBorderLine& operator=(const KAM_ON_MeshRefinementBorderLine&) = delete;

    // False for a line without a level, a key of another level or a segment of one point.
    bool AddSegment(const KAM_ON_RefinementKey& a, const KAM_ON_RefinementKey& b);
    // Every chain's links let go of each other, and both maps emptied.
    void Clear();

    int m_level;
    std::map<KAM_ON_RefinementKey, KAM_ON_VertexChainLink_ptr> m_heads;
    std::map<KAM_ON_RefinementKey, KAM_ON_VertexChainLink_ptr> m_tails;
};

class KAM_ON_MeshRefinement;
KAM_DECLARE_PTR(KAM_ON_MeshRefinement);
class KAM_ON_MeshRefinement : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ON_MeshRefinement)

public:
    // Never empty. An empty value mesh or lower > upper gives an empty refinement. The tolerance is
    // clamped: below 0 to 0.0001, into [1e-6, 0.1] above 0; 0 stays.
    static KAM_ON_MeshRefinement_ptr Create(const KAM_ON_ValueMesh_ptr& valueMesh, double lower, double upper,
                                            double tolerance);
    ~KAM_ON_MeshRefinement() override;
    KAM_ON_MeshRefinement(const KAM_ON_MeshRefinement&) = delete;
    KAM_ON_MeshRefinement& operator=(const KAM_ON_MeshRefinement&) = delete;

    const KAM_ON_EdgePoint* FindEdgePoint(const KAM_ON_EdgePointKey& key) const;  // null when absent
    // Level -1, 1, or both for kRefinementNone.
    void ClearPolylines(int level);
    // The level's polylines made again from its chains; their number.
    int BuildPolylines(int level);
    // The side of a value as the refinement takes it: 1 above the upper level, -1 below the lower,
    // 0 between them or within the tolerance of either.
    int Side(double value) const;

    KAM_ON_ValueMesh_ptr m_valueMesh;
    double m_tolerance = 0.0;
    double m_lower = 0.0;
    double m_upper = 0.0;
    std::map<int, KAM_ON_RefinedFace> m_refinedFaces;
    std::map<KAM_ON_EdgePointKey, KAM_ON_EdgePoint> m_edgePoints;
    KAM_ON_MeshRefinementBorderLine m_lowerLine{-1};
    KAM_ON_MeshRefinementBorderLine m_upperLine{1};
    ON_SimpleArray<ON_Polyline*> m_lowerPolylines;
    ON_SimpleArray<ON_Polyline*> m_upperPolylines;

private:
    KAM_ON_MeshRefinement() = default;

    struct FaceEdge {
        int count = 0;  // crossings, 0 to 2, counted from the edge's first corner
        KAM_ON_RefinementKey first, second;
    };
    void AddEdgePoints(int topEdge, int ma, int mb, int sa, int sb, double va, double vb, FaceEdge& out);
    void RefineFace(int face);
    void AddSegment(const KAM_ON_RefinementKey& a, const KAM_ON_RefinementKey& b);
    ON_Polyline* ChainToPolyline(const KAM_ON_VertexChainLink_ptr& head) const;
    ON_3dPoint KeyPoint(const KAM_ON_RefinementKey& key) const;
};

using KAM_ON_MeshRefinementArray = KAM_ObjectArray<KAM_ON_MeshRefinement_ptr>;
