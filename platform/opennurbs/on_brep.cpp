// Breps: components, the builder and the checks.
#include "platform/opennurbs/on_brep.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/opennurbs/on_brep_faces.h"
#include "platform/opennurbs/on_nurbs_curve.h"

ON_OBJECT_IMPLEMENT(ON_BrepVertex, ON_Point, "3b5c8e21-7d4f-4a96-b0e3-59c1d2a7f804")
ON_OBJECT_IMPLEMENT(ON_BrepEdge, ON_CurveProxy, "8e2d4f60-1a3b-4c7d-9e58-b6f0a2c41d97")
ON_OBJECT_IMPLEMENT(ON_BrepTrim, ON_CurveProxy, "c47a1e93-5f2b-4d08-8a6c-e93b7d05f1a2")
ON_OBJECT_IMPLEMENT(ON_BrepLoop, ON_Geometry, "5d9f3b17-e2c6-4a81-b74d-0c8e6a2f9b35")
ON_OBJECT_IMPLEMENT(ON_BrepFace, ON_SurfaceProxy, "a16e7c48-9b3d-4f52-8d0a-3e7b1c95f6d2")
ON_OBJECT_IMPLEMENT(ON_Brep, ON_Geometry, "f2b84d06-6c1e-4e93-a5b7-d8340e1c7a69")

ON_SurfaceArray::~ON_SurfaceArray() { Destroy(); }
void ON_SurfaceArray::Destroy() {
    for (int i = 0; i < Count(); ++i) delete (*this)[i];
    ON_SimpleArray<ON_Surface*>::Destroy();
}

namespace {
// A tolerance as a distance: unset and negative ones count as none.
double Tol(double t) { return ON_IsValid(t) && t > 0.0 ? t : 0.0; }
// Samples of an edge against each of its trims on the surface.
constexpr int kEdgeSamples = 5;
// Samples per trim span of a loop's polygon for its orientation.
constexpr int kAreaSamples = 4;
}  // namespace

const ON_Curve* ON_BrepEdge::EdgeCurveOf() const {
    return m_brep && m_c3i >= 0 && m_c3i < m_brep->m_C3.Count() ? m_brep->m_C3[m_c3i] : nullptr;
}
ON_BrepTrim* ON_BrepEdge::Trim(int i) const {
    return m_brep && i >= 0 && i < m_ti.Count() ? m_brep->Trim(m_ti[i]) : nullptr;
}
ON_BrepVertex* ON_BrepEdge::Vertex(int end) const { return m_brep ? m_brep->Vertex(m_vi[end ? 1 : 0]) : nullptr; }
ON_COMPONENT_INDEX ON_BrepEdge::ComponentIndex() const {
    return ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, m_edge_index);
}

ON_BrepLoop* ON_BrepTrim::Loop() const { return m_brep ? m_brep->Loop(m_li) : nullptr; }
ON_BrepFace* ON_BrepTrim::Face() const {
    const ON_BrepLoop* loop = Loop();
    return loop ? loop->Face() : nullptr;
}
ON_BrepEdge* ON_BrepTrim::Edge() const { return m_brep ? m_brep->Edge(m_ei) : nullptr; }
const ON_Curve* ON_BrepTrim::TrimCurveOf() const {
    return m_brep && m_c2i >= 0 && m_c2i < m_brep->m_C2.Count() ? m_brep->m_C2[m_c2i] : nullptr;
}
const ON_Surface* ON_BrepTrim::SurfaceOf() const {
    const ON_BrepFace* face = Face();
    return face ? face->SurfaceOf() : nullptr;
}
ON_COMPONENT_INDEX ON_BrepTrim::ComponentIndex() const {
    return ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_trim, m_trim_index);
}

ON_BrepFace* ON_BrepLoop::Face() const { return m_brep ? m_brep->Face(m_fi) : nullptr; }
ON_BrepTrim* ON_BrepLoop::Trim(int i) const {
    return m_brep && i >= 0 && i < m_ti.Count() ? m_brep->Trim(m_ti[i]) : nullptr;
}
bool ON_BrepLoop::IsValid() const { return m_brep && m_brep->Loop(m_loop_index) == this && m_brep->IsValid(); }
bool ON_BrepLoop::GetBBox(double* box_min, double* box_max, bool grow) const {
    ON_BoundingBox box;
    if (grow) box = ON_BoundingBox(ON_3dPoint(box_min), ON_3dPoint(box_max));
    bool any = grow && box.IsValid();
    for (int i = 0; i < TrimCount(); ++i) {
        const ON_BrepTrim* trim = Trim(i);
        if (!trim || !trim->ProxyCurve()) return false;
        any = trim->GetBoundingBox(box, any) || any;
    }
    if (!any) return false;
    box_min[0] = box.m_min.x, box_min[1] = box.m_min.y, box_min[2] = box.m_min.z;
    box_max[0] = box.m_max.x, box_max[1] = box.m_max.y, box_max[2] = box.m_max.z;
    return true;
}

const ON_Surface* ON_BrepFace::SurfaceOf() const {
    return m_brep && m_si >= 0 && m_si < m_brep->m_S.Count() ? m_brep->m_S[m_si] : nullptr;
}
ON_BrepLoop* ON_BrepFace::Loop(int i) const {
    return m_brep && i >= 0 && i < m_li.Count() ? m_brep->Loop(m_li[i]) : nullptr;
}
ON_BrepLoop* ON_BrepFace::OuterLoop() const {
    for (int i = 0; i < LoopCount(); ++i) {
        ON_BrepLoop* loop = Loop(i);
        if (loop && loop->m_type == ON_BrepLoop::outer) return loop;
    }
    return nullptr;
}
bool ON_BrepFace::IsValid() const { return m_brep && m_brep->Face(m_face_index) == this && m_brep->IsValid(); }
ON_COMPONENT_INDEX ON_BrepFace::ComponentIndex() const {
    return ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, m_face_index);
}

