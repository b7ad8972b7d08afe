// Chain completion: a scan of the document (and of other runs' temporary results) that restarts
// after every piece found, so a chain of k pieces costs about k scans.
#include "framework/host/rhino_auto_selector.h"

#include <cmath>

#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_doc_iterator.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/base/point3d.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/rhino/rhino_obj_ref.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr unsigned int kEdgeType = 0x400000;

double Angle(const ON_3dVector& a, const ON_3dVector& b) {
    return AngleBetween3d(KAM_Point3d(a.x, a.y, a.z), KAM_Point3d(b.x, b.y, b.z));
}

bool InList(const KAM_FeatureList& list, const KAM_FeatureObj_ptr& feature) {
    return FindFeatureIndex(list, feature) >= 0;
}

bool Different(const KAM_FeatureObj_ptr& a, const KAM_FeatureObj_ptr& b) { return a && b && !a->IsSameFeature(*b); }

// Whether an end of the curve lies within the tolerance of the point: what MatchEnd needs first, so
// that the wrapper of an edge far from the chain is never made.
bool EndNear(const ON_Curve& c, const ON_3dPoint& p, double tolerance) {
    return p.DistanceTo(c.PointAtStart()) < tolerance || p.DistanceTo(c.PointAtEnd()) < tolerance;
}

}  // namespace

void KAM_RhinoAutoSelector::AdjustTolerances(const ON_Curve& curve) {
    double length = 0.0;
    if (!curve.GetLength(&length, 1e-8)) return;
    const double tenth = 0.1 * length;
    if (m_overlapTolerance > tenth) m_overlapTolerance = tenth;
    if (m_endTolerance > tenth) m_endTolerance = tenth;
}

bool KAM_RhinoAutoSelector::MatchEnd(const ON_Curve& c, bool atStart, End& end) const {
    const ON_3dPoint cs = c.PointAtStart();
    const ON_3dPoint ce = c.PointAtEnd();
    const double dS = end.point.DistanceTo(cs);
    const double dE = end.point.DistanceTo(ce);
    const bool endTouches = dE <= dS;
    if (std::min(dS, dE) >= m_endTolerance) return false;
    const ON_Interval domain = c.Domain();
    double a = Angle(c.TangentAt(endTouches ? domain.Max() : domain.Min()), end.tangent);
    const bool reversed = atStart ? !endTouches : endTouches;
    if (reversed) a = kPi - a;
    if (!(a < m_angleTolerance)) return false;
    if (endTouches) {
        end.point = cs;
        end.tangent = c.TangentAt(domain.Min());
    } else {
        end.point = ce;
        end.tangent = c.TangentAt(domain.Max());
    }
    if (reversed) end.tangent = -end.tangent;
    return true;
}

bool KAM_RhinoAutoSelector::MatchEither(const KAM_FeatureObj_ptr& feature, const ON_Curve& curve,
                                        const KAM_FeatureObj_ptr& seed, const KAM_FeatureList& chain, End& start,
                                        End& finish) const {
    if (!Different(feature, seed) || InList(chain, feature)) return false;
    return MatchEnd(curve, true, start) || MatchEnd(curve, false, finish);
}

KAM_FeatureObj_ptr KAM_RhinoAutoSelector::MatchBrepEdges(const ON_Brep& brep, CRhinoObject* host,
                                                         const KAM_FeatureObj_ptr& seed, const KAM_FeatureList& chain,
                                                         End& start, End& finish) const {
    for (int i = 0; i < brep.m_E.Count(); ++i) {
        const ON_BrepEdge& edge = brep.m_E[i];
        if (!EndNear(edge, start.point, m_endTolerance) && !EndNear(edge, finish.point, m_endTolerance)) continue;
        const ON_COMPONENT_INDEX component = edge.ComponentIndex();
        const CRhinoObjRef reference(host, component);
        const KAM_FeatureObj_ptr wrapper(
            CreateRhinoObjectWrapper(host, &reference, nullptr, kEdgeType, &component, false));
        if (wrapper && MatchEither(wrapper, edge, seed, chain, start, finish)) return wrapper;
    }
    return {};
}

