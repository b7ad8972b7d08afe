// KAM_GeoFeatureObj: the feature that owns kernel geometry (and host bytes) instead of a host object.
#pragma once

#include <memory>

#include "document/model/doc_element.h"

// Owns kernel geometry (a vertex, a curve, a NURBS surface or a face) and, for host geometry without
// a kernel form, an openNURBS archive image of it. Serialisable, so that features can be stored and
// copied without the host.
KAM_DECLARE_BUILDER(KAM_GeoFeatureObj);
class KAM_GeoFeatureObj : public KAM_FeatureObj {
    KAM_DECLARE_KIND(KAM_GeoFeatureObj, "KAM_FeatureObj", "KAM_DocElement", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_GeoFeatureObj, 1110, 1)
public:
    // Empty, kind mask 4.
    KAM_GeoFeatureObj();
    // A snapshot: kind mask, identifier pair, the kernel geometry (shared) and the properties object
    // itself (shared, not copied). State 0, no marks.
    explicit KAM_GeoFeatureObj(const KAM_FeatureObj& feature);
    // A copy is the same snapshot (host bytes are not taken).
    KAM_GeoFeatureObj(const KAM_GeoFeatureObj& other) : KAM_GeoFeatureObj(static_cast<const KAM_FeatureObj&>(other)) {}
    KAM_GeoFeatureObj& operator=(const KAM_GeoFeatureObj&) = delete;

    // Replaces the geometry; the kind mask follows it: a vertex 516, a curve 68, a NURBS surface or a
    // face 20, any other geometry leaves it.
    void SetGeometry(const KAM_Geometry3d_ptr& geometry);
    // Copies count bytes; no bytes for a count not above 0.
    void SetHostBytes(int count, const unsigned char* bytes);
    int GetHostByteCount() const { return m_hostByteCount; }
    const unsigned char* GetHostBytes() const { return m_hostBytes.get(); }

    // Binary body: element body, kind mask, geometry flag and element, host byte count and bytes.
    static constexpr int kElementBodyFailed = -2;
    static constexpr int kKindMaskFailed = -3;  // also the geometry flag on reading
    static constexpr int kGeometryFailed = -4;
    static constexpr int kHostByteCountFailed = -5;  // also a negative count on reading
    static constexpr int kHostBytesFailed = -6;      // also more bytes than the stream holds
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Element operations
    void EnsureProperties() override;  // geometric properties
    bool CommitToHost() override;      // state 1; the host document is not touched
    void AssignNewId(const UUID& secondUuid) override;
    // From another kernel-geometry feature: its geometry (shared), render data or properties, kind
    // mask; this feature's host bytes are dropped. False for any other element.
    bool CopyGeometryFrom(KAM_DocElement& other) override;
    void GetSelfPointer(KAM_Serializable_ptr& out) override;
    int GetLinkedElementCount(int kind) const override;

    // Feature operations
    bool IsSameHostObject(const KAM_FeatureObj& other) const override;
    bool IsSameObject(const KAM_FeatureObj& other) const override;
    void ResolveInstancePart() override {}
    void ReleaseOwnGeometry() override {}
    unsigned int GetSerialNumber() const override { return 0; }
    bool HasGeometry() const override { return true; }
    bool IsInstancePart() const override { return false; }
    int GetComponentIndexValue() const override { return 0; }
    bool UpdateReferenceFrom(const KAM_FeatureObj&) override { return false; }
    // 0 without geometry, 1 vertex, 2 curve, 6 NURBS surface, 7 face, 0 otherwise.
    int GetFeatureKind() const override;
    KAM_Geometry3d_ptr GetKernelGeometry() const override { return m_geometry; }
    void Hide() override {}
    void Show() override {}
    bool Select(bool) override { return false; }
    bool HasSubIndices() const override { return false; }
    int GetSubIndexCount() const override { return 0; }
    bool AddSubIndex(int) override { return false; }
    bool RemoveSubIndex(int) override { return false; }
    // The geometry's box; false, with the box untouched, without geometry.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    bool GetOwnerBrep(KAM_FeatureObj_ptr&) const override { return false; }
    bool RebuildEdges(KAM_FeatureObj_ptr&, double) override { return false; }

private:
    KAM_Geometry3d_ptr m_geometry;
    std::unique_ptr<unsigned char[]> m_hostBytes;
    int m_hostByteCount = 0;
};
KAM_DECLARE_PTR(KAM_GeoFeatureObj);