ON_Brep::ON_Brep(const ON_Brep& other) : ON_Geometry(other) { *this = other; }
ON_Brep& ON_Brep::operator=(const ON_Brep& other) {
    if (this == &other) return *this;
    Destroy();
    for (int i = 0; i < other.m_S.Count(); ++i) m_S.Append(other.m_S[i] ? other.m_S[i]->DuplicateSurface() : nullptr);
    for (int i = 0; i < other.m_C2.Count(); ++i) m_C2.Append(other.m_C2[i] ? other.m_C2[i]->DuplicateCurve() : nullptr);
    for (int i = 0; i < other.m_C3.Count(); ++i) m_C3.Append(other.m_C3[i] ? other.m_C3[i]->DuplicateCurve() : nullptr);
    m_V = other.m_V;
    m_E = other.m_E;
    m_T = other.m_T;
    m_L = other.m_L;
    m_F = other.m_F;
    Relink();
    return *this;
}
ON_Brep::~ON_Brep() { Destroy(); }

void ON_Brep::Destroy() {
    m_F.Destroy();
    m_L.Destroy();
    m_T.Destroy();
    m_E.Destroy();
    m_V.Destroy();
    m_C3.Destroy();
    m_C2.Destroy();
    m_S.Destroy();
}

namespace {
// Points a copied proxy at the same part of another curve, keeping its own domain and direction.
void Repoint(ON_CurveProxy& proxy, const ON_Curve* curve) {
    const ON_Interval real = proxy.ProxyCurveDomain(), own = proxy.Domain();
    const bool reversed = proxy.ProxyCurveIsReversed();
    if (!curve || !proxy.SetProxyCurve(curve, real)) {
        (void)proxy.SetProxyCurve(nullptr);
        return;
    }
    if (reversed) (void)proxy.Reverse();
    if (own.IsIncreasing()) (void)proxy.SetDomain(own[0], own[1]);
}
}  // namespace

void ON_Brep::Relink() {
    for (int i = 0; i < m_V.Count(); ++i) m_V[i].m_vertex_index = i;
    for (int i = 0; i < m_E.Count(); ++i) {
        ON_BrepEdge& e = m_E[i];
        e.m_edge_index = i;
        e.m_brep = this;
        Repoint(e, e.m_c3i >= 0 && e.m_c3i < m_C3.Count() ? m_C3[e.m_c3i] : nullptr);
    }
    for (int i = 0; i < m_T.Count(); ++i) {
        ON_BrepTrim& t = m_T[i];
        t.m_trim_index = i;
        t.m_brep = this;
        Repoint(t, t.m_c2i >= 0 && t.m_c2i < m_C2.Count() ? m_C2[t.m_c2i] : nullptr);
    }
    for (int i = 0; i < m_L.Count(); ++i) {
        m_L[i].m_loop_index = i;
        m_L[i].m_brep = this;
    }
    for (int i = 0; i < m_F.Count(); ++i) {
        ON_BrepFace& f = m_F[i];
        f.m_face_index = i;
        f.m_brep = this;
        f.SetProxySurface(f.m_si >= 0 && f.m_si < m_S.Count() ? m_S[f.m_si] : nullptr);
    }
}

bool ON_Brep::GetBBox(double* box_min, double* box_max, bool grow) const {
    ON_BoundingBox box;
    if (grow) box = ON_BoundingBox(ON_3dPoint(box_min), ON_3dPoint(box_max));
    bool any = grow && box.IsValid();
    for (int i = 0; i < m_F.Count(); ++i)
        if (m_F[i].ProxySurface()) any = m_F[i].GetBoundingBox(box, any) || any;
    for (int i = 0; i < m_E.Count(); ++i)
        if (m_E[i].ProxyCurve()) any = m_E[i].GetBoundingBox(box, any) || any;
    for (int i = 0; i < m_V.Count(); ++i)
        if (m_V[i].point.IsValid()) {
            box.Set(m_V[i].point, any);
            any = true;
        }
    if (!any) return false;
    box_min[0] = box.m_min.x, box_min[1] = box.m_min.y, box_min[2] = box.m_min.z;
    box_max[0] = box.m_max.x, box_max[1] = box.m_max.y, box_max[2] = box.m_max.z;
    return true;
}

bool ON_Brep::Transform(const ON_Xform& xform) {
    for (int i = 0; i < m_S.Count(); ++i)
        if (m_S[i] && !m_S[i]->Transform(xform)) return false;
    for (int i = 0; i < m_C3.Count(); ++i)
        if (m_C3[i] && !m_C3[i]->Transform(xform)) return false;
    for (int i = 0; i < m_V.Count(); ++i)
        if (!m_V[i].Transform(xform)) return false;
    Relink();  // the curves keep their domains, but their knot caches are refreshed
    return true;
}

bool on_brep::IsUntrimmedFace(const ON_BrepFace& face) {
    if (face.LoopCount() == 0) return true;
    if (face.LoopCount() != 1) return false;
    const ON_BrepLoop* loop = face.Loop(0);
    if (!loop || loop->m_type != ON_BrepLoop::outer) return false;
    for (int k = 0; k < loop->TrimCount(); ++k) {
        const ON_BrepTrim* t = loop->Trim(k);
        if (!t) return false;
        if (t->m_iso != ON_BrepTrim::W_iso && t->m_iso != ON_BrepTrim::S_iso && t->m_iso != ON_BrepTrim::E_iso &&
            t->m_iso != ON_BrepTrim::N_iso)
            return false;
    }
    return loop->TrimCount() > 0;
}

bool ON_Brep::IsSurface() const { return m_F.Count() == 1 && on_brep::IsUntrimmedFace(m_F[0]); }
bool ON_Brep::IsSolid() const {
    if (m_E.Count() == 0) return false;
    for (int i = 0; i < m_E.Count(); ++i)
        if (m_E[i].m_ti.Count() != 2) return false;
    return true;
}
bool ON_Brep::IsManifold() const {
    for (int i = 0; i < m_E.Count(); ++i)
        if (m_E[i].m_ti.Count() > 2) return false;
    return m_F.Count() > 0;
}
ON_Brep* ON_Brep::BrepForm(ON_Brep* brep) const {
    if (!brep) return new ON_Brep(*this);
    if (brep != this) *brep = *this;
    return brep;
}