KAM_FeatureObj_ptr KAM_RhinoAutoSelector::MatchCandidate(const KAM_FeatureObj_ptr& candidate,
                                                         const KAM_FeatureObj_ptr& seed, const KAM_FeatureList& chain,
                                                         End& start, End& finish) const {
    if (const KAM_Ptr<KAM_Rhino_Surface_Object> surface(candidate); surface) {
        if (const ON_BrepFace* face = surface->GetONBrepFace(); face && face->Brep())
            return MatchBrepEdges(*face->Brep(), surface->GetHostObject(), seed, chain, start, finish);
        // The edges of a plain surface lie in its box: a box away from both chain ends has none to
        // offer, and its edge wrappers (a brep made for them) are not made.
        if (const ON_Geometry* g = surface->GetONGeometry()) {
            ON_BoundingBox box = g->BoundingBox();
            if (box.IsValid() && box.Expand(ON_3dVector(m_endTolerance, m_endTolerance, m_endTolerance)) &&
                !box.IsPointIn(start.point) && !box.IsPointIn(finish.point))
                return {};
        }
        KAM_Rhino_Curve_ObjectList edges{10};
        surface->GetCurveObjects(edges);
        for (const KAM_Rhino_Curve_Object_ptr& e : edges) {
            const ON_Curve* curve = e ? e->GetONCurve() : nullptr;
            if (curve && MatchEither(KAM_FeatureObj_ptr(e), *curve, seed, chain, start, finish))
                return KAM_FeatureObj_ptr(e);
        }
        return {};
    }
    if (const KAM_Ptr<KAM_Rhino_Brep_Object> brep(candidate); brep) {
        const ON_Brep* b = brep->GetONBrep();
        return b ? MatchBrepEdges(*b, brep->GetHostObject(), seed, chain, start, finish) : KAM_FeatureObj_ptr();
    }
    if (const KAM_Rhino_Curve_Object_ptr curve(candidate); curve) {
        const ON_Curve* c = curve->GetONCurve();
        if (c && MatchEither(candidate, *c, seed, chain, start, finish)) return candidate;
    }
    return {};
}

void KAM_RhinoAutoSelector::ExtendChain(const KAM_FeatureObj_ptr& seed, const ON_Curve& curve, KAM_FeatureList& chain) {
    const ON_Interval domain = curve.Domain();
    // Both tangents point along the seed's direction.
    End start{curve.PointAtStart(), curve.TangentAt(domain.Min())};
    End finish{curve.PointAtEnd(), curve.TangentAt(domain.Max())};
    auto closed = [&] { return start.point.DistanceTo(finish.point) < m_endTolerance; };
    bool found = true;
    while (found && !closed()) {
        found = false;
        KAM_RhinoDocIterator it;
        it.SetTypeFilter(0x1B);
        for (KAM_FeatureObj_ptr f = it.First(); f && !found; f = it.Next()) {
            if (const KAM_FeatureObj_ptr match = MatchCandidate(f, seed, chain, start, finish)) {
                chain.Append(match);
                found = true;
            }
        }
        for (int i = 0; i < m_temporaryCandidates.GetCount() && !found; ++i) {
            const KAM_FeatureObj_ptr& f = m_temporaryCandidates[i];
            const int kind = f ? f->GetFeatureKind() : 0;
            if (kind != 6 && kind != 7 && kind != 2) continue;
            if (const KAM_FeatureObj_ptr match = MatchCandidate(f, seed, chain, start, finish)) {
                chain.Append(match);
                found = true;
            }
        }
    }
}

