// KAM_GeoFeatureObj: snapshot, geometry and kind mask, binary body and the feature operations.
#include "document/model/geo_feature_obj.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/face.h"

namespace {

// Without a known end of stream, the host bytes grow by at most this much beyond those read.
constexpr int kReadChunk = 1 << 16;

}  // namespace

KAM_GeoFeatureObj::KAM_GeoFeatureObj() { m_kindMask = kKindFeature; }

KAM_GeoFeatureObj::KAM_GeoFeatureObj(const KAM_FeatureObj& feature) {
    m_kindMask = feature.GetKindMask();
    m_ids = feature.GetIds();
    m_geometry = feature.GetKernelGeometry();
    m_properties = feature.GetProperties();
}

void KAM_GeoFeatureObj::SetGeometry(const KAM_Geometry3d_ptr& geometry) {
    m_geometry = geometry;
    if (!geometry) return;
    if (geometry->IsKindOf(KAM_Vertex3d::KindName()))
        m_kindMask = kMaskPoint;
    else if (geometry->IsKindOf(KAM_Curve3d::KindName()))
        m_kindMask = kMaskCurve;
    else if (geometry->IsKindOf(KAM_NurbsSurface::KindName()) || geometry->IsKindOf(KAM_Face::KindName()))
        m_kindMask = kMaskSurface;
}

void KAM_GeoFeatureObj::SetHostBytes(int count, const unsigned char* bytes) {
    m_hostBytes.reset();
    m_hostByteCount = 0;
    if (count <= 0 || !bytes) return;
    m_hostBytes.reset(new unsigned char[static_cast<std::size_t>(count) + 1]);
    std::memcpy(m_hostBytes.get(), bytes, static_cast<std::size_t>(count));
    m_hostBytes[static_cast<std::size_t>(count)] = 0;
    m_hostByteCount = count;
}

int KAM_GeoFeatureObj::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int body = KAM_DocElement::Write(writer);
    if (body < 0) return kElementBodyFailed;
    int64_t total = body;
    if (writer.WriteInt(m_kindMask) < 0) return kKindMaskFailed;
    total += 4;
    if (writer.WriteBool(static_cast<bool>(m_geometry)) < 0) return kGeometryFailed;
    total += 1;
    if (m_geometry) {
        const int n = m_geometry->WriteElement(writer);
        if (n <= 0) return kGeometryFailed;
        total += n;
    }
    if (writer.WriteInt(m_hostByteCount) < 0) return kHostByteCountFailed;
    total += 4;
    if (m_hostByteCount > 0) {
        if (writer.WriteBytes(m_hostBytes.get(), m_hostByteCount) < 0) return kHostBytesFailed;
        total += m_hostByteCount;
    }
    return total <= INT_MAX ? static_cast<int>(total) : kHostBytesFailed;
}

int KAM_GeoFeatureObj::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int body = KAM_DocElement::Read(reader);
    if (body < 0) return kElementBodyFailed;
    int64_t total = body;
    if (reader.ReadInt(m_kindMask) < 0) return kKindMaskFailed;
    total += 4;
    bool present = false;
    if (reader.ReadBool(present) < 0) return kKindMaskFailed;
    total += 1;
    if (present) {
        KAM_Serializable_ptr read;
        const int n = reader.ReadElement(read);
        if (n <= 0) return kGeometryFailed;
        total += n;
        const KAM_Geometry3d_ptr geometry(read);
        if (geometry)
            SetGeometry(geometry);
        else
            m_geometry.Reset();
    }
    int count = 0;
    if (reader.ReadInt(count) < 0 || count < 0) return kHostByteCountFailed;
    total += 4;
    m_hostBytes.reset();
    m_hostByteCount = 0;
    if (count > 0) {
        const int64_t remaining = reader.RemainingBytes();
        if (remaining >= 0 && remaining < count) return kHostBytesFailed;
        // Grown as bytes arrive when the end of the stream is unknown.
        std::unique_ptr<unsigned char[]> bytes;
        int done = 0;
        while (done < count) {
            const int step = remaining >= 0 ? count - done : std::min(count - done, kReadChunk);
            std::unique_ptr<unsigned char[]> grown(new unsigned char[static_cast<std::size_t>(done + step) + 1]);
            if (done > 0) std::memcpy(grown.get(), bytes.get(), static_cast<std::size_t>(done));
            bytes = std::move(grown);
            if (!reader.Stream().read(reinterpret_cast<char*>(bytes.get()) + done, step)) return kHostBytesFailed;
            done += step;
        }
        bytes[static_cast<std::size_t>(count)] = 0;
        m_hostBytes = std::move(bytes);
        m_hostByteCount = count;
        total += count;
    }
    return total <= INT_MAX ? static_cast<int>(total) : kHostBytesFailed;
}

void KAM_GeoFeatureObj::EnsureProperties() {
    if (!m_properties) m_properties = KAM_DocElemProperties_ptr::Adopt(new KAM_DocGeoElemProperties);
}

bool KAM_GeoFeatureObj::CommitToHost() {
    m_state = kStateCommitted;
    return true;
}

void KAM_GeoFeatureObj::AssignNewId(const UUID& secondUuid) {
    (void)UuidCreate(&m_ids.m_uuid);  // a failed creation leaves the nil UUID, which stays usable
    m_ids.m_secondUuid = secondUuid;
}

bool KAM_GeoFeatureObj::CopyGeometryFrom(KAM_DocElement& other) {
    auto* source = KAM_KindCast<KAM_GeoFeatureObj>(&other);
    if (!source) return false;
    m_hostBytes.reset();
    m_hostByteCount = 0;
    m_geometry = source->m_geometry;
    if (const auto* theirs = KAM_KindCast<KAM_DocGeoElemProperties>(source->m_properties)) {
        if (auto* mine = KAM_KindCast<KAM_DocGeoElemProperties>(m_properties))
            mine->SetRenderData(theirs->GetRenderData());
        else
            m_properties = source->m_properties;
    }
    m_kindMask = source->m_kindMask;
    source->EnsureProperties();
    return true;
}

void KAM_GeoFeatureObj::GetSelfPointer(KAM_Serializable_ptr& out) { out = KAM_Serializable_ptr(this); }

int KAM_GeoFeatureObj::GetLinkedElementCount(int) const { return 0; }

bool KAM_GeoFeatureObj::IsSameHostObject(const KAM_FeatureObj& other) const { return HasSameId(other); }

bool KAM_GeoFeatureObj::IsSameObject(const KAM_FeatureObj& other) const { return HasSameId(other); }

int KAM_GeoFeatureObj::GetFeatureKind() const {
    if (!m_geometry) return kFeatureNone;
    if (m_geometry->IsKindOf(KAM_Vertex3d::KindName())) return kFeaturePoint;
    if (m_geometry->IsKindOf(KAM_Curve3d::KindName())) return kFeatureCurve;
    if (m_geometry->IsKindOf(KAM_NurbsSurface::KindName())) return kFeatureSurface;
    if (m_geometry->IsKindOf(KAM_Face::KindName())) return kFeaturePolysurface;
    return kFeatureNone;
}

bool KAM_GeoFeatureObj::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!m_geometry) return false;
    return m_geometry->GetBoundingBox(box);
}