ON_BrepVertex* ON_Brep::Vertex(int i) const {
    return i >= 0 && i < m_V.Count() ? const_cast<ON_BrepVertex*>(&m_V[i]) : nullptr;
}
ON_BrepEdge* ON_Brep::Edge(int i) const {
    return i >= 0 && i < m_E.Count() ? const_cast<ON_BrepEdge*>(&m_E[i]) : nullptr;
}
ON_BrepEdge* ON_Brep::Edge(const ON_COMPONENT_INDEX& ci) const {
    return ci.m_type == ON_COMPONENT_INDEX::brep_edge ? Edge(ci.m_index) : nullptr;
}
ON_BrepTrim* ON_Brep::Trim(int i) const {
    return i >= 0 && i < m_T.Count() ? const_cast<ON_BrepTrim*>(&m_T[i]) : nullptr;
}
ON_BrepLoop* ON_Brep::Loop(int i) const {
    return i >= 0 && i < m_L.Count() ? const_cast<ON_BrepLoop*>(&m_L[i]) : nullptr;
}
ON_BrepFace* ON_Brep::Face(int i) const {
    return i >= 0 && i < m_F.Count() ? const_cast<ON_BrepFace*>(&m_F[i]) : nullptr;
}
ON_BrepFace* ON_Brep::Face(const ON_COMPONENT_INDEX& ci) const {
    return ci.m_type == ON_COMPONENT_INDEX::brep_face ? Face(ci.m_index) : nullptr;
}
ON_Geometry* ON_Brep::BrepComponent(const ON_COMPONENT_INDEX& ci) const {
    switch (ci.m_type) {
        case ON_COMPONENT_INDEX::brep_edge: return Edge(ci.m_index);
        case ON_COMPONENT_INDEX::brep_face: return Face(ci.m_index);
        case ON_COMPONENT_INDEX::brep_trim: return Trim(ci.m_index);
        default: return nullptr;
    }
}

int ON_Brep::AddSurface(ON_Surface* surface) {
    if (!surface) return -1;
    m_S.Append(surface);
    return m_S.Count() - 1;
}
int ON_Brep::AddTrimCurve(ON_Curve* curve) {
    if (!curve) return -1;
    m_C2.Append(curve);
    return m_C2.Count() - 1;
}
int ON_Brep::AddEdgeCurve(ON_Curve* curve) {
    if (!curve) return -1;
    m_C3.Append(curve);
    return m_C3.Count() - 1;
}

ON_BrepVertex& ON_Brep::NewVertex(const ON_3dPoint& point, double tolerance) {
    ON_BrepVertex& v = m_V.AppendNew();
    v.point = point;
    v.m_vertex_index = m_V.Count() - 1;
    v.m_tolerance = ON_IsValid(tolerance) && tolerance >= 0.0 ? tolerance : ON_UNSET_VALUE;
    return v;
}

bool ON_Brep::SetEdgeCurve(ON_BrepEdge& edge, const ON_Interval* sub_domain) {
    const ON_Curve* c = edge.m_c3i >= 0 && edge.m_c3i < m_C3.Count() ? m_C3[edge.m_c3i] : nullptr;
    if (!c) return edge.SetProxyCurve(nullptr);
    return sub_domain ? edge.SetProxyCurve(c, *sub_domain) : edge.SetProxyCurve(c);
}
bool ON_Brep::SetTrimCurve(ON_BrepTrim& trim, const ON_Interval* sub_domain) {
    const ON_Curve* c = trim.m_c2i >= 0 && trim.m_c2i < m_C2.Count() ? m_C2[trim.m_c2i] : nullptr;
    if (!c) return trim.SetProxyCurve(nullptr);
    return sub_domain ? trim.SetProxyCurve(c, *sub_domain) : trim.SetProxyCurve(c);
}

ON_BrepEdge& ON_Brep::NewEdge(ON_BrepVertex& v0, ON_BrepVertex& v1, int c3i, const ON_Interval* sub_domain,
                              double tolerance) {
    ON_BrepEdge& e = m_E.AppendNew();
    e.m_brep = this;
    e.m_edge_index = m_E.Count() - 1;
    e.m_c3i = c3i;
    e.m_vi[0] = v0.m_vertex_index;
    e.m_vi[1] = v1.m_vertex_index;
    e.m_tolerance = ON_IsValid(tolerance) && tolerance >= 0.0 ? tolerance : ON_UNSET_VALUE;
    (void)SetEdgeCurve(e, sub_domain);
    v0.m_ei.Append(e.m_edge_index);
    if (&v1 != &v0) v1.m_ei.Append(e.m_edge_index);
    return e;
}

ON_BrepTrim& ON_Brep::NewTrim(ON_BrepEdge& edge, bool bRev3d, ON_BrepLoop& loop, int c2i) {
    ON_BrepTrim& t = m_T.AppendNew();
    t.m_brep = this;
    t.m_trim_index = m_T.Count() - 1;
    t.m_c2i = c2i;
    t.m_ei = edge.m_edge_index;
    t.m_bRev3d = bRev3d;
    t.m_vi[0] = edge.m_vi[bRev3d ? 1 : 0];
    t.m_vi[1] = edge.m_vi[bRev3d ? 0 : 1];
    t.m_li = loop.m_loop_index;
    t.m_type = ON_BrepTrim::boundary;
    for (int i = 0; i < edge.m_ti.Count(); ++i) {
        ON_BrepTrim* other = Trim(edge.m_ti[i]);
        if (!other) continue;
        const ON_BrepLoop* other_loop = other->Loop();
        if (other_loop && other_loop->m_fi == loop.m_fi) {
            t.m_type = ON_BrepTrim::seam;
        } else {
            t.m_type = ON_BrepTrim::mated;
            other->m_type = ON_BrepTrim::mated;
        }
    }
    (void)SetTrimCurve(t, nullptr);
    edge.m_ti.Append(t.m_trim_index);
    loop.m_ti.Append(t.m_trim_index);
    return t;
}

ON_BrepTrim& ON_Brep::NewSingularTrim(const ON_BrepVertex& vertex, ON_BrepLoop& loop, ON_BrepTrim::ISO iso, int c2i) {
    ON_BrepTrim& t = m_T.AppendNew();
    t.m_brep = this;
    t.m_trim_index = m_T.Count() - 1;
    t.m_c2i = c2i;
    t.m_ei = -1;
    t.m_vi[0] = t.m_vi[1] = vertex.m_vertex_index;
    t.m_li = loop.m_loop_index;
    t.m_type = ON_BrepTrim::singular;
    t.m_iso = iso;
    (void)SetTrimCurve(t, nullptr);
    loop.m_ti.Append(t.m_trim_index);
    return t;
}

