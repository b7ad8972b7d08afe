// Refinement of value meshes along the levels of a colour range.
#include "analysis/shaded/mesh_refinement.h"

#include <initializer_list>

#include "platform/opennurbs/on_mesh_topology.h"

namespace {

// Chains are short enough to walk, but a damaged one must not hang a walk: a walk stops when it
// comes back to where it started.
template <class Step>
KAM_ON_VertexChainLink_ptr WalkToEnd(const KAM_ON_VertexChainLink_ptr& link, Step step) {
    if (!link) return link;
    KAM_ON_VertexChainLink_ptr at = link;
    for (;;) {
        KAM_ON_VertexChainLink_ptr next = step(at);
        if (!next) return at;
        if (next.Get() == link.Get()) return link;  // closed
        at = next;
    }
}

bool SameChain(const KAM_ON_VertexChainLink_ptr& a, const KAM_ON_VertexChainLink_ptr& b) {
    for (KAM_ON_VertexChainLink_ptr at = a; at; at = at->m_next) {
        if (at.Get() == b.Get()) return true;
        if (at->m_next.Get() == a.Get()) break;
    }
    for (KAM_ON_VertexChainLink_ptr at = a->m_previous; at && at.Get() != a.Get(); at = at->m_previous)
        if (at.Get() == b.Get()) return true;
    return false;
}

}  // namespace

KAM_ON_VertexChainLink_ptr ChainFirst(const KAM_ON_VertexChainLink_ptr& link) {
    return WalkToEnd(link, [](const KAM_ON_VertexChainLink_ptr& l) { return l->m_previous; });
}

KAM_ON_VertexChainLink_ptr ChainLast(const KAM_ON_VertexChainLink_ptr& link) {
    return WalkToEnd(link, [](const KAM_ON_VertexChainLink_ptr& l) { return l->m_next; });
}

void ReverseChain(const KAM_ON_VertexChainLink_ptr& link) {
    if (!link) return;
    const KAM_ON_VertexChainLink_ptr first = ChainFirst(link);
    KAM_ON_VertexChainLink_ptr at = first;
    do {
        KAM_ON_VertexChainLink_ptr next = at->m_next;
        std::swap(at->m_next, at->m_previous);
        at = next;
    } while (at && at.Get() != first.Get());
}

bool KAM_ON_VertexChainLink::AttachAfter(const KAM_ON_VertexChainLink_ptr& other, bool reverse) {
    if (!other || other.Get() == this || m_next) return false;
    if (reverse ? static_cast<bool>(other->m_next) : static_cast<bool>(other->m_previous)) return false;
    KAM_ON_VertexChainLink_ptr self(this);
    if (reverse) {
        if (SameChain(self, other)) return false;
        ReverseChain(other);
    }
    m_next = other;
    other->m_previous = self;
    return true;
}

bool KAM_ON_VertexChainLink::AttachBefore(const KAM_ON_VertexChainLink_ptr& other, bool reverse) {
    if (!other || other.Get() == this || m_previous) return false;
    if (reverse ? static_cast<bool>(other->m_previous) : static_cast<bool>(other->m_next)) return false;
    KAM_ON_VertexChainLink_ptr self(this);
    if (reverse) {
        if (SameChain(self, other)) return false;
        ReverseChain(other);
    }
    m_previous = other;
    other->m_next = self;
    return true;
}

KAM_ON_MeshRefinementBorderLine::~KAM_ON_MeshRefinementBorderLine() { Clear(); }

void KAM_ON_MeshRefinementBorderLine::Clear() {
    for (auto& [key, head] : m_heads) {
        KAM_ON_VertexChainLink_ptr at = head;
        while (at) {
            KAM_ON_VertexChainLink_ptr next = at->m_next;
            at->m_next = KAM_ON_VertexChainLink_ptr();
            at->m_previous = KAM_ON_VertexChainLink_ptr();
            if (next.Get() == head.Get()) break;
            at = next;
        }
    }
    m_heads.clear();
    m_tails.clear();
}

