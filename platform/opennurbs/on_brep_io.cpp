// The archive form of breps (ARCHIVE.md).
#include <memory>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_brep.h"

namespace {
constexpr int kBrepVersion = 1;
// Least bytes of an element of each array, for refusing counts before allocating.
constexpr size_t kGeometryBytes = 1;
constexpr size_t kVertexBytes = 36;
constexpr size_t kEdgeBytes = 57;
constexpr size_t kTrimBytes = 78;
constexpr size_t kLoopBytes = 12;
constexpr size_t kFaceBytes = 9;
constexpr int kMaxCount = 1 << 28;

bool In(int i, int n) { return i >= 0 && i < n; }
bool AllIn(const ON_SimpleArray<int>& a, int n) {
    for (int i = 0; i < a.Count(); ++i)
        if (!In(a[i], n)) return false;
    return true;
}
template <class Array>
bool WriteGeometry(ON_BinaryArchive& ar, const Array& a) {
    if (!ar.WriteInt(a.Count())) return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (!ar.WriteBool(a[i] != nullptr)) return false;
        if (a[i] && !ar.WriteObject(a[i])) return false;
    }
    return true;
}
bool ReadCount(ON_BinaryArchive& ar, size_t least, int* n) {
    return ar.ReadInt(n) && *n >= 0 && *n <= kMaxCount && ar.CanRead(static_cast<size_t>(*n) * least);
}
template <class T, class Array>
bool ReadGeometry(ON_BinaryArchive& ar, Array& a) {
    int n = 0;
    if (!ReadCount(ar, kGeometryBytes, &n)) return false;
    for (int i = 0; i < n; ++i) {
        bool present = false;
        if (!ar.ReadBool(&present)) return false;
        if (!present) {
            a.Append(nullptr);
            continue;
        }
        ON_Object* object = nullptr;
        if (ar.ReadObject(&object) != ON_BinaryArchive::kReadObject) return false;
        T* typed = T::Cast(object);
        if (!typed) {
            delete object;
            return false;
        }
        a.Append(typed);
    }
    return true;
}
bool WriteProxy(ON_BinaryArchive& ar, const ON_CurveProxy& p) {
    return ar.WriteInterval(p.ProxyCurveDomain()) && ar.WriteInterval(p.Domain()) &&
           ar.WriteBool(p.ProxyCurveIsReversed());
}
bool ReadProxy(ON_BinaryArchive& ar, ON_CurveProxy& p, const ON_Curve* curve) {
    ON_Interval real, own;
    bool reversed = false;
    if (!ar.ReadInterval(real) || !ar.ReadInterval(own) || !ar.ReadBool(&reversed)) return false;
    if (!curve || !p.SetProxyCurve(curve, real)) return false;
    if (reversed && !p.Reverse()) return false;
    return p.SetDomain(own[0], own[1]);
}
}  // namespace