ON_BrepLoop& ON_Brep::NewLoop(ON_BrepLoop::TYPE type, ON_BrepFace& face) {
    ON_BrepLoop& l = m_L.AppendNew();
    l.m_brep = this;
    l.m_loop_index = m_L.Count() - 1;
    l.m_type = type;
    l.m_fi = face.m_face_index;
    face.m_li.Append(l.m_loop_index);
    return l;
}

ON_BrepFace& ON_Brep::NewFace(int si) {
    ON_BrepFace& f = m_F.AppendNew();
    f.m_brep = this;
    f.m_face_index = m_F.Count() - 1;
    f.m_si = si;
    f.SetProxySurface(si >= 0 && si < m_S.Count() ? m_S[si] : nullptr);
    return f;
}

bool ON_Brep::ChangeSurface(int face_index, int si) {
    ON_BrepFace* f = Face(face_index);
    if (!f || si < 0 || si >= m_S.Count() || !m_S[si]) return false;
    f->m_si = si;
    f->SetProxySurface(m_S[si]);
    return true;
}

bool ON_BrepTrim::ChangeTrimCurve(int c2i) {
    if (!m_brep || c2i < 0 || c2i >= m_brep->m_C2.Count() || !m_brep->m_C2[c2i]) return false;
    const ON_BrepTrim saved = *this;
    m_c2i = c2i;
    const ON_Surface* surface = SurfaceOf();
    if (!SetProxyCurve(m_brep->m_C2[c2i]) || !surface) {
        *this = saved;
        return false;
    }
    m_iso = surface->IsIsoparametric(*this);
    if (!m_brep->IsValid()) {
        *this = saved;
        return false;
    }
    return true;
}

bool ON_BrepFace::ChangeSurface(int si) {
    if (!m_brep || si < 0 || si >= m_brep->m_S.Count() || !m_brep->m_S[si]) return false;
    ON_Brep& brep = *m_brep;
    const ON_BrepFace saved = *this;
    std::vector<std::pair<int, ON_BrepTrim::ISO>> isos;
    (void)brep.ChangeSurface(m_face_index, si);  // in range, checked above
    for (int k = 0; k < LoopCount(); ++k)
        if (const ON_BrepLoop* loop = Loop(k))
            for (int i = 0; i < loop->TrimCount(); ++i)
                if (ON_BrepTrim* t = loop->Trim(i)) {
                    isos.emplace_back(t->m_trim_index, t->m_iso);
                    if (t->m_type != ON_BrepTrim::singular) t->m_iso = brep.m_S[si]->IsIsoparametric(*t);
                }
    if (brep.IsValid()) return true;
    *this = saved;
    for (const auto& [ti, iso] : isos) brep.m_T[ti].m_iso = iso;
    return false;
}

bool ON_Brep::Compact() {
    if (!IsValid()) return false;
    // Each array keeps the entries that a component names, in order; the indices follow.
    const auto keep = [](auto& array, const std::vector<bool>& used, std::vector<int>& map) {
        map.assign(used.size(), -1);
        std::vector<typename std::remove_pointer_t<std::decay_t<decltype(array[0])>>*> kept;
        for (size_t i = 0; i < used.size(); ++i) {
            if (!used[i]) {
                delete array[static_cast<int>(i)];
                continue;
            }
            map[i] = static_cast<int>(kept.size());
            kept.push_back(array[static_cast<int>(i)]);
        }
        array.SetCount(0);
        for (auto* k : kept) array.Append(k);
    };
    std::vector<bool> s_used(static_cast<size_t>(m_S.Count()), false),
        c2_used(static_cast<size_t>(m_C2.Count()), false), c3_used(static_cast<size_t>(m_C3.Count()), false);
    for (int i = 0; i < m_F.Count(); ++i) s_used[static_cast<size_t>(m_F[i].m_si)] = true;  // valid: in range
    for (int i = 0; i < m_T.Count(); ++i) c2_used[static_cast<size_t>(m_T[i].m_c2i)] = true;
    for (int i = 0; i < m_E.Count(); ++i) c3_used[static_cast<size_t>(m_E[i].m_c3i)] = true;
    std::vector<int> s_map, c2_map, c3_map;
    keep(m_S, s_used, s_map);
    keep(m_C2, c2_used, c2_map);
    keep(m_C3, c3_used, c3_map);
    for (int i = 0; i < m_F.Count(); ++i) m_F[i].m_si = s_map[static_cast<size_t>(m_F[i].m_si)];
    for (int i = 0; i < m_T.Count(); ++i) m_T[i].m_c2i = c2_map[static_cast<size_t>(m_T[i].m_c2i)];
    for (int i = 0; i < m_E.Count(); ++i) m_E[i].m_c3i = c3_map[static_cast<size_t>(m_E[i].m_c3i)];
    return true;
}

bool ON_Brep::CullUnusedSurfaces() {
    ON_SimpleArray<int> map;
    map.SetCount(m_S.Count());
    for (int i = 0; i < m_S.Count(); ++i) map[i] = -1;
    for (int i = 0; i < m_F.Count(); ++i)
        if (m_F[i].m_si >= 0 && m_F[i].m_si < m_S.Count()) map[m_F[i].m_si] = 0;
    ON_SimpleArray<ON_Surface*> kept;
    for (int i = 0; i < m_S.Count(); ++i) {
        if (map[i] < 0) {
            delete m_S[i];
            continue;
        }
        map[i] = kept.Count();
        kept.Append(m_S[i]);
    }
    m_S.ON_SimpleArray<ON_Surface*>::Destroy();
    for (int i = 0; i < kept.Count(); ++i) m_S.Append(kept[i]);
    for (int i = 0; i < m_F.Count(); ++i)
        if (m_F[i].m_si >= 0 && m_F[i].m_si < map.Count()) m_F[i].m_si = map[m_F[i].m_si];
    return true;
}