bool KAM_ON_MeshRefinementBorderLine::AddSegment(const KAM_ON_RefinementKey& a, const KAM_ON_RefinementKey& b) {
    if (m_level == kRefinementNone) return false;
    for (const KAM_ON_RefinementKey* k : {&a, &b})
        if (k->m_kind == 1 && k->m_level != m_level) return false;
    if (a == b) return false;
    auto la = KAM_ON_VertexChainLink_ptr::Adopt(new KAM_ON_VertexChainLink(a));
    auto lb = KAM_ON_VertexChainLink_ptr::Adopt(new KAM_ON_VertexChainLink(b));
    enum { kNew, kHead, kTail };
    auto find = [this](const KAM_ON_RefinementKey& k, KAM_ON_VertexChainLink_ptr& link) {
        if (auto h = m_heads.find(k); h != m_heads.end()) {
            link = h->second;
            return kHead;
        }
        if (auto t = m_tails.find(k); t != m_tails.end()) {
            link = t->second;
            return kTail;
        }
        return kNew;
    };
    const int ka = find(a, la), kb = find(b, lb);
    if (ka == kNew && kb == kNew) {
        (void)la->AttachAfter(lb, false);
        m_heads[a] = la;
        m_tails[b] = lb;
    } else if (ka == kNew && kb == kHead) {
        if (lb->AttachBefore(la, false)) {
            m_heads.erase(b);
            m_heads[a] = la;
        }
    } else if (ka == kNew && kb == kTail) {
        if (lb->AttachAfter(la, false)) {
            m_tails.erase(b);
            m_tails[a] = la;
        }
    } else if (ka == kTail && kb == kNew) {
        if (la->AttachAfter(lb, false)) {
            m_tails.erase(a);
            m_tails[b] = lb;
        }
    } else if (ka == kHead && kb == kNew) {
        if (la->AttachBefore(lb, false)) {
            m_heads.erase(a);
            m_heads[b] = lb;
        }
    } else if (ka == kTail && kb == kHead) {
        const bool closing = SameChain(la, lb);
        if (la->AttachAfter(lb, false)) {
            m_tails.erase(a);
            if (!closing) m_heads.erase(b);
        }
    } else if (ka == kHead && kb == kTail) {
        const bool closing = SameChain(la, lb);
        if (la->AttachBefore(lb, false)) {
            m_tails.erase(b);
            if (!closing) m_heads.erase(a);
        }
    } else if (ka == kTail && kb == kTail) {
        const KAM_ON_VertexChainLink_ptr firstOfB = ChainFirst(lb);
        if (la->AttachAfter(lb, true)) {
            m_tails.erase(a);
            m_tails.erase(b);
            m_heads.erase(firstOfB->m_key);
            m_tails[firstOfB->m_key] = firstOfB;
        }
    } else {  // both heads
        const KAM_ON_VertexChainLink_ptr lastOfB = ChainLast(lb);
        if (la->AttachBefore(lb, true)) {
            m_heads.erase(a);
            m_heads.erase(b);
            m_tails.erase(lastOfB->m_key);
            m_heads[lastOfB->m_key] = lastOfB;
        }
    }
    return true;
}

KAM_ON_MeshRefinement::~KAM_ON_MeshRefinement() {
    ClearPolylines(kRefinementNone);
    m_upperLine.Clear();
    m_lowerLine.Clear();
}

const KAM_ON_EdgePoint* KAM_ON_MeshRefinement::FindEdgePoint(const KAM_ON_EdgePointKey& key) const {
    auto it = m_edgePoints.find(key);
    return it == m_edgePoints.end() ? nullptr : &it->second;
}

void KAM_ON_MeshRefinement::ClearPolylines(int level) {
    for (ON_SimpleArray<ON_Polyline*>* list : {&m_lowerPolylines, &m_upperPolylines}) {
        if ((list == &m_lowerPolylines && level == 1) || (list == &m_upperPolylines && level == -1)) continue;
        for (int i = 0; i < list->Count(); ++i) delete (*list)[i];
        list->SetCount(0);
    }
}

