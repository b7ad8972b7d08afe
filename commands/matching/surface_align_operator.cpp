// KAM_SurfaceAlignCmdOperator: the model side of the Surface Align command; see surface_align_operator.h.
#include "commands/matching/surface_align_operator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_surface_object.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/parameter_list.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/strips/curve_on_surface_strip.h"

using namespace surface_align;

namespace {

constexpr int kMaxContinuity = 4;

// The corners from (u-min, v-min) round to (u-min, v-max): first side and end, second side and end.
struct Corner {
    int a, ea, b, eb;
};
constexpr Corner kCorners[4] = {{3, 0, 0, 0}, {0, 1, 1, 0}, {1, 1, 2, 1}, {2, 0, 3, 1}};

// The lower (upper) end of a domain, unset when an end is.
double LowerEnd(const KAM_Interval& d) { return KAM_IsSet(d.t0) && KAM_IsSet(d.t1) ? d.Min() : KAM_UNSET_VALUE; }
double UpperEnd(const KAM_Interval& d) { return KAM_IsSet(d.t0) && KAM_IsSet(d.t1) ? d.Max() : KAM_UNSET_VALUE; }
double MidOf(const KAM_Interval& d) {
    return KAM_IsSet(d.t0) && KAM_IsSet(d.t1) ? 0.5 * (d.t0 + d.t1) : KAM_UNSET_VALUE;
}

// Each edge of the one picked surface with its side, when that surface has four edges.
template <class F>
void ForEachEdgeBySide(const KAM_ObjListParameter_ptr& picked, F&& f) {
    if (!picked || picked->GetCount() != 1) return;
    auto* object = KAM_KindCast<KAM_Rhino_Surface_Object>(picked->GetObject(0));
    if (!object) return;
    KAM_Rhino_Curve_ObjectList edges;
    object->GetCurveObjects(edges);
    if (edges.GetCount() != 4) return;
    for (const KAM_Rhino_Curve_Object_ptr& edge : edges) {
        const KAM_FeatureObj_ptr feature(edge);
        int side = -1;
        bool reversed = false;
        (void)GetEdgeSurface(feature, side, reversed);
        if (side >= 0 && side < 4) f(feature, side);
    }
}

}  // namespace

int KAM_SurfaceAlignCmdOperator::ContinuityOfMode(int mode) {
    if (IsAligned(mode)) return mode;
    if (mode >= kKeptBase && mode <= kKeptBase + kMaxContinuity) return mode - kKeptBase;
    return -1;
}

void KAM_SurfaceAlignCmdOperator::DefineParameters() {
    static_assert(RowOf(kParameters, kReferenceStepType).IntValue() == kCompareWithInput);
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    const KAM_ParameterList_ptr& l = m_parameterList;
    KAM_ParFactory::CreateParameters(l, kParameters);
    l->SetLocked(true);
    FetchParameters();
}

void KAM_SurfaceAlignCmdOperator::FetchParameters() {
    if (!m_parameterList || m_fetched) return;
    m_fetched = true;
    const KAM_ParameterList_ptr& l = m_parameterList;
    auto find = [&](const char* key) { return FindBelow(l, key); };
    m_surface = find(kSelectedAlignSurface);
    for (int s = 0; s < 4; ++s) {
        m_edges[s] = find(kAlignSurfaceEdge[s]);
        m_references[s] = find(kSelectedReferenceEdge[s]);
        m_alignMode[s] = find(kAlignMode[s]);
        m_continuity[s][0] = find(kContinuityEdge[s][0]);
        m_continuity[s][1] = find(kContinuityEdge[s][1]);
        m_adopt[s] = find(kAdoptFlag[s]);
        m_position[s][0] = find(kPositionEdge[s][0]);
        m_position[s][1] = find(kPositionEdge[s][1]);
        m_position[s][2] = find(kPositionEdge[s][2]);
    }
    m_forceEndConti = find(kForceEndContiFlag);
    m_adapt = find(kAdaptFlag);
    m_projection = find(kProjectionFlag);
    m_adaptDegree = find(kAdaptDegreeFlag);
    m_raiseDegree = find(kRaiseDegreeFlag);
    m_gapTolerance = find(kGapTolerance);
    m_angleTolerance = find(kAngleTolerance);
    m_blendFlag = find(kBlendFlag);
    m_blendFactor = find(kBlendFactor);
    m_smoothFlag = find(kSmoothFlag);
    m_smoothFactor = find(kSmoothFactor);
    BindComparisonParameters(kReferenceStepType, kReferenceTransactionStep);
    SetInputParameter(kSelectedAlignSurface);
}