bool ON_Brep::IsValidTopology() const {
    const auto in = [](int i, int n) { return i >= 0 && i < n; };
    for (int vi = 0; vi < m_V.Count(); ++vi) {
        const ON_BrepVertex& v = m_V[vi];
        if (v.m_vertex_index != vi || !v.point.IsValid()) return false;
        for (int k = 0; k < v.m_ei.Count(); ++k) {
            const ON_BrepEdge* e = Edge(v.m_ei[k]);
            if (!e || (e->m_vi[0] != vi && e->m_vi[1] != vi)) return false;
        }
    }
    for (int ei = 0; ei < m_E.Count(); ++ei) {
        const ON_BrepEdge& e = m_E[ei];
        if (e.m_edge_index != ei || e.m_brep != this) return false;
        if (!in(e.m_c3i, m_C3.Count()) || !m_C3[e.m_c3i] || m_C3[e.m_c3i]->Dimension() != 3) return false;
        if (e.ProxyCurve() != m_C3[e.m_c3i] || !e.Domain().IsIncreasing()) return false;
        for (int end = 0; end < 2; ++end)
            if (!in(e.m_vi[end], m_V.Count()) || m_V[e.m_vi[end]].m_ei.Search(ei) < 0) return false;
        if (e.m_ti.Count() == 0) return false;
        for (int k = 0; k < e.m_ti.Count(); ++k) {
            const ON_BrepTrim* t = Trim(e.m_ti[k]);
            if (!t || t->m_ei != ei) return false;
            for (int j = 0; j < k; ++j)
                if (e.m_ti[j] == e.m_ti[k]) return false;
        }
    }
    for (int ti = 0; ti < m_T.Count(); ++ti) {
        const ON_BrepTrim& t = m_T[ti];
        if (t.m_trim_index != ti || t.m_brep != this) return false;
        if (!in(t.m_c2i, m_C2.Count()) || !m_C2[t.m_c2i] || m_C2[t.m_c2i]->Dimension() != 2) return false;
        if (t.ProxyCurve() != m_C2[t.m_c2i] || !t.Domain().IsIncreasing()) return false;
        if (t.m_iso < ON_BrepTrim::not_iso || t.m_iso > ON_BrepTrim::N_iso) return false;
        if (!in(t.m_li, m_L.Count()) || m_L[t.m_li].m_ti.Search(ti) < 0) return false;
        if (!in(t.m_vi[0], m_V.Count()) || !in(t.m_vi[1], m_V.Count())) return false;
        if (t.m_type == ON_BrepTrim::singular) {
            if (t.m_ei != -1 || t.m_vi[0] != t.m_vi[1]) return false;
        } else {
            if (t.m_type != ON_BrepTrim::boundary && t.m_type != ON_BrepTrim::mated && t.m_type != ON_BrepTrim::seam)
                return false;
            if (!in(t.m_ei, m_E.Count())) return false;
            const ON_BrepEdge& e = m_E[t.m_ei];
            if (e.m_ti.Search(ti) < 0) return false;
            if (t.m_vi[0] != e.m_vi[t.m_bRev3d ? 1 : 0] || t.m_vi[1] != e.m_vi[t.m_bRev3d ? 0 : 1]) return false;
        }
    }
    for (int li = 0; li < m_L.Count(); ++li) {
        const ON_BrepLoop& l = m_L[li];
        if (l.m_loop_index != li || l.m_brep != this || l.m_ti.Count() == 0) return false;
        if (l.m_type != ON_BrepLoop::outer && l.m_type != ON_BrepLoop::inner) return false;
        if (!in(l.m_fi, m_F.Count()) || m_F[l.m_fi].m_li.Search(li) < 0) return false;
        for (int k = 0; k < l.m_ti.Count(); ++k) {
            const ON_BrepTrim* t = Trim(l.m_ti[k]);
            if (!t || t->m_li != li) return false;
            for (int j = 0; j < k; ++j)
                if (l.m_ti[j] == l.m_ti[k]) return false;
        }
    }
    for (int fi = 0; fi < m_F.Count(); ++fi) {
        const ON_BrepFace& f = m_F[fi];
        if (f.m_face_index != fi || f.m_brep != this || f.m_li.Count() == 0) return false;
        if (!in(f.m_si, m_S.Count()) || !m_S[f.m_si] || f.ProxySurface() != m_S[f.m_si]) return false;
        int outer = 0;
        for (int k = 0; k < f.m_li.Count(); ++k) {
            const ON_BrepLoop* l = Loop(f.m_li[k]);
            if (!l || l->m_fi != fi) return false;
            if (l->m_type == ON_BrepLoop::outer && (++outer > 1 || k != 0)) return false;
        }
        if (outer != 1) return false;
    }
    // Each surface and curve once, however many components share it.
    for (int i = 0; i < m_S.Count(); ++i)
        if (m_S[i] && !m_S[i]->IsValid()) return false;
    for (int i = 0; i < m_C2.Count(); ++i)
        if (m_C2[i] && !m_C2[i]->IsValid()) return false;
    for (int i = 0; i < m_C3.Count(); ++i)
        if (m_C3[i] && !m_C3[i]->IsValid()) return false;
    return true;
}

bool ON_Brep::IsValidLoopGeometry(const ON_BrepLoop& loop) const {
    const int n = loop.m_ti.Count();
    double area = 0.0;
    for (int k = 0; k < n; ++k) {
        const ON_BrepTrim& t = m_T[loop.m_ti[k]];
        const ON_BrepTrim& next = m_T[loop.m_ti[(k + 1) % n]];
        const ON_3dPoint end = t.PointAtEnd(), start = next.PointAtStart();
        if (!end.IsValid() || !start.IsValid()) return false;
        for (int d = 0; d < 2; ++d) {
            const double gap = std::fabs((d ? end.y : end.x) - (d ? start.y : start.x));
            const double tol = std::max({Tol(t.m_tolerance[d]), Tol(next.m_tolerance[d]), kToleranceFloor});
            if (gap > tol) return false;
        }
        // The shoelace sum over a polygon through the trim's samples.
        const ON_Interval dom = t.Domain();
        const int count = kAreaSamples * std::max(1, t.SpanCount());
        ON_3dPoint a = t.PointAtStart();
        for (int i = 1; i <= count; ++i) {
            const ON_3dPoint b = t.PointAt(dom.ParameterAt(static_cast<double>(i) / count));
            area += a.x * b.y - b.x * a.y;
            a = b;
        }
    }
    return loop.m_type == ON_BrepLoop::outer ? area > 0.0 : area < 0.0;
}