int KAM_ON_MeshRefinement::BuildPolylines(int level) {
    if (level != -1 && level != 1) return 0;
    ClearPolylines(level);
    KAM_ON_MeshRefinementBorderLine& line = level == -1 ? m_lowerLine : m_upperLine;
    ON_SimpleArray<ON_Polyline*>& list = level == -1 ? m_lowerPolylines : m_upperPolylines;
    for (const auto& [key, head] : line.m_heads)
        if (ON_Polyline* p = ChainToPolyline(head)) list.Append(p);
    return list.Count();
}

ON_3dPoint KAM_ON_MeshRefinement::KeyPoint(const KAM_ON_RefinementKey& key) const {
    if (key.m_kind == 1) {
        const KAM_ON_EdgePoint* e = FindEdgePoint(key.EdgePointKey());
        return e ? ON_3dPoint(e->m_point) : ON_3dPoint::UnsetPoint;
    }
    return ON_3dPoint(m_valueMesh->m_mesh->Topology().TopVertexPoint(key.m_index));
}

ON_Polyline* KAM_ON_MeshRefinement::ChainToPolyline(const KAM_ON_VertexChainLink_ptr& head) const {
    const bool closed = static_cast<bool>(head->m_previous);
    auto* p = new ON_Polyline;
    // Every link is a different iso point or vertex of this mesh, so a chain is never longer than these.
    const size_t bound = m_edgePoints.size() + static_cast<size_t>(m_valueMesh->m_count) + 2;
    size_t steps = 0;
    if (!closed) {
        for (KAM_ON_VertexChainLink_ptr at = head; at && steps++ < bound; at = at->m_next)
            p->Append(KeyPoint(at->m_key));
    } else {
        p->Append(KeyPoint(head->m_key));
        for (KAM_ON_VertexChainLink_ptr at = head->m_next; at && steps++ < bound; at = at->m_next) {
            p->Append(KeyPoint(at->m_key));
            if (at->m_key == head->m_key) break;
        }
    }
    (void)p->Clean(0.0);
    if (!p->IsValid(0.0) || p->IsClosed(0.0) != closed) {
        delete p;
        return nullptr;
    }
    return p;
}

int KAM_ON_MeshRefinement::Side(double value) const {
    if (value > m_upper && value - m_upper >= m_tolerance) return 1;
    if (m_lower == m_upper || (value < m_lower && m_lower - value >= m_tolerance)) return -1;
    return 0;
}

void KAM_ON_MeshRefinement::AddEdgePoints(int topEdge, int ma, int mb, int sa, int sb, double va, double vb,
                                          FaceEdge& out) {
    int levels[2];
    int count = 1;
    if (m_lower == m_upper) {
        levels[0] = -1;
    } else if (sa != 0 && sb != 0) {
        levels[0] = sa;
        levels[1] = sb;
        count = 2;
    } else {
        levels[0] = sa + sb == -1 ? -1 : 1;
    }
    const ON_Mesh& mesh = *m_valueMesh->m_mesh;
    for (int i = 0; i < count; ++i) {
        const KAM_ON_RefinementKey key{1, topEdge, levels[i]};
        (i == 0 ? out.first : out.second) = key;
        if (m_edgePoints.count(key.EdgePointKey())) continue;
        const double level = levels[i] == -1 ? m_lower : m_upper;
        double t = static_cast<float>((level - va) / (vb - va));
        if (m_tolerance > t)
            t = m_tolerance;
        else if (m_tolerance >= 1.0 - t)
            t = 1.0 - m_tolerance;
        KAM_ON_EdgePoint e;
        const ON_3dPoint pa(mesh.m_V[ma]), pb(mesh.m_V[mb]);
        e.m_point = ON_3fPoint(pa + t * (pb - pa));
        if (mesh.HasVertexNormals()) {
            const ON_3dVector na(mesh.m_N[ma]), nb(mesh.m_N[mb]);
            ON_3dVector n = na + t * (nb - na);
            (void)n.Unitize();
            e.m_normal = ON_3fVector(n);
        }
        if (mesh.HasSurfaceParameters()) {
            const ON_2dPoint &ta = mesh.m_S[ma], &tb = mesh.m_S[mb];
            e.m_surfaceParameter = ON_2dPoint(ta.x + t * (tb.x - ta.x), ta.y + t * (tb.y - ta.y));
        }
        m_edgePoints[key.EdgePointKey()] = e;
    }
    out.count = count;
}

