// Texture mappings and their application to meshes.
#include <cmath>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_mesh.h"

bool ON_TextureMapping::SetSurfaceParameterMapping() {
    m_type = srf_mapping;
    m_Pxyz = ON_Xform::IdentityTransformation();
    m_uvw = ON_Xform::IdentityTransformation();
    return true;
}

bool ON_TextureMapping::SetPlaneMapping(const ON_Plane& plane, const ON_Interval& dx, const ON_Interval& dy,
                                        const ON_Interval& dz) {
    if (!plane.IsValid() || !dx.IsValid() || !dy.IsValid() || !dz.IsValid() || dx.Length() == 0.0 || dy.Length() == 0.0)
        return false;
    // Rows: the plane's axes over the intervals, so that the box of the intervals goes onto 0..1.
    const ON_3dVector* axis[3] = {&plane.xaxis, &plane.yaxis, &plane.zaxis};
    const ON_Interval* range[3] = {&dx, &dy, &dz};
    ON_Xform x;
    for (int r = 0; r < 3; ++r) {
        const double length = range[r]->Length();
        const double scale = length != 0.0 ? 1.0 / length : 0.0;
        const ON_3dVector& a = *axis[r];
        x[r][0] = a.x * scale;
        x[r][1] = a.y * scale;
        x[r][2] = a.z * scale;
        x[r][3] = -(a * ON_3dVector(plane.origin) + (*range[r])[0]) * scale;
    }
    x[3][0] = x[3][1] = x[3][2] = 0.0;
    x[3][3] = 1.0;
    m_type = plane_mapping;
    m_Pxyz = x;
    m_uvw = ON_Xform::IdentityTransformation();
    return true;
}

bool ON_TextureMapping::Evaluate(const ON_3dPoint& point, ON_3dPoint* texture_point) const {
    if (!texture_point || !point.IsValid()) return false;
    ON_3dPoint p;
    switch (m_type) {
        case plane_mapping: p = m_uvw * (m_Pxyz * point); break;
        case srf_mapping: p = m_uvw * point; break;
        default: return false;
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    *texture_point = p;
    return true;
}

bool ON_Mesh::SetTextureCoordinates(const ON_TextureMapping& mapping, const ON_Xform* mesh_xform, bool lazy) {
    if (mapping.m_type == ON_TextureMapping::no_mapping || m_V.Count() == 0) return false;
    if (lazy && HasTextureCoordinates() && m_Ttag_mapping_id == mapping.m_mapping_id &&
        !(m_Ttag_mapping_id == ON_nil_uuid))
        return true;
    const bool surface = mapping.m_type == ON_TextureMapping::srf_mapping;
    if (surface && !HasSurfaceParameters()) return false;
    ON_SimpleArray<ON_2fPoint> t;
    t.Reserve(m_V.Count());
    for (int i = 0; i < m_V.Count(); ++i) {
        ON_3dPoint p = surface ? ON_3dPoint(m_S[i].x, m_S[i].y, 0.0) : ON_3dPoint(m_V[i].x, m_V[i].y, m_V[i].z);
        if (!surface && mesh_xform) p = (*mesh_xform) * p;
        ON_3dPoint q;
        if (!mapping.Evaluate(p, &q)) return false;
        const float u = static_cast<float>(q.x), v = static_cast<float>(q.y);
        if (!std::isfinite(u) || !std::isfinite(v)) return false;
        t.Append(ON_2fPoint(u, v));
    }
    m_T = t;
    m_Ttag_mapping_id = mapping.m_mapping_id;
    return true;
}