bool ON_Brep::IsValidTrimGeometry(const ON_BrepTrim& trim) const {
    const ON_BrepFace& face = m_F[m_L[trim.m_li].m_fi];
    const ON_Surface& surface = *m_S[face.m_si];
    const ON_Interval dom = trim.Domain();
    const auto on_surface = [&](double t, ON_3dPoint& p) {
        const ON_3dPoint uv = trim.PointAt(t);
        return uv.IsValid() && surface.EvPoint(uv.x, uv.y, p);
    };
    ON_3dPoint p;
    for (int end = 0; end < 2; ++end) {
        const ON_BrepVertex& v = m_V[trim.m_vi[end]];
        if (!on_surface(dom[end], p)) return false;
        const double tol =
            Tol(v.m_tolerance) + (trim.m_ei >= 0 ? Tol(m_E[trim.m_ei].m_tolerance) : 0.0) + kToleranceFloor;
        if (p.DistanceTo(v.point) > tol) return false;
    }
    if (trim.m_ei < 0) {
        // A singular trim stays on its vertex.
        const ON_BrepVertex& v = m_V[trim.m_vi[0]];
        for (int i = 1; i < kEdgeSamples; ++i)
            if (!on_surface(dom.ParameterAt(static_cast<double>(i) / kEdgeSamples), p) ||
                p.DistanceTo(v.point) > Tol(v.m_tolerance) + kToleranceFloor)
                return false;
        return true;
    }
    const ON_BrepEdge& edge = m_E[trim.m_ei];
    const double tol = Tol(edge.m_tolerance) + kToleranceFloor;
    const ON_Interval edom = edge.Domain();
    for (int i = 1; i < kEdgeSamples; ++i) {
        const double s = static_cast<double>(i) / kEdgeSamples;
        if (!on_surface(dom.ParameterAt(s), p)) return false;
        // The edge parameter in proportion first, the closest point only when that misses.
        if (edge.PointAt(edom.ParameterAt(trim.m_bRev3d ? 1.0 - s : s)).DistanceTo(p) <= tol) continue;
        double t = 0.0;
        if (!edge.GetClosestPoint(p, &t, tol) || edge.PointAt(t).DistanceTo(p) > tol) return false;
    }
    return true;
}

bool ON_Brep::IsValid() const {
    if (m_F.Count() == 0 || !IsValidTopology()) return false;
    for (int ei = 0; ei < m_E.Count(); ++ei) {
        const ON_BrepEdge& e = m_E[ei];
        for (int end = 0; end < 2; ++end) {
            const ON_BrepVertex& v = m_V[e.m_vi[end]];
            const ON_3dPoint p = end ? e.PointAtEnd() : e.PointAtStart();
            if (!p.IsValid() || p.DistanceTo(v.point) > Tol(v.m_tolerance) + Tol(e.m_tolerance) + kToleranceFloor)
                return false;
        }
    }
    for (int li = 0; li < m_L.Count(); ++li)
        if (!IsValidLoopGeometry(m_L[li])) return false;
    for (int ti = 0; ti < m_T.Count(); ++ti)
        if (!IsValidTrimGeometry(m_T[ti])) return false;
    return true;
}