void KAM_ON_MeshRefinement::AddSegment(const KAM_ON_RefinementKey& a, const KAM_ON_RefinementKey& b) {
    (void)(a.m_level == -1 ? m_lowerLine : m_upperLine).AddSegment(a, b);
}

void KAM_ON_MeshRefinement::RefineFace(int face) {
    const ON_Mesh& mesh = *m_valueMesh->m_mesh;
    const ON_MeshTopology& top = mesh.Topology();
    const ON_MeshFace& mf = mesh.m_F[face];
    const int n = mf.IsQuad() ? 4 : 3;
    int t[4], s[4];
    for (int k = 0; k < n; ++k) {
        t[k] = top.m_topv_map[mf.vi[k]];
        s[k] = Side(m_valueMesh->m_values[static_cast<size_t>(t[k])]);
    }
    bool same = true;
    for (int k = 1; k < n; ++k) same = same && s[k] == s[0];
    if (same) return;

    FaceEdge edges[4];
    int c[4] = {0, 0, 0, 0}, total = 0;
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        if (s[k] == s[k1]) continue;
        AddEdgePoints(top.TopEdge(t[k], t[k1]), mf.vi[k], mf.vi[k1], s[k], s[k1],
                      m_valueMesh->m_values[static_cast<size_t>(t[k])],
                      m_valueMesh->m_values[static_cast<size_t>(t[k1])], edges[k]);
        c[k] = edges[k].count;
        total += c[k];
    }

    KAM_ON_RefinedFace& refined = m_refinedFaces[face];
    refined.m_faceIndex = face;
    auto m = [n](int k) { return ((k % n) + n) % n; };
    auto V = [&](int k) { return KAM_ON_RefinementKey{0, t[m(k)], kRefinementNone}; };
    auto X = [&](int k) { return edges[m(k)].first; };
    auto X1 = [&](int k) { return edges[m(k)].first; };
    auto X2 = [&](int k) { return edges[m(k)].second; };
    auto S = [&](int k) { return s[m(k)]; };
    auto C = [&](int k) { return c[m(k)]; };
    auto piece = [&](int region, std::initializer_list<KAM_ON_RefinementKey> corners) {
        KAM_ON_RefinedPolygon p;
        int i = 0;
        for (const KAM_ON_RefinementKey& k : corners) p.m_corners[i++] = k;
        p.m_region = region;
        refined.m_polygons.push_back(p);
    };
    auto seg = [&](const KAM_ON_RefinementKey& a, const KAM_ON_RefinementKey& b) { AddSegment(a, b); };
    // The first index from 0 that meets the test.
    auto first = [n](auto test) {
        for (int k = 0; k < n; ++k)
            if (test(k)) return k;
        return -1;
    };

    if (n == 3) {
        if (total == 2) {
            const int b = first([&](int k) { return C(k) > 0 && C(k - 1) > 0; });
            if (b < 0) return;
            piece(S(b), {V(b), X(b), X(b - 1)});
            piece(S(b - 1), {X(b), V(b + 1), V(b - 1), X(b - 1)});
            seg(X(b), X(b - 1));
        } else if (total == 4) {
            const int cc = first([&](int k) { return C(k) == 2 && C(k - 1) == 1 && C(k + 1) == 1; });
            const int ff = first([&](int k) { return C(k) == 2 && C(k - 1) == 2; });
            if (cc >= 0) {
                piece(S(cc), {V(cc), X1(cc), X(cc - 1)});
                piece(S(cc - 1), {V(cc - 1), X(cc - 1), X(cc + 1)});
                piece(S(cc + 1), {V(cc + 1), X(cc + 1), X2(cc)});
                piece(0, {X1(cc), X2(cc), X(cc + 1), X(cc - 1)});
                seg(X1(cc), X(cc - 1));
                seg(X(cc + 1), X2(cc));
            } else if (ff >= 0) {
                piece(S(ff), {V(ff), X1(ff), X2(ff - 1)});
                piece(0, {X1(ff), X2(ff), X1(ff - 1), X2(ff - 1)});
                piece(S(ff - 1), {V(ff - 1), X1(ff - 1), X2(ff), V(ff + 1)});
                seg(X1(ff), X2(ff - 1));
                seg(X2(ff), X1(ff - 1));
            }
        }
        return;
    }

    if (total == 2) {
        const int d = first([&](int k) { return C(k) > 0 && C(k - 1) > 0; });
        if (d >= 0) {
            piece(S(d), {V(d), X(d), X(d - 1)});
            piece(S(d + 1), {V(d + 1), V(d + 2), X(d)});
            piece(S(d - 1), {V(d + 2), V(d - 1), X(d - 1), X(d)});
            seg(X(d), X(d - 1));
            return;
        }
        const int o = first([&](int k) { return C(k) > 0 && C(k + 2) > 0; });
        if (o < 0) return;
        piece(S(o), {V(o - 1), V(o), X(o), X(o + 2)});
        piece(S(o + 1), {V(o + 1), V(o + 2), X(o + 2), X(o)});
        seg(X(o), X(o + 2));
    } else if (total == 4) {
        const int twice = first([&](int k) { return C(k) == 2; });
        if (twice < 0) {
            const int e = first([&](int k) { return X(k).m_level == X(k - 1).m_level; });
            if (e < 0) return;
            piece(S(e), {V(e), X(e), X(e - 1)});
            piece(S(e + 1), {V(e + 1), X(e + 1), X(e)});
            piece(S(e + 2), {V(e + 2), X(e + 2), X(e + 1)});
            piece(S(e - 1), {V(e - 1), X(e - 1), X(e + 2)});
            const int middle = S(e) + S(e + 2) == 0 ? 0 : (S(e + 1) + S(e - 1) != 0 ? S(e + 1) : 0);
            piece(middle, {X(e), X(e + 1), X(e + 2), X(e - 1)});
            seg(X(e), X(e - 1));
            seg(X(e + 1), X(e + 2));
            return;
        }
        const int h = first([&](int k) { return C(k) == 2 && C(k - 1) == 2; });
        const int opposite = first([&](int k) { return C(k) == 2 && C(k + 2) == 2; });
        if (h >= 0) {
            piece(S(h), {V(h), X1(h), X2(h - 1)});
            piece(S(h + 1), {V(h + 1), V(h + 2), X2(h)});
            piece(S(h - 1), {V(h + 2), V(h - 1), X1(h - 1), X2(h)});
            piece(0, {X1(h), X2(h), X1(h - 1), X2(h - 1)});
            seg(X1(h), X2(h - 1));
            seg(X2(h), X1(h - 1));
        } else if (opposite >= 0) {
            const int f = opposite;
            piece(S(f), {V(f), X1(f), X2(f + 2), V(f - 1)});
            piece(S(f + 2), {V(f + 2), X1(f + 2), X2(f), V(f + 1)});
            piece(0, {X1(f), X2(f), X1(f + 2), X2(f + 2)});
            seg(X1(f), X2(f + 2));
            seg(X1(f + 2), X2(f));
        } else {
            const int f = twice;
            if (C(f - 1) == 1 && C(f + 2) == 1) {
                piece(S(f), {V(f), X1(f), X(f - 1)});
                piece(0, {V(f - 1), X(f - 1), X(f + 2)});
                piece(S(f + 2), {V(f + 1), V(f + 2), X(f + 2), X2(f)});
                piece(0, {X1(f), X2(f), X(f + 2), X(f - 1)});
                seg(X1(f), X(f - 1));
                seg(X(f + 2), X2(f));
            } else if (C(f + 1) == 1 && C(f + 2) == 1) {
                piece(S(f + 1), {V(f + 1), X(f + 1), X2(f)});
                piece(0, {V(f + 2), X(f + 2), X(f + 1)});
                piece(S(f - 1), {V(f - 1), V(f), X1(f), X(f + 2)});
                piece(0, {X(f + 1), X(f + 2), X1(f), X2(f)});
                seg(X(f + 1), X2(f));
                seg(X(f + 2), X1(f));
            } else if (C(f - 1) == 1 && C(f + 1) == 1) {
                piece(S(f + 1), {V(f + 1), X(f + 1), X2(f)});
                piece(S(f), {V(f), X1(f), X(f - 1)});
                piece(S(f - 1), {V(f - 1), X(f - 1), X(f + 1), V(f + 2)});
                piece(0, {X(f + 1), X(f - 1), X1(f), X2(f)});
                seg(X(f + 1), X2(f));
                seg(X1(f), X(f - 1));
            }
        }
    } else if (total == 6) {
        const int g = first([&](int k) { return C(k) == 2 && C(k - 1) == 2; });
        if (g < 0) return;
        piece(S(g), {V(g), X1(g), X2(g - 1)});
        piece(S(g + 1), {V(g + 1), X(g + 1), X2(g)});
        piece(S(g + 2), {V(g + 2), X(g + 2), X(g + 1)});
        piece(S(g - 1), {V(g - 1), X1(g - 1), X(g + 2)});
        piece(S(g - 1), {X1(g - 1), X2(g), X(g + 1), X(g + 2)});
        piece(0, {X1(g - 1), X2(g - 1), X1(g), X2(g)});
        seg(X1(g), X2(g - 1));
        seg(X(g + 1), X(g + 2));
        seg(X1(g - 1), X2(g));
    } else if (total == 8) {
        piece(S(0), {V(0), X1(0), X2(3)});
        piece(S(1), {V(1), X1(1), X2(0)});
        piece(S(2), {V(2), X1(2), X2(1)});
        piece(S(3), {V(3), X1(3), X2(2)});
        piece(S(3), {X1(3), X2(0), X1(1), X2(2)});
        piece(0, {X1(3), X2(3), X1(0), X2(0)});
        piece(0, {X1(1), X2(1), X1(2), X2(2)});
        seg(X1(0), X2(3));
        seg(X1(2), X2(1));
        seg(X1(3), X2(0));
        seg(X1(1), X2(2));
    }
}

KAM_ON_MeshRefinement_ptr KAM_ON_MeshRefinement::Create(const KAM_ON_ValueMesh_ptr& valueMesh, double lower,
                                                        double upper, double tolerance) {
    auto r = KAM_ON_MeshRefinement_ptr::Adopt(new KAM_ON_MeshRefinement);
    if (!valueMesh || !valueMesh->m_mesh || valueMesh->m_count <= 0 || valueMesh->m_mesh->FaceCount() == 0 ||
        lower > upper)
        return r;
    r->m_valueMesh = valueMesh;
    r->m_lower = lower;
    r->m_upper = upper;
    if (tolerance < 0.0)
        tolerance = 0.0001;
    else if (tolerance > 0.0 && tolerance < 1e-6)
        tolerance = 1e-6;
    else if (tolerance > 0.1)
        tolerance = 0.1;
    r->m_tolerance = tolerance;
    const ON_Mesh& mesh = *valueMesh->m_mesh;
    const int vertices = mesh.VertexCount();
    for (int i = 0; i < mesh.FaceCount(); ++i)
        if (mesh.m_F[i].IsValid(vertices)) r->RefineFace(i);
    r->BuildPolylines(-1);
    r->BuildPolylines(1);
    return r;
}
