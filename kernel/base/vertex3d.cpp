// KAM_Vertex3d: binary form, copy, box and transformation.
#include "kernel/base/vertex3d.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/xform.h"

int KAM_Vertex3d::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    return writer.WritePoint3d(m_point);
}

int KAM_Vertex3d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    KAM_Point3d p;
    const int n = reader.ReadPoint3d(p);
    if (n < 0) return n;
    m_point = p;
    return n;
}

KAM_Geometry_ptr KAM_Vertex3d::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_Vertex3d(m_point)); }

bool KAM_Vertex3d::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox(m_point, m_point);
    return true;
}

bool KAM_Vertex3d::Transform(const KAM_Xform& xform) {
    xform.TransformPoint(m_point, m_point);
    return true;
}