namespace {
// Point and derivative of a trim on a surface.
bool TrimOnSurface(const ON_BrepTrim& trim, const ON_Surface& surface, double t, ON_3dPoint& p, ON_3dVector& d) {
    ON_3dPoint uv;
    ON_3dVector duv;
    if (!trim.Ev1Der(t, uv, duv)) return false;
    ON_3dVector su, sv;
    if (!surface.Ev1Der(uv.x, uv.y, p, su, sv)) return false;
    d = su * duv.x + sv * duv.y;
    return true;
}
// A parameter where the trim on the surface may turn: a span end of the trim or a crossing of a span
// line of the surface. A crossed coordinate is held at its span value, so that the surface's spans are
// picked by the side alone and not by the rounding of the crossing.
struct FitBreak {
    double t = 0.0;
    double pin[2] = {ON_UNSET_VALUE, ON_UNSET_VALUE};
    bool span_end = false;  // a span end of the trim, where its own sides part exactly
};
// The trim on the surface at t, taken wholly from one side: side < 0 from the part that ends at t, else
// from the part that starts there; the surface's spans are those the trim is in on that side.
bool TrimOnSurfaceFromSide(const ON_BrepTrim& trim, const ON_Surface& surface, double t, int side,
                           const double (&pin)[2], ON_3dPoint& p, ON_3dVector& d) {
    ON_3dPoint uv;
    ON_3dVector duv;
    if (!trim.Ev1Der(t, uv, duv, side < 0 ? -1 : 1)) return false;
    bool up[2];
    for (int k = 0; k < 2; ++k) {
        if (pin[k] != ON_UNSET_VALUE) uv[k] = pin[k];
        // Where the coordinate stands still the side of its spans does not enter the derivative.
        up[k] = (side < 0 ? -duv[k] : duv[k]) >= 0.0;
    }
    const int quadrant = up[0] ? (up[1] ? 1 : 4) : (up[1] ? 2 : 3);
    ON_3dVector su, sv;
    if (!surface.Ev1Der(uv.x, uv.y, p, su, sv, quadrant)) return false;
    d = su * duv.x + sv * duv.y;
    return true;
}
// Samples per trim span in the search for crossings of the surface's span lines.
constexpr int kCrossingSamples = 16;
// Breaks closer than this part of the domain are one.
constexpr double kBreakMerge = 1.0e-10;
// The derivative jump, relative to the derivative, above which the trim on the surface has a kink.
constexpr double kKinkJump = 1.0e-9;
// The interior span values of a surface direction, increasing.
std::vector<double> InteriorSpanValues(const ON_Surface& surface, int dir) {
    const int n = surface.SpanCount(dir);
    if (n < 2) return {};
    std::vector<double> sv(static_cast<size_t>(n) + 1);
    if (!surface.GetSpanVector(dir, sv.data())) return {};
    return std::vector<double>(sv.begin() + 1, sv.end() - 1);
}
// Every span end of the trim and every crossing of a span line of the surface, inside the domain, in
// increasing order, near ones merged.
bool FindFitBreakCandidates(const ON_BrepTrim& trim, const ON_Surface& surface, std::vector<FitBreak>& out) {
    const ON_Interval dom = trim.Domain();
    const int spans = std::max(1, trim.SpanCount());
    std::vector<double> tv(static_cast<size_t>(spans) + 1);
    if (trim.SpanCount() < 1 || !trim.GetSpanVector(tv.data())) {
        tv = {dom[0], dom[1]};
    }
    std::vector<FitBreak> found;
    for (size_t i = 1; i + 1 < tv.size(); ++i) {
        FitBreak b;
        b.t = tv[i];
        b.span_end = true;
        found.push_back(b);
    }
    const std::vector<double> lines[2] = {InteriorSpanValues(surface, 0), InteriorSpanValues(surface, 1)};
    if (!lines[0].empty() || !lines[1].empty()) {
        const auto coord = [&](double t, int k, double& c) {
            const ON_3dPoint uv = trim.PointAt(t);
            c = uv[k];
            return uv.IsValid();
        };
        for (size_t s = 0; s + 1 < tv.size(); ++s) {
            for (int j = 0; j < kCrossingSamples; ++j) {
                const double t0 = tv[s] + (tv[s + 1] - tv[s]) * j / kCrossingSamples;
                const double t1 = tv[s] + (tv[s + 1] - tv[s]) * (j + 1) / kCrossingSamples;
                for (int k = 0; k < 2; ++k) {
                    double a = 0.0, b = 0.0;
                    if (!coord(t0, k, a) || !coord(t1, k, b)) return false;
                    const double lo = std::min(a, b), hi = std::max(a, b);
                    auto it = std::lower_bound(lines[k].begin(), lines[k].end(), lo);
                    for (; it != lines[k].end() && *it <= hi; ++it) {
                        const double c = *it;
                        // A line met at the interval's end is the next one's start (or the domain's end).
                        if (c == b) continue;
                        FitBreak br;
                        br.pin[k] = c;
                        if (c == a) {
                            br.t = t0;
                        } else {
                            // Bisection on the sign change of the coordinate's offset from the line.
                            double ta = t0, tb = t1;
                            const bool rising = a < c;
                            for (int iter = 0; iter < 200; ++iter) {
                                const double tm = 0.5 * (ta + tb);
                                if (!(tm > ta && tm < tb)) break;
                                double m = 0.0;
                                if (!coord(tm, k, m)) return false;
                                if ((m < c) == rising) {
                                    ta = tm;
                                } else {
                                    tb = tm;
                                }
                            }
                            br.t = 0.5 * (ta + tb);
                        }
                        if (br.t > dom[0] && br.t < dom[1]) found.push_back(br);
                    }
                }
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const FitBreak& x, const FitBreak& y) { return x.t < y.t; });
    const double merge = kBreakMerge * dom.Length();
    out.clear();
    for (const FitBreak& b : found) {
        if (!out.empty() && b.t - out.back().t <= merge) {
            // A crossing found next to a span end is at the span end: a parameter just off it would
            // take the trim's other span from either side.
            FitBreak& kept = out.back();
            for (int k = 0; k < 2; ++k)
                if (b.pin[k] != ON_UNSET_VALUE) kept.pin[k] = b.pin[k];
            if (b.span_end && !kept.span_end) {
                kept.t = b.t;
                kept.span_end = true;
            }
            continue;
        }
        out.push_back(b);
    }
    return true;
}
// One cubic Hermite segment of a refit.
struct HermiteSegment {
    double t0, t1;
    ON_3dPoint p0, p1;
    ON_3dVector d0, d1;
};
// Most segments a refit may take before it gives up.
constexpr int kMaxFitSegments = 4096;
// Checks per segment of a refit against the trim on the surface.
constexpr int kFitChecks = 4;
// The edge tolerance over the largest distance found at the checks, for the points between them.
constexpr double kFitMargin = 2.0;
// Hermite segments over [a.t, b.t], a part without kinks, halved until the checks are within the
// tolerance; the ends are evaluated from the part's own side. Appends them and raises worst.
bool FitPart(const ON_BrepTrim& trim, const ON_Surface& surface, const FitBreak& a, const FitBreak& b, int first_n,
             double tolerance, std::vector<HermiteSegment>& segments, double& worst) {
    const ON_Interval part(a.t, b.t);
    ON_3dPoint pa, pb;
    ON_3dVector da, db;
    if (!TrimOnSurfaceFromSide(trim, surface, a.t, 1, a.pin, pa, da) ||
        !TrimOnSurfaceFromSide(trim, surface, b.t, -1, b.pin, pb, db))
        return false;
    std::vector<HermiteSegment> fit;
    for (int n = std::max(1, first_n); n <= kMaxFitSegments; n *= 2) {
        fit.assign(static_cast<size_t>(n), HermiteSegment{});
        ON_3dPoint p0 = pa;
        ON_3dVector d0 = da;
        double t0 = a.t;
        for (int i = 1; i <= n; ++i) {
            const double t1 = i == n ? b.t : part.ParameterAt(static_cast<double>(i) / n);
            ON_3dPoint p1 = pb;
            ON_3dVector d1 = db;
            if (i < n && !TrimOnSurface(trim, surface, t1, p1, d1)) return false;
            fit[static_cast<size_t>(i - 1)] = HermiteSegment{t0, t1, p0, p1, d0, d1};
            p0 = p1;
            d0 = d1;
            t0 = t1;
        }
        double dist = 0.0;
        for (const HermiteSegment& s : fit) {
            const double h = s.t1 - s.t0;
            const ON_3dPoint c1 = s.p0 + s.d0 * (h / 3.0), c2 = s.p1 - s.d1 * (h / 3.0);
            for (int j = 1; j < kFitChecks; ++j) {
                const double w = static_cast<double>(j) / kFitChecks, v = 1.0 - w;
                ON_3dPoint p;
                ON_3dVector d;
                if (!TrimOnSurface(trim, surface, s.t0 + w * h, p, d)) return false;
                const ON_3dPoint q =
                    s.p0 * (v * v * v) + c1 * (3.0 * v * v * w) + c2 * (3.0 * v * w * w) + s.p1 * (w * w * w);
                dist = std::max(dist, p.DistanceTo(q));
            }
        }
        if (dist * kFitMargin > tolerance) continue;
        segments.insert(segments.end(), fit.begin(), fit.end());
        worst = std::max(worst, dist * kFitMargin);
        return true;
    }
    return false;
}
}  // namespace

bool ON_Brep::FitEdge(ON_BrepEdge& edge, const ON_BrepTrim& trim, const ON_Surface& surface, double tolerance) {
    const ON_Interval dom = trim.Domain();
    if (!dom.IsIncreasing()) return false;
    // The fit is split where the trim on the surface has a kink: a one-sided derivative at a kink
    // would bend every segment that reaches it.
    std::vector<FitBreak> candidates;
    if (!FindFitBreakCandidates(trim, surface, candidates)) return false;
    std::vector<FitBreak> breaks(1);
    breaks[0].t = dom[0];
    for (const FitBreak& c : candidates) {
        ON_3dPoint p[2];
        ON_3dVector d[2];
        if (!TrimOnSurfaceFromSide(trim, surface, c.t, -1, c.pin, p[0], d[0]) ||
            !TrimOnSurfaceFromSide(trim, surface, c.t, 1, c.pin, p[1], d[1]))
            return false;
        const double scale = std::max(d[0].Length(), d[1].Length());
        if ((d[0] - d[1]).Length() > kKinkJump * scale) breaks.push_back(c);
    }
    FitBreak end;
    end.t = dom[1];
    breaks.push_back(end);
    std::vector<double> tv(static_cast<size_t>(std::max(1, trim.SpanCount())) + 1);
    if (trim.SpanCount() < 1 || !trim.GetSpanVector(tv.data())) tv = {dom[0], dom[1]};
    std::vector<HermiteSegment> segments;
    double worst = 0.0;
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        // As many segments to start with as trim spans the part reaches into.
        const auto first = std::upper_bound(tv.begin(), tv.end(), breaks[i].t);
        const auto last = std::lower_bound(tv.begin(), tv.end(), breaks[i + 1].t);
        const int spans = static_cast<int>(std::max<std::ptrdiff_t>(1, last - first + 1));
        if (!FitPart(trim, surface, breaks[i], breaks[i + 1], spans, tolerance, segments, worst)) return false;
        if (segments.size() > static_cast<size_t>(kMaxFitSegments)) return false;
    }
    // Cubic Bezier segments joined at triple knots; a joint takes the point of the segment ending there.
    const int n = static_cast<int>(segments.size());
    ON_NurbsCurve fit(3, false, 4, 3 * n + 1);
    bool ok = n > 0;
    for (int i = 0; i < n && ok; ++i) {
        const HermiteSegment& s = segments[static_cast<size_t>(i)];
        const double h = s.t1 - s.t0;
        for (int k = 0; k < 3; ++k) ok = ok && fit.SetKnot(3 * i + k, s.t0);
        if (i == 0) ok = ok && fit.SetCV(0, s.p0);
        ok = ok && fit.SetCV(3 * i + 1, s.p0 + s.d0 * (h / 3.0)) && fit.SetCV(3 * i + 2, s.p1 - s.d1 * (h / 3.0)) &&
             fit.SetCV(3 * i + 3, s.p1);
    }
    for (int k = 0; k < 3 && ok; ++k) ok = fit.SetKnot(3 * n + k, dom[1]);
    if (!ok) return false;
    if (trim.m_bRev3d && !fit.Reverse()) return false;
    ON_Curve* curve = fit.DuplicateCurve();
    if (edge.m_c3i >= 0 && edge.m_c3i < m_C3.Count()) {
        // Another edge may share the old curve: the refit gets a slot of its own.
        bool shared = false;
        for (int i = 0; i < m_E.Count(); ++i) shared = shared || (i != edge.m_edge_index && m_E[i].m_c3i == edge.m_c3i);
        if (shared) {
            edge.m_c3i = AddEdgeCurve(curve);
        } else {
            delete m_C3[edge.m_c3i];
            m_C3[edge.m_c3i] = curve;
        }
    } else {
        edge.m_c3i = AddEdgeCurve(curve);
    }
    (void)SetEdgeCurve(edge, nullptr);
    edge.m_tolerance = worst;
    return true;
}