bool KAM_RhinoAutoSelector::CompleteChain(const KAM_SelectionParameter_ptr& parameter, bool refresh) {
    if (!parameter || parameter->GetCount() != 1) return false;
    const KAM_FeatureObj_ptr seed = parameter->GetObject(0);
    const KAM_Rhino_Curve_Object_ptr wrapper(seed);
    const ON_Curve* curve = wrapper && wrapper->GetHostObject() ? wrapper->GetONCurve() : nullptr;
    if (!curve) return false;
    AdjustTolerances(*curve);
    KAM_FeatureList chain{10};
    ExtendChain(seed, *curve, chain);
    const int max = parameter->GetSelectionInfo() ? parameter->GetSelectionInfo()->m_maximumCount : 0;
    if (chain.IsEmpty() || (max != 0 && parameter->GetCount() + chain.GetCount() >= max)) return false;
    const bool added = parameter->AddObjects(chain);
    if (added && refresh) (void)parameter->UpdateFeedback(true);
    return added;
}

bool KAM_RhinoAutoSelector::ScoreContinuation(const ON_Curve& c, const ON_3dPoint& p, const ON_3dVector& t,
                                              bool atStart, Best& best) const {
    const ON_3dPoint cs = c.PointAtStart();
    const ON_3dPoint ce = c.PointAtEnd();
    const double dS = p.DistanceTo(cs);
    const double dE = p.DistanceTo(ce);
    const bool startTouches = dS < dE;
    const double d = std::min(dS, dE);
    if (!(d < m_endTolerance)) return false;
    const ON_Interval domain = c.Domain();
    double a = Angle(c.TangentAt(startTouches ? domain.Min() : domain.Max()), t);
    const bool reversed = atStart ? startTouches : !startTouches;
    if (reversed) a = kPi - a;
    const double g = 0.1 * m_endTolerance;
    bool better = false;
    if (std::fabs(d - best.distance) < g || a < 0.5 * best.angle)
        better = a < best.angle;
    else if (d < best.distance)
        better = a <= m_angleTolerance || a < best.angle || (best.distance > g && d < 0.8 * best.distance);
    if (!better) return false;
    best.point = startTouches ? cs : ce;
    best.distance = d;
    best.angle = a;
    best.found = true;
    return true;
}