bool ON_Brep::Write(ON_BinaryArchive& ar) const {
    const int nS = m_S.Count(), n2 = m_C2.Count(), n3 = m_C3.Count(), nV = m_V.Count(), nE = m_E.Count(),
              nT = m_T.Count(), nL = m_L.Count(), nF = m_F.Count();
    // What the reader would refuse is not written.
    for (int i = 0; i < nV; ++i)
        if (!AllIn(m_V[i].m_ei, nE)) return false;
    for (int i = 0; i < nE; ++i) {
        const ON_BrepEdge& e = m_E[i];
        if (!In(e.m_c3i, n3) || !m_C3[e.m_c3i] || e.ProxyCurve() != m_C3[e.m_c3i] || !In(e.m_vi[0], nV) ||
            !In(e.m_vi[1], nV) || !AllIn(e.m_ti, nT))
            return false;
    }
    for (int i = 0; i < nT; ++i) {
        const ON_BrepTrim& t = m_T[i];
        if (!In(t.m_c2i, n2) || !m_C2[t.m_c2i] || t.ProxyCurve() != m_C2[t.m_c2i] ||
            (t.m_ei != -1 && !In(t.m_ei, nE)) || !In(t.m_vi[0], nV) || !In(t.m_vi[1], nV) || !In(t.m_li, nL))
            return false;
    }
    for (int i = 0; i < nL; ++i)
        if (!In(m_L[i].m_fi, nF) || !AllIn(m_L[i].m_ti, nT)) return false;
    for (int i = 0; i < nF; ++i)
        if (!In(m_F[i].m_si, nS) || !m_S[m_F[i].m_si] || !AllIn(m_F[i].m_li, nL)) return false;

    if (!ar.WriteInt(kBrepVersion) || !WriteGeometry(ar, m_S) || !WriteGeometry(ar, m_C2) || !WriteGeometry(ar, m_C3))
        return false;
    if (!ar.WriteInt(nV)) return false;
    for (int i = 0; i < nV; ++i)
        if (!ar.WritePoint(m_V[i].point) || !ar.WriteDouble(m_V[i].m_tolerance) || !ar.WriteArray(m_V[i].m_ei))
            return false;
    if (!ar.WriteInt(nE)) return false;
    for (int i = 0; i < nE; ++i) {
        const ON_BrepEdge& e = m_E[i];
        if (!ar.WriteInt(e.m_c3i) || !ar.WriteInt(e.m_vi[0]) || !ar.WriteInt(e.m_vi[1]) || !WriteProxy(ar, e) ||
            !ar.WriteDouble(e.m_tolerance) || !ar.WriteArray(e.m_ti))
            return false;
    }
    if (!ar.WriteInt(nT)) return false;
    for (int i = 0; i < nT; ++i) {
        const ON_BrepTrim& t = m_T[i];
        if (!ar.WriteInt(t.m_c2i) || !ar.WriteInt(t.m_ei) || !ar.WriteInt(t.m_vi[0]) || !ar.WriteInt(t.m_vi[1]) ||
            !ar.WriteBool(t.m_bRev3d) || !ar.WriteInt(t.m_type) || !ar.WriteInt(t.m_iso) || !ar.WriteInt(t.m_li) ||
            !ar.WriteDouble(t.m_tolerance[0]) || !ar.WriteDouble(t.m_tolerance[1]) || !WriteProxy(ar, t))
            return false;
    }
    if (!ar.WriteInt(nL)) return false;
    for (int i = 0; i < nL; ++i)
        if (!ar.WriteInt(m_L[i].m_type) || !ar.WriteInt(m_L[i].m_fi) || !ar.WriteArray(m_L[i].m_ti)) return false;
    if (!ar.WriteInt(nF)) return false;
    for (int i = 0; i < nF; ++i)
        if (!ar.WriteInt(m_F[i].m_si) || !ar.WriteBool(m_F[i].m_bRev) || !ar.WriteArray(m_F[i].m_li)) return false;
    return true;
}