void KAM_SurfaceAlignCmdOperator::Close() {
    m_surface.Reset();
    for (int s = 0; s < 4; ++s) {
        m_edges[s].Reset();
        m_references[s].Reset();
        m_alignMode[s].Reset();
        m_continuity[s][0].Reset();
        m_continuity[s][1].Reset();
        m_adopt[s].Reset();
        for (KAM_ValueParameter_ptr& p : m_position[s]) p.Reset();
    }
    for (KAM_ValueParameter_ptr* p :
         {&m_forceEndConti, &m_adapt, &m_projection, &m_adaptDegree, &m_raiseDegree, &m_gapTolerance, &m_angleTolerance,
          &m_blendFlag, &m_blendFactor, &m_smoothFlag, &m_smoothFactor})
        p->Reset();
    KAM_ModelingCmdOperatorBase::Close();
}

int KAM_SurfaceAlignCmdOperator::AlignMode(int side) const {
    return side >= 0 && side < 4 ? IntOf(m_alignMode[side], kFree) : kFree;
}

bool KAM_SurfaceAlignCmdOperator::CanExecute(const char*, int) {
    if (!m_surface || m_surface->GetCount() < 1) return false;
    for (int s = 0; s < 4; ++s) {
        const int mode = AlignMode(s);
        const bool referenced = m_references[s] && m_references[s]->GetCount() > 0;
        if (!referenced && IsAligned(mode)) return false;
    }
    return true;
}

KAM_Strip_ptr KAM_SurfaceAlignCmdOperator::ReferenceStrip(int side) const {
    KAM_Strip_ptr out;
    if (side < 0 || side > 3 || !m_references[side]) return out;
    KAM_CurveConnectOperator connect;
    CollectFeatureStrips(m_references[side]->GetFeatures(), connect.m_inputStrips);
    if (connect.m_inputStrips.IsEmpty()) return out;
    connect.m_inputCurves.Clear();
    connect.m_gapTolerance = DoubleOf(m_gapTolerance, kDefaultGapTolerance);
    connect.m_chainAngleTolerance = DoubleOf(m_angleTolerance, RowOf(kParameters, kAngleTolerance).value);
    // References that fall into several chains are no one reference: the side would be aligned to a
    // part of what was picked.
    if (connect.Connect() && connect.m_connectedStrips.GetCount() == 1) out = connect.Strip(0);
    return out;
}

KAM_Surface_ptr KAM_SurfaceAlignCmdOperator::AlignSurface() const {
    KAM_Geometry3dList comparison;
    GetComparisonGeometry(comparison);
    KAM_Surface_ptr surface;
    if (!comparison.IsEmpty()) surface = KAM_Surface_ptr(comparison[0]);
    return surface;
}