KAM_FeatureObj_ptr KAM_RhinoAutoSelector::FindContinuation(const KAM_FeatureObj_ptr& seed, const ON_Curve& curve,
                                                           const ON_3dPoint* pick, ON_3dPoint& join) {
    const ON_Interval domain = curve.Domain();
    const ON_3dPoint p0 = curve.PointAtStart(), p1 = curve.PointAtEnd();
    const ON_3dVector t0 = curve.TangentAt(domain.Min()), t1 = curve.TangentAt(domain.Max());
    bool useStart = true, useEnd = true;
    if (pick) {
        double t = 0.0;
        if (curve.GetClosestPoint(*pick, &t)) {
            double length = 0.0, part = 0.0;
            double fraction = 0.5;
            const ON_Interval head(domain.Min(), t);
            if (curve.GetLength(&length, 1e-8) && length > 0.0 && curve.GetLength(&part, 1e-8, &head))
                fraction = part / length;
            else if (domain.Length() > 0.0)
                fraction = (t - domain.Min()) / domain.Length();
            if (fraction < 0.3) useEnd = false;
            if (fraction > 0.7) useStart = false;
        } else if (pick->DistanceTo(p0) < pick->DistanceTo(p1)) {
            useEnd = false;
        } else {
            useStart = false;
        }
    }
    Best best;
    best.distance = 2.0 * m_endTolerance;
    best.angle = 2.0 * kPi;
    KAM_FeatureObj_ptr result;
    auto score = [&](const ON_Curve& c, const KAM_FeatureObj_ptr& f) {
        bool better = false;
        if (useStart) better = ScoreContinuation(c, p0, t0, true, best) || better;
        if (useEnd) better = ScoreContinuation(c, p1, t1, false, best) || better;
        if (better) result = f;
    };
    auto brepEdges = [&](const ON_Brep& brep, CRhinoObject* host) {
        for (int i = 0; i < brep.m_E.Count(); ++i) {
            const ON_COMPONENT_INDEX component = brep.m_E[i].ComponentIndex();
            const CRhinoObjRef reference(host, component);
            const KAM_FeatureObj_ptr edge(
                CreateRhinoObjectWrapper(host, &reference, nullptr, kEdgeType, &component, false));
            if (edge && Different(edge, seed)) score(brep.m_E[i], edge);
        }
    };
    auto visit = [&](const KAM_FeatureObj_ptr& f) {
        if (const KAM_Ptr<KAM_Rhino_Brep_Object> b(f); b) {
            if (const ON_Brep* brep = b->GetONBrep()) brepEdges(*brep, b->GetHostObject());
        } else if (const KAM_Ptr<KAM_Rhino_Surface_Object> s(f); s) {
            if (const ON_BrepFace* face = s->GetONBrepFace(); face && face->Brep()) {
                brepEdges(*face->Brep(), s->GetHostObject());
            } else {
                KAM_Rhino_Curve_ObjectList edges{10};
                s->GetCurveObjects(edges);
                for (const KAM_Rhino_Curve_Object_ptr& e : edges)
                    if (const ON_Curve* c = e ? e->GetONCurve() : nullptr; c && Different(KAM_FeatureObj_ptr(e), seed))
                        score(*c, KAM_FeatureObj_ptr(e));
            }
        } else if (const KAM_Rhino_Curve_Object_ptr c(f); c && Different(f, seed)) {
            if (const ON_Curve* oc = c->GetONCurve()) score(*oc, f);
        }
    };
    KAM_RhinoDocIterator it;
    it.SetTypeFilter(0xB);
    for (KAM_FeatureObj_ptr f = it.First(); f; f = it.Next()) visit(f);
    for (const KAM_FeatureObj_ptr& f : m_temporaryCandidates) {
        const int kind = f ? f->GetFeatureKind() : 0;
        if (kind == 6 || kind == 7 || kind == 2) visit(f);
    }
    if (result) join = best.point;
    return result;
}

namespace {

constexpr int kSamples = 7;

void SamplePoints(const ON_Curve& c, ON_3dPoint* out) {
    const ON_Interval d = c.Domain();
    for (int i = 0; i < kSamples; ++i) out[i] = c.PointAt(d.Min() + i * (d.Max() - d.Min()) / (kSamples - 1));
}

}  // namespace

bool KAM_RhinoAutoSelector::CurvesOverlap(const ON_Curve& c, const ON_Curve& s, const ON_BoundingBox& box,
                                          const ON_3dPoint* samples, double& deviation) const {
    if (c.BoundingBox().IsDisjoint(box)) return false;
    const double tol = m_overlapTolerance;
    double length = 0.0;
    if (c.PointAtStart().DistanceTo(c.PointAtEnd()) < tol && c.GetLength(&length, 1e-8) && length < tol) return false;
    double worst = 0.0;
    // Samples of one curve onto the other: how many hit, and how far apart the hits lie.
    auto pass = [&](const ON_Curve& onto, const ON_3dPoint* points, int& hits) {
        hits = 0;
        double tmin = 0.0, tmax = 0.0;
        for (int i = 0; i < kSamples; ++i) {
            double t = 0.0;
            if (!onto.GetClosestPoint(points[i], &t, tol)) continue;
            const double d2 = points[i].DistanceTo(onto.PointAt(t)) * points[i].DistanceTo(onto.PointAt(t));
            worst = std::max(worst, d2);
            if (hits == 0) tmin = tmax = t;
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
            ++hits;
        }
        return hits > kSamples / 2 && onto.PointAt(tmin).DistanceTo(onto.PointAt(tmax)) > tol;
    };
    int hits = 0;
    bool overlap = pass(c, samples, hits);
    if (!overlap && hits > 0) {
        ON_3dPoint own[kSamples];
        SamplePoints(c, own);
        int back = 0;
        overlap = pass(s, own, back);
    }
    if (overlap) deviation = std::sqrt(worst);
    return overlap;
}

