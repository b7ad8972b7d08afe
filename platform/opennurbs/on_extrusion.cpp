// Extrusions.
#include "platform/opennurbs/on_extrusion.h"

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_line_curve.h"

ON_OBJECT_IMPLEMENT(ON_Extrusion, ON_Surface, "6f1a9d3c-5b28-4e07-9c4d-1e8b7a2f5d39")

bool ON_Extrusion::Create(const ON_Curve& profile, const ON_Line& path) {
    if (!profile.IsValid() || !(path.Length() > 0.0)) return false;
    ON_SumSurface sum;
    if (!sum.Create(profile, ON_LineCurve(path))) return false;
    m_sum = sum;
    m_bCapped = false;
    return true;
}
namespace {
bool CanCap(const ON_Curve* profile) { return profile && profile->IsClosed() && profile->IsPlanar(); }
}  // namespace
bool ON_Extrusion::SetCapped(bool capped) {
    if (capped && !CanCap(Profile())) return false;
    m_bCapped = capped;
    return true;
}
bool ON_Extrusion::Write(ON_BinaryArchive& archive) const {
    return m_sum.Write(archive) && archive.WriteBool(m_bCapped);
}
bool ON_Extrusion::Read(ON_BinaryArchive& archive) {
    ON_SumSurface sum;
    bool capped = false;
    if (!sum.Read(archive) || !ON_LineCurve::Cast(sum.m_curve[1]) || !archive.ReadBool(&capped)) return false;
    if (capped && !CanCap(sum.m_curve[0])) return false;
    m_sum = sum;
    m_bCapped = capped;
    return true;
}