bool KAM_SurfaceAlignCmdOperator::ConfigureAlignment(KAM_SurfaceAlignOperator& op) const {
    const KAM_Surface_ptr surface = AlignSurface();
    op.Surface = surface;
    op.Tolerance = GetActiveDocumentChordTolerance();
    if (!surface) return false;
    // A trimmed face is no four-sided surface: aligning its underlying surface would move edges
    // the user does not see.
    if (m_surface && m_surface->GetCount() > 0)
        if (const auto* object = KAM_KindCast<KAM_Rhino_Surface_Object>(m_surface->GetObject(0)))
            if (object->IsTrimmedFace()) return false;

    const double blend = IsOn(m_blendFlag) ? DoubleOf(m_blendFactor, 0.0) : 0.0;
    const double smooth = IsOn(m_smoothFlag) ? DoubleOf(m_smoothFactor, 0.0) : 0.0;
    // A factor typed as NaN or infinity is no setting: no step rather than one that quietly drops it.
    if (!std::isfinite(blend) || !std::isfinite(smooth)) return false;
    const bool projection = IsOn(m_projection);
    const int transfer = projection ? 0 : 4;

    KAM_Strip_ptr R[4], K[4];
    int c[4];
    for (int s = 0; s < 4; ++s) {
        const int mode = AlignMode(s);
        c[s] = ContinuityOfMode(mode);
        op.Continuity[s] = c[s];
        op.Adopt[s] = IsOn(m_adopt[s]);
        op.Adapt[s] = IsOn(m_adapt);
        op.ArcLengthMapping[s] = false;
        op.TransferOrder[s] = transfer;
        op.SmoothingWeights[s] = c[s] >= 1 ? smooth : 0.0;
        if (IsAligned(mode)) {
            R[s] = ReferenceStrip(s);
            // A side asked to meet references that do not chain cannot be aligned: no silent free side.
            if (!R[s]) return false;
        } else if (mode != kFree) {
            K[s] = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(s, surface));
        }
    }

    int E[4][2];
    double W[4][2];
    KAM_Point3d P[4][2];
    for (int s = 0; s < 4; ++s)
        for (int e = 0; e < 2; ++e) {
            E[s][e] = IntOf(m_continuity[s][e], 0);
            W[s][e] = projection ? 0.0 : 1.0;
            P[s][e] = PointOf(m_position[s][e]);
        }

    const bool force = IsOn(m_forceEndConti);
    // A kept side's end at an aligned side's: the aligned end at the reference's point nearest the
    // kept end, with the kept side's derivatives there when the end continuity is forced.
    auto keptMeetsAligned = [&](int kept, int ek, int aligned, int el) {
        const KAM_Interval d = K[kept]->Domain();
        const double tk = ek == 0 ? d.t0 : d.t1;
        P[kept][ek] = K[kept]->PointAt(tk, 0);
        double tl = KAM_UNSET_VALUE;
        ClosestPointOnCurve(P[kept][ek], KAM_Curve3d_ptr(R[aligned]), P[aligned][el], &tl, nullptr);
        if (force && KAM_IsSet(tl)) {
            R[aligned]->AddCrossDerivatives(K[kept]->DerivativesAt(tk, kMaxContinuity, 0), tl);
            E[aligned][el] = kMaxContinuity;
        } else {
            E[aligned][el] = 0;
        }
    };
    for (const Corner& k : kCorners) {
        const int a = k.a, b = k.b, ea = k.ea, eb = k.eb;
        if (R[a] && R[b]) {
            double ta = KAM_UNSET_VALUE, tb = KAM_UNSET_VALUE;
            (void)ClosestPointsBetweenCurves(KAM_Curve3d_ptr(R[a]), KAM_Curve3d_ptr(R[b]), &P[a][ea], &P[b][eb], &ta,
                                             &tb);
            if (force && KAM_IsSet(ta) && KAM_IsSet(tb)) {
                const KAM_CurveDerivatives da = R[a]->DerivativesAt(ta, kMaxContinuity, 0);
                const KAM_CurveDerivatives db = R[b]->DerivativesAt(tb, kMaxContinuity, 0);
                R[a]->AddCrossDerivatives(db, ta);
                R[b]->AddCrossDerivatives(da, tb);
                E[a][ea] = E[b][eb] = kMaxContinuity;
            } else {
                E[a][ea] = E[b][eb] = 0;
            }
        } else if (K[a] && R[b]) {
            keptMeetsAligned(a, ea, b, eb);
        } else if (R[a] && K[b]) {
            keptMeetsAligned(b, eb, a, ea);
        } else if (!projection) {
            if (!R[a]) W[a][ea] = 0.0;
            if (!R[b]) W[b][eb] = 0.0;
        }
    }

    for (int s = 0; s < 4; ++s) {
        for (int e = 0; e < 2; ++e) {
            op.EndContinuity[s][e] = std::min(E[s][e], kMaxContinuity);
            // The fixed length holds the cross tangent's length at the end.
            op.ScaleFactors[0][s][e] = W[s][e];
        }
        if (R[s]) {
            op.TargetStrips[s] = R[s];
            delete op.TargetPlanes[s];
            op.TargetPlanes[s] = nullptr;
            op.UseEndPositions[s] = true;
            op.EndPositions[s][0] = P[s][0];
            op.EndPositions[s][1] = P[s][1];
        }
        op.RaiseDegree[s] = IsOn(m_raiseDegree);
        op.FlipCrossDirection[s] = false;
    }
    op.AdaptDegree[0] = op.AdaptDegree[1] = IsOn(m_adaptDegree);
    op.SmoothKnots[0] = op.SmoothKnots[1] = false;
    op.BlendFactor = blend;
    op.AlignPosition = true;
    return true;
}

int KAM_SurfaceAlignCmdOperator::Compute(int) {
    CollectInputGeometry();
    m_outputGeometry.Clear();
    KAM_SurfaceAlignOperator op;
    m_resultCheck.SetCommandName(L"Surface Align");
    const bool configured = ConfigureAlignment(op);
    if (configured && op.Align()) {
        const KAM_Surface_ptr result = op.ResultSurface();
        if (result) {
            m_outputGeometry.Append(KAM_Geometry3d_ptr(result));
            StoreEdgeMidpoints(result);
            StoreResultEdges(result);
            CheckSides(op, result);
        }
    } else if (configured) {
        m_resultCheck.Fail(L"the sides cannot be aligned as their modes ask");
    }
    return m_outputGeometry.IsEmpty() ? kStepNothingDone : kStepDone;
}