KAM_FeatureObj_ptr KAM_RhinoAutoSelector::FindAdjacentEdge(const KAM_FeatureObj_ptr& seed, const ON_Curve& curve) {
    ON_3dPoint samples[kSamples];
    SamplePoints(curve, samples);
    const KAM_Rhino_Object_ptr seedWrapper(seed);
    const CRhinoObject* owner =
        seedWrapper && ON_BrepEdge::Cast(seedWrapper->GetONGeometry()) ? seedWrapper->GetHostObject() : nullptr;
    ON_BoundingBox box = curve.BoundingBox();
    const double tol = m_overlapTolerance;
    box.m_min = ON_3dPoint(box.m_min.x - tol, box.m_min.y - tol, box.m_min.z - tol);
    box.m_max = ON_3dPoint(box.m_max.x + tol, box.m_max.y + tol, box.m_max.z + tol);
    double best = 2.0 * tol;

    int filter = 3;
    if (const KAM_SelectionInfo_ptr info = m_selectionParameter->GetSelectionInfo(); info && info->AcceptsKind(1)) {
        bool edgeCurves = false, wireCurves = false;
        for (int i = 0; i < info->m_attributeFilter.GetCount(); ++i) {
            edgeCurves = edgeCurves || info->m_attributeFilter[i] == 2;
            wireCurves = wireCurves || info->m_attributeFilter[i] == 1;
        }
        if (!edgeCurves) filter = wireCurves ? 0x18 : 0x1B;
    }

    KAM_FeatureObj_ptr result;
    bool stop = false;
    auto consider = [&](const KAM_FeatureObj_ptr& candidate) {
        if (!candidate) return;
        if (candidate->IsSameHostObject(*seed)) {
            if (!result) best = 2.0 * tol;
            return;
        }
        result = candidate;
        stop = best < tol * 0.001;
    };
    // The brep's edges (or a plain surface's edge wrappers) along the seed; the best one improves best.
    auto matchingEdge = [&](const ON_Brep* brep, CRhinoObject* host, const KAM_Ptr<KAM_Rhino_Surface_Object>& plain) {
        KAM_FeatureObj_ptr choice;
        if (brep) {
            int chosen = -1;
            for (int i = 0; i < brep->m_E.Count(); ++i) {
                double d = 0.0;
                if (CurvesOverlap(brep->m_E[i], curve, box, samples, d) && d < best) {
                    best = d;
                    chosen = i;
                }
            }
            if (chosen >= 0) {
                const ON_COMPONENT_INDEX component = brep->m_E[chosen].ComponentIndex();
                const CRhinoObjRef reference(host, component);
                choice = KAM_FeatureObj_ptr(
                    CreateRhinoObjectWrapper(host, &reference, nullptr, kEdgeType, &component, false));
            }
        } else if (plain) {
            KAM_Rhino_Curve_ObjectList edges{10};
            plain->GetCurveObjects(edges);
            for (const KAM_Rhino_Curve_Object_ptr& e : edges) {
                const ON_Curve* c = e ? e->GetONCurve() : nullptr;
                double d = 0.0;
                if (c && CurvesOverlap(*c, curve, box, samples, d) && d < best) {
                    best = d;
                    choice = KAM_FeatureObj_ptr(e);
                }
            }
        }
        consider(choice);
    };
    auto visit = [&](const KAM_FeatureObj_ptr& f) {
        const KAM_Rhino_Object_ptr w(f);
        const bool ownerOk = m_ownSurface || !owner || !w || w->GetHostObject() != owner;
        if (const KAM_Ptr<KAM_Rhino_Surface_Object> s(f); s) {
            if (!ownerOk) return;
            if (const ON_BrepFace* face = s->GetONBrepFace(); face && face->Brep()) {
                if (!face->Brep()->BoundingBox().IsDisjoint(box)) matchingEdge(face->Brep(), s->GetHostObject(), {});
            } else if (const ON_Surface* surface = s->GetONSurface();
                       surface && !surface->BoundingBox().IsDisjoint(box)) {
                matchingEdge(nullptr, nullptr, s);
            }
        } else if (const KAM_Ptr<KAM_Rhino_Brep_Object> b(f); b) {
            if (!ownerOk) return;
            if (const ON_Brep* brep = b->GetONBrep(); brep && !brep->BoundingBox().IsDisjoint(box))
                matchingEdge(brep, b->GetHostObject(), {});
        } else if (const KAM_Rhino_Curve_Object_ptr c(f); c && Different(f, seed)) {
            double d = 0.0;
            if (const ON_Curve* oc = c->GetONCurve(); oc && CurvesOverlap(*oc, curve, box, samples, d) && d < best) {
                best = d;
                consider(f);
            }
        }
    };
    KAM_RhinoDocIterator it;
    it.SetTypeFilter(filter);
    for (KAM_FeatureObj_ptr f = it.First(); f && !stop; f = it.Next()) visit(f);
    for (int i = 0; i < m_temporaryCandidates.GetCount() && !stop; ++i) {
        const KAM_FeatureObj_ptr& f = m_temporaryCandidates[i];
        const int kind = f ? f->GetFeatureKind() : 0;
        if (kind == 6 || kind == 7 || kind == 2) visit(f);
    }
    return result;
}

