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

bool InList(const KAM_FeatureList& list, const KAM_FeatureObj_ptr& feature) { return FindFeatureIndex(list, feature) >= 0; }

bool Different(const KAM_FeatureObj_ptr& a, const KAM_FeatureObj_ptr& b) { return a && b && !a->IsSameFeature(*b); }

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
        const ON_COMPONENT_INDEX component = edge.ComponentIndex();
        const CRhinoObjRef reference(host, component);
        const KAM_FeatureObj_ptr wrapper(CreateRhinoObjectWrapper(host, &reference, nullptr, kEdgeType, &component, false));
        if (wrapper && MatchEither(wrapper, edge, seed, chain, start, finish)) return wrapper;
    }
    return {};
}

KAM_FeatureObj_ptr KAM_RhinoAutoSelector::MatchCandidate(const KAM_FeatureObj_ptr& candidate, const KAM_FeatureObj_ptr& seed,
                                                         const KAM_FeatureList& chain, End& start, End& finish) const {
    if (const KAM_Ptr<KAM_Rhino_Surface_Object> surface(candidate); surface) {
        if (const ON_BrepFace* face = surface->GetONBrepFace(); face && face->Brep())
            return MatchBrepEdges(*face->Brep(), surface->GetHostObject(), seed, chain, start, finish);
        KAM_Rhino_Curve_ObjectList edges{10};
        surface->GetCurveObjects(edges);
        for (const KAM_Rhino_Curve_Object_ptr& e : edges) {
            const ON_Curve* curve = e ? e->GetONCurve() : nullptr;
            if (curve && MatchEither(KAM_FeatureObj_ptr(e), *curve, seed, chain, start, finish)) return KAM_FeatureObj_ptr(e);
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

bool KAM_RhinoAutoSelector::Run() {
    if (!m_selectionParameter) return false;
    if (m_partnerParameter && (m_selectionParameter->GetChainModeFlags() & 3) != 0) return false;
    if (m_selectionParameter->CanAutoComplete()) return CompleteChain(m_selectionParameter, m_feedback);
    return false;
}