void KAM_SurfaceAlignCmdOperator::CheckSides(const KAM_SurfaceAlignOperator& op, const KAM_Surface_ptr& result) {
    const auto* nurbs = KAM_KindCast<KAM_NurbsSurface>(result);
    if (!nurbs) return;
    const wchar_t* const where[4] = {L"side 1", L"side 2", L"side 3", L"side 4"};
    // Each aligned side measured on the result against its reference, as the alignment measures.
    for (int s = 0; s < 4; ++s) {
        if (!op.TargetStrips[s] || op.Continuity[s] < 0) continue;
        const int met = SurfaceEdgeContinuity(*nurbs, s, op.Continuity[s], *op.TargetStrips[s], op.Tolerance);
        m_resultCheck.AddContinuity(where[s], met, op.Continuity[s]);
    }
}

void KAM_SurfaceAlignCmdOperator::StoreEdgeMidpoints(const KAM_Surface_ptr& surface) {
    if (!surface) return;
    const KAM_Interval du = surface->Domain(0), dv = surface->Domain(1);
    const double um = MidOf(du), vm = MidOf(dv);
    const KAM_Point3d points[4] = {surface->PointAt(um, LowerEnd(dv), 0, 0), surface->PointAt(UpperEnd(du), vm, 0, 0),
                                   surface->PointAt(um, UpperEnd(dv), 0, 0), surface->PointAt(LowerEnd(du), vm, 0, 0)};
    for (int s = 0; s < 4; ++s)
        if (m_position[s][2]) m_position[s][2]->SetPointValue(points[s], true);
}

void KAM_SurfaceAlignCmdOperator::StoreResultEdges(const KAM_Surface_ptr& surface) {
    if (!surface) return;
    // Made from the input's edges every time: the lists hold the previous step's sides.
    ForEachEdgeBySide(m_surface, [&](const KAM_FeatureObj_ptr& edge, int side) {
        if (!m_edges[side]) return;
        if (const KAM_FeatureObj_ptr made = CreateFeatureFromGeometryLike(edge, KAM_Geometry_ptr(surface), false)) {
            m_edges[side]->Clear(true);
            (void)m_edges[side]->AddObject(made, true);
        }
    });
}

void KAM_SurfaceAlignCmdOperator::AssignSurfaceEdges(const KAM_ObjListParameter_ptr lists[4]) const {
    ForEachEdgeBySide(m_surface, [&](const KAM_FeatureObj_ptr& edge, int side) {
        if (lists[side]) lists[side]->SetObject(edge, false);
    });
}

void KAM_SurfaceAlignCmdOperator::GetEdgePoints(int side, KAM_Point3d& middle, KAM_Point3d& start,
                                                KAM_Point3d& end) const {
    if (!m_surface || m_surface->GetCount() < 1 || side < 0 || side > 3) return;
    const KAM_FeatureObj_ptr feature = m_surface->GetObject(0);
    if (!feature) return;
    const KAM_Geometry3d_ptr geometry = feature->GetKernelGeometry();
    if (!KAM_KindCast<KAM_NurbsSurface>(geometry)) return;
    const KAM_CurveOnSurfaceStrip strip(side, KAM_Surface_ptr(geometry));
    const KAM_Interval d = strip.Domain();
    middle = strip.PointAt(MidOf(d), 0);
    start = strip.PointAt(LowerEnd(d), 0);
    end = strip.PointAt(UpperEnd(d), 0);
}

void KAM_SurfaceAlignCmdOperator::AdjustCornerPositions(int side, KAM_Point3d positions[8]) const {
    if (side < 0 || side > 3) return;
    const int opposite = OppositeSide(side);
    KAM_Strip_ptr R[4];
    for (int i = 0; i < 4; ++i)
        if (i != opposite && IsAligned(AlignMode(i))) R[i] = ReferenceStrip(i);
    auto Q = [&](int s, int e) -> KAM_Point3d& { return positions[2 * s + e]; };
    for (const Corner& k : kCorners) {
        if (k.a != side && k.b != side) continue;
        if (R[k.a] && R[k.b]) {
            KAM_Point3d pa, pb;
            const double distance = ClosestPointsBetweenCurves(KAM_Curve3d_ptr(R[k.a]), KAM_Curve3d_ptr(R[k.b]), &pa,
                                                               &pb, nullptr, nullptr);
            if (KAM_IsSet(distance) && distance <= 1.0) {
                Q(k.a, k.ea) = pa;
                Q(k.b, k.eb) = pb;
            }
        } else if (R[k.a] || R[k.b]) {
            const int s = R[k.a] ? k.a : k.b, e = R[k.a] ? k.ea : k.eb;
            if (Q(s, e) != KAM_UNSET_POINT) {
                KAM_Point3d q;
                ClosestPointOnCurve(Q(s, e), KAM_Curve3d_ptr(R[s]), q, nullptr, nullptr);
                Q(s, e) = q;
            }
        }
    }
}