bool KAM_RhinoAutoSelector::CollectPartnerObjects(KAM_FeatureList& out) {
    const KAM_SelectionParameter_ptr& p = m_selectionParameter;
    if (p->GetCount() != 1 || !m_partnerParameter || m_partnerParameter->GetCount() != 0) return false;
    const KAM_FeatureObj_ptr seed = p->GetObject(0);
    const KAM_Rhino_Curve_Object_ptr wrapper(seed);
    const ON_Curve* curve = wrapper ? wrapper->GetONCurve() : nullptr;
    if (!curve) return false;
    AdjustTolerances(*curve);
    const int flags = p->GetChainModeFlags();
    if (flags & 1) {
        const KAM_FeatureObj_ptr edge = FindAdjacentEdge(seed, *curve);
        if (edge) out.Append(edge);
        return !out.IsEmpty();
    }
    if (!(flags & 2)) return false;
    KAM_Point3d pick;
    ON_3dPoint at;
    const bool hasPick = p->GetPickPoint(pick);
    if (hasPick) at = ON_3dPoint(pick.x, pick.y, pick.z);
    ON_3dPoint join;
    const KAM_FeatureObj_ptr found = FindContinuation(seed, *curve, hasPick ? &at : nullptr, join);
    if (!found) return false;
    out.Append(found);
    m_partnerParameter->SetPickPoint(KAM_Point3d(join.x, join.y, join.z));
    return true;
}

bool KAM_RhinoAutoSelector::Run() {
    if (!m_selectionParameter) return false;
    if (m_partnerParameter && (m_selectionParameter->GetChainModeFlags() & 3) != 0) {
        KAM_FeatureList found{10};
        if (!CollectPartnerObjects(found)) return false;
        const KAM_SelectionInfo_ptr info = m_partnerParameter->GetSelectionInfo();
        const int max = info ? info->m_maximumCount : 0;
        if (max != 0 && m_partnerParameter->GetCount() + found.GetCount() > max) return false;
        (void)m_partnerParameter->AddObjects(found);
        if (m_partnerParameter->CanAutoComplete()) (void)CompleteChain(m_partnerParameter, false);
        m_partnerParameter->DispatchModified();
        if (m_feedback)
            if (const KAM_SelectionFeedback_ptr fb = m_partnerParameter->GetSelectionFeedback()) (void)fb->Show(true);
        return true;
    }
    if (m_selectionParameter->CanAutoComplete()) return CompleteChain(m_selectionParameter, m_feedback);
    return false;
}