bool ON_Brep::RebuildEdges(ON_BrepFace& face, double tolerance, bool rebuild_shared_edges, bool rebuild_vertices) {
    if (face.m_brep != this || !face.SurfaceOf()) return false;
    if (!(tolerance > 0.0) || !ON_IsValid(tolerance)) return false;
    const ON_Surface& surface = *face.SurfaceOf();
    ON_SimpleArray<int> done;
    for (int li = 0; li < face.LoopCount(); ++li) {
        const ON_BrepLoop* loop = face.Loop(li);
        if (!loop) return false;
        for (int k = 0; k < loop->TrimCount(); ++k) {
            const ON_BrepTrim* trim = loop->Trim(k);
            if (!trim) return false;
            ON_BrepEdge* edge = trim->Edge();
            if (!edge || done.Search(edge->m_edge_index) >= 0) continue;
            bool shared = false;
            for (int j = 0; j < edge->TrimCount(); ++j) {
                const ON_BrepTrim* other = edge->Trim(j);
                shared = shared || !other || other->Face() != &face;
            }
            if (shared && !rebuild_shared_edges) continue;
            done.Append(edge->m_edge_index);
            if (!FitEdge(*edge, *trim, surface, tolerance)) return false;
        }
    }
    if (rebuild_vertices) {
        for (int k = 0; k < done.Count(); ++k) {
            const ON_BrepEdge& edge = m_E[done[k]];
            for (int end = 0; end < 2; ++end) {
                ON_BrepVertex* v = Vertex(edge.m_vi[end]);
                if (!v) continue;
                // The vertex moves to the mean of its edges' ends and keeps them within its tolerance.
                ON_3dPoint sum(0, 0, 0);
                int count = 0;
                for (int j = 0; j < v->m_ei.Count(); ++j) {
                    const ON_BrepEdge* e = Edge(v->m_ei[j]);
                    if (!e || !e->ProxyCurve()) continue;
                    for (int w = 0; w < 2; ++w)
                        if (e->m_vi[w] == v->m_vertex_index) {
                            const ON_3dPoint q = w ? e->PointAtEnd() : e->PointAtStart();
                            sum = sum + q;
                            ++count;
                        }
                }
                if (count == 0) continue;
                v->point = ON_3dPoint(sum.x / count, sum.y / count, sum.z / count);
                double tol = 0.0;
                for (int j = 0; j < v->m_ei.Count(); ++j) {
                    const ON_BrepEdge* e = Edge(v->m_ei[j]);
                    if (!e || !e->ProxyCurve()) continue;
                    for (int w = 0; w < 2; ++w)
                        if (e->m_vi[w] == v->m_vertex_index)
                            tol = std::max(tol, v->point.DistanceTo(w ? e->PointAtEnd() : e->PointAtStart()));
                }
                v->m_tolerance = tol;
            }
        }
    }
    return true;
}