bool ON_Brep::Read(ON_BinaryArchive& ar) {
    int version = 0;
    if (!ar.ReadInt(&version) || version != kBrepVersion) return false;
    ON_Brep b;
    if (!ReadGeometry<ON_Surface>(ar, b.m_S) || !ReadGeometry<ON_Curve>(ar, b.m_C2) ||
        !ReadGeometry<ON_Curve>(ar, b.m_C3))
        return false;
    int n = 0;
    if (!ReadCount(ar, kVertexBytes, &n)) return false;
    for (int i = 0; i < n; ++i) {
        ON_BrepVertex& v = b.m_V.AppendNew();
        v.m_vertex_index = i;
        if (!ar.ReadPoint(v.point) || !ar.ReadDouble(&v.m_tolerance) || !ar.ReadArray(v.m_ei)) return false;
    }
    if (!ReadCount(ar, kEdgeBytes, &n)) return false;
    for (int i = 0; i < n; ++i) {
        ON_BrepEdge& e = b.m_E.AppendNew();
        e.m_edge_index = i;
        e.m_brep = &b;
        if (!ar.ReadInt(&e.m_c3i) || !ar.ReadInt(&e.m_vi[0]) || !ar.ReadInt(&e.m_vi[1])) return false;
        if (!ReadProxy(ar, e, In(e.m_c3i, b.m_C3.Count()) ? b.m_C3[e.m_c3i] : nullptr)) return false;
        if (!ar.ReadDouble(&e.m_tolerance) || !ar.ReadArray(e.m_ti)) return false;
    }
    if (!ReadCount(ar, kTrimBytes, &n)) return false;
    for (int i = 0; i < n; ++i) {
        ON_BrepTrim& t = b.m_T.AppendNew();
        t.m_trim_index = i;
        t.m_brep = &b;
        int type = 0, iso = 0;
        if (!ar.ReadInt(&t.m_c2i) || !ar.ReadInt(&t.m_ei) || !ar.ReadInt(&t.m_vi[0]) || !ar.ReadInt(&t.m_vi[1]) ||
            !ar.ReadBool(&t.m_bRev3d) || !ar.ReadInt(&type) || !ar.ReadInt(&iso) || !ar.ReadInt(&t.m_li) ||
            !ar.ReadDouble(&t.m_tolerance[0]) || !ar.ReadDouble(&t.m_tolerance[1]))
            return false;
        t.m_type = static_cast<ON_BrepTrim::TYPE>(type);
        t.m_iso = static_cast<ON_BrepTrim::ISO>(iso);
        if (!ReadProxy(ar, t, In(t.m_c2i, b.m_C2.Count()) ? b.m_C2[t.m_c2i] : nullptr)) return false;
    }
    if (!ReadCount(ar, kLoopBytes, &n)) return false;
    for (int i = 0; i < n; ++i) {
        ON_BrepLoop& l = b.m_L.AppendNew();
        l.m_loop_index = i;
        l.m_brep = &b;
        int type = 0;
        if (!ar.ReadInt(&type) || !ar.ReadInt(&l.m_fi) || !ar.ReadArray(l.m_ti)) return false;
        l.m_type = static_cast<ON_BrepLoop::TYPE>(type);
    }
    if (!ReadCount(ar, kFaceBytes, &n)) return false;
    for (int i = 0; i < n; ++i) {
        ON_BrepFace& f = b.m_F.AppendNew();
        if (!ar.ReadInt(&f.m_si) || !ar.ReadBool(&f.m_bRev) || !ar.ReadArray(f.m_li)) return false;
    }
    // The same rules as the writer's.
    const int nS = b.m_S.Count(), nV = b.m_V.Count(), nE = b.m_E.Count(), nT = b.m_T.Count(), nL = b.m_L.Count(),
              nF = b.m_F.Count();
    for (int i = 0; i < nV; ++i)
        if (!AllIn(b.m_V[i].m_ei, nE)) return false;
    for (int i = 0; i < nE; ++i)
        if (!In(b.m_E[i].m_vi[0], nV) || !In(b.m_E[i].m_vi[1], nV) || !AllIn(b.m_E[i].m_ti, nT)) return false;
    for (int i = 0; i < nT; ++i) {
        const ON_BrepTrim& t = b.m_T[i];
        if ((t.m_ei != -1 && !In(t.m_ei, nE)) || !In(t.m_vi[0], nV) || !In(t.m_vi[1], nV) || !In(t.m_li, nL))
            return false;
    }
    for (int i = 0; i < nL; ++i)
        if (!In(b.m_L[i].m_fi, nF) || !AllIn(b.m_L[i].m_ti, nT)) return false;
    for (int i = 0; i < nF; ++i)
        if (!In(b.m_F[i].m_si, nS) || !b.m_S[b.m_F[i].m_si] || !AllIn(b.m_F[i].m_li, nL)) return false;
    *this = b;
    return true;
}
