// KAM_SurfaceMatchingOperator: the parameters, the reference strips and the one or two alignments of
// a step.
#include "commands/matching/surface_matching_operator.h"

#include <algorithm>
#include <cwchar>
#include <cfloat>
#include <utility>

#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_converter.h"
#include "framework/commands/degeneracy_test.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/fitting/curve_end_matching.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/average_strip.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/face.h"

using namespace surface_matching;

namespace {

// The largest distance from the matching side to the reference, at evenly spaced points of the side.
double LargestGap(const KAM_Curve3d_ptr& side, const KAM_Curve3d_ptr& reference) {
    const KAM_Interval d = side->Domain();
    double largest = 0.0;
    for (int k = 0; k <= 16; ++k) {
        const KAM_Point3d p = side->PointAt(d.t0 + (d.t1 - d.t0) * k / 16.0, 0);
        KAM_Point3d q;
        ClosestPointOnCurve(p, reference, q, nullptr, nullptr);
        if (q.IsSet()) largest = std::max(largest, (p - q).Length());
    }
    return largest;
}

const char* const kListKeys[] = {kSelectedMatchingEdge,     kSelectedMatchingSurface,   kSelectedReferenceEdge,
                                 kSelectedReferenceSurface, kSelectedReferenceSurfaces, kModifiedMatchingEdge,
                                 kMatchingReference,        kModificationInput};

const char* const kValueKeys[] = {kGapTolerance,
                                  kAngleTolerance,
                                  kContinuity,
                                  kContinuityMin,
                                  kContinuityMax,
                                  kKeepMatchingEdgeFlag,
                                  kKeepOppositeEdgeFlag,
                                  kContinuityFix,
                                  kProjectionFlag,
                                  kBlendFlag,
                                  kBlendFactor,
                                  kSmoothFlag,
                                  kSmoothFactor,
                                  kFixLengthMinFlag,
                                  kFixLengthMaxFlag,
                                  kInvertFlag,
                                  kAverageFlag,
                                  kPartialMinFlag,
                                  kPartialMaxFlag,
                                  kAdoptFlag,
                                  kAdaptFlag,
                                  kForceC1Flag,
                                  kAdaptDegreeFlag,
                                  kRaiseDegreeFlag,
                                  kPositionMinEdge,
                                  kPositionMaxEdge,
                                  kPositionMidEdge};

// The largest int an average strip takes as "no speed rule": the kernel's blend kinds are 1 and 2.
constexpr int kAverageWithoutSpeedRule = 2147483646;
// Options of the end matching: keep the knots, a tenth of a span, no kink unitizing.
constexpr double kEndMatchingSpanFraction = 0.1;
// Transfer orders: every order of the target, or none (the edge keeps what it can, "minimize changes").
constexpr int kTransferAll = 4;
constexpr int kTransferNone = 0;

int AlongDirection(int side) { return side % 2 == 0 ? 0 : 1; }

double Mid(const KAM_Interval& d) {
    const double a = std::min(d.Min(), d.Max()), b = std::max(d.Min(), d.Max());
    return KAM_IsSet(a) && KAM_IsSet(b) ? (a + b) / 2 : KAM_UNSET_VALUE;
}

// The point of the surface at the middle (s = 0.5), start (0) or end (1) of a side.
KAM_Point3d PointOnSide(const KAM_Surface& s, int side, int where) {
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    const double u0 = std::min(du.Min(), du.Max()), u1 = std::max(du.Min(), du.Max());
    const double v0 = std::min(dv.Min(), dv.Max()), v1 = std::max(dv.Min(), dv.Max());
    const double alongU = where == 0 ? u0 : where == 1 ? u1 : Mid(du);
    const double alongV = where == 0 ? v0 : where == 1 ? v1 : Mid(dv);
    switch (side) {
        case 0: return s.PointAt(alongU, v0, 0, 0);
        case 1: return s.PointAt(u1, alongV, 0, 0);
        case 2: return s.PointAt(alongU, v1, 0, 0);
        default: return s.PointAt(u0, alongV, 0, 0);
    }
}

KAM_Point3d CurveMidPoint(const KAM_Curve3d& curve) {
    const KAM_Interval d = curve.Domain();
    const double t = KAM_IsSet(d.Min()) && KAM_IsSet(d.Max()) ? (d.Min() + d.Max()) / 2 : KAM_UNSET_VALUE;
    return KAM_IsSet(t) ? curve.PointAt(t, 0) : KAM_UNSET_POINT;
}

double At(const KAM_Interval& d, double f) {
    return KAM_IsSet(d.Min()) && KAM_IsSet(d.Max()) ? (1 - f) * d.Min() + f * d.Max() : KAM_UNSET_VALUE;
}

void SetSideFree(KAM_SurfaceAlignOperator& a, int side) {
    a.Continuity[side] = -1;
    a.EndContinuity[side][0] = a.EndContinuity[side][1] = -1;
    a.TargetStrips[side].Reset();
    delete a.TargetPlanes[side];
    a.TargetPlanes[side] = nullptr;
    a.FlipCrossDirection[side] = false;
    for (auto& order : a.ScaleFactors) order[side][0] = order[side][1] = 0.0;
}

}  // namespace

void KAM_SurfaceMatchingOperator::DefineParameters() {
    static_assert(RowOf(kParameters, kReferenceStepType).IntValue() == kCompareWithInput);
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    const KAM_ParameterList_ptr& l = m_parameterList;
    KAM_ParFactory::CreateParameters(l, kParameters);
    // A later CopyFrom of another list leaves the children in place.
    if (!l->IsLocked()) l->SetLocked(true);
    FetchParameters();
}

void KAM_SurfaceMatchingOperator::FetchParameters() {
    if (!m_parameterList || m_fetched) return;
    m_fetched = true;
    KAM_ParameterBase_ptr found;
    for (int i = 0; i < kListCount; ++i)
        if (m_parameterList->FindParameter(kListKeys[i], found, true)) m_lists[i] = found;
    for (const char* key : kValueKeys) {
        KAM_ValueParameter_ptr p;
        if (m_parameterList->FindParameter(key, found, true)) p = found;
        m_values.Append(p);
        m_valueKeys.Append(key);
    }
    BindComparisonParameters(kReferenceStepType, kReferenceTransactionStep);
    SetInputParameter(kModificationInput);
}

const KAM_ObjListParameter_ptr& KAM_SurfaceMatchingOperator::GetList(const char* key) const {
    static const KAM_ObjListParameter_ptr none;
    for (int i = 0; i < kListCount; ++i)
        if (KAM_String(key) == kListKeys[i]) return m_lists[i];
    return none;
}

KAM_ValueParameter_ptr KAM_SurfaceMatchingOperator::Value(const char* key) const {
    for (int i = 0; i < m_valueKeys.GetCount(); ++i)
        if (KAM_String(key) == m_valueKeys[i]) return m_values[i];
    return {};
}

int KAM_SurfaceMatchingOperator::IntOf(const char* key, int fallback) const { return ::IntOf(Value(key), fallback); }

bool KAM_SurfaceMatchingOperator::IsOn(const char* key) const { return ::IsOn(Value(key)); }

double KAM_SurfaceMatchingOperator::DoubleOf(const char* key, double fallback) const {
    return ::DoubleOf(Value(key), fallback);
}

KAM_Point3d KAM_SurfaceMatchingOperator::PointOf(const char* key) const { return ::PointOf(Value(key)); }

void KAM_SurfaceMatchingOperator::SetPoint(const char* key, const KAM_Point3d& q) const {
    if (const KAM_ValueParameter_ptr p = Value(key)) p->SetPointValue(q, true);
}

bool KAM_SurfaceMatchingOperator::CanExecute(const char*, int) {
    const KAM_ObjListParameter_ptr& edge = GetList(kSelectedMatchingEdge);
    const KAM_ObjListParameter_ptr& reference = GetList(kSelectedReferenceEdge);
    return edge && edge->GetCount() > 0 && reference && reference->GetCount() > 0;
}

void KAM_SurfaceMatchingOperator::CollectInputGeometry() {
    m_inputGeometry.Clear();
    const KAM_ObjListParameter_ptr& edges = GetList(kSelectedMatchingEdge);
    if (!edges) return;
    const KAM_FeatureList features = edges->GetFeatures();
    if (features.GetCount() > 0) {
        if (const KAM_Curve3d_ptr curve = GetFeatureCurve3d(features[0]))
            SetPoint(kPositionMidEdge, CurveMidPoint(*curve));
    }
    KAM_FeatureList owners;
    if (KAM_Abstract_FeatureConverter_ptr converter = GetFeatureConverter())
        converter->GetEdgeOwnerFeatures(features, owners);
    if (owners.GetCount() > 0 && owners.GetCount() == features.GetCount()) {
        CollectFeatureGeometries(owners, m_inputGeometry, false);
        const KAM_ObjListParameter_ptr& surface = GetList(kSelectedMatchingSurface);
        if (surface && !IsEqual(owners, surface->GetFeatures())) {
            KAM_ObjListParameter_ptr target = surface;
            target->Clear(false);
            (void)target->AddObjects(owners);
            target->SetModified(true);
        }
    }
    bool average = false;
    BuildModificationInput(average);
}

void KAM_SurfaceMatchingOperator::BuildModificationInput(bool& average) {
    average = false;
    KAM_ObjListParameter_ptr input = GetList(kModificationInput);
    if (!input) return;
    input->Clear(false);
    const KAM_ObjListParameter_ptr& surface = GetList(kSelectedMatchingSurface);
    if (!CanExecute(nullptr, 0) || !surface || surface->GetCount() == 0) return;
    (void)input->AddObject(surface->GetObject(0), true);
    const KAM_ObjListParameter_ptr& reference = GetList(kSelectedReferenceSurface);
    if (reference && reference->GetCount() == 1) {
        const KAM_FeatureObj_ptr second = reference->GetObject(0);
        average = second && second->GetStoredSerialNumber() == 0 && IsOn(kAverageFlag);
        if (average) (void)input->AddObject(second, true);
    }
}

int KAM_SurfaceMatchingOperator::GetEdgeSide(const KAM_ObjListParameter_ptr& list) {
    if (!list || list->GetCount() == 0) return -1;
    int side = -1;
    bool reversed = false;
    const KAM_Surface_ptr surface = ::GetEdgeSurface(list->GetObject(0), side, reversed);
    return surface && side >= 0 && side <= 3 ? side : -1;
}

KAM_Strip_ptr KAM_SurfaceMatchingOperator::ConnectStrips(const KAM_ObjectArray<KAM_Strip_ptr>& strips) const {
    if (strips.IsEmpty()) return {};
    KAM_CurveConnectOperator connect;
    connect.m_inputStrips = strips;
    connect.m_gapTolerance = DoubleOf(kGapTolerance, kDefaultGapTolerance);
    connect.m_chainAngleTolerance = DoubleOf(kAngleTolerance, RowOf(kParameters, kAngleTolerance).value);
    if (!connect.Connect()) return {};
    KAM_Strip_ptr strip = connect.Strip(0);
    return strip && strip->IsValid() ? strip : KAM_Strip_ptr();
}

KAM_Strip_ptr KAM_SurfaceMatchingOperator::ReferenceStripFromEdges() const {
    const KAM_ObjListParameter_ptr& references = GetList(kSelectedReferenceEdge);
    if (!references || references->GetCount() == 0) return {};
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    CollectFeatureStrips(references->GetFeatures(), strips);
    return ConnectStrips(strips);
}

KAM_Strip_ptr KAM_SurfaceMatchingOperator::ReferenceStripFromSurfaces() const {
    const KAM_ObjListParameter_ptr& references = GetList(kSelectedReferenceSurfaces);
    const KAM_ObjListParameter_ptr& edge = GetList(kSelectedMatchingEdge);
    if (!references || references->GetCount() == 0 || !edge || edge->GetCount() != 1) return {};
    KAM_Geometry3dList geometries;
    CollectFeatureGeometries(references->GetFeatures(), geometries, false);
    KAM_ObjectArray<KAM_Surface_ptr> surfaces;
    for (const KAM_Geometry3d_ptr& g : geometries) {
        if (const KAM_Surface_ptr s = g)
            surfaces.Append(s);
        else if (const KAM_Face_ptr f = g)
            if (f->Surface()) surfaces.Append(f->Surface());
    }
    if (surfaces.IsEmpty()) return {};
    const KAM_Curve3d_ptr curve(GetFeatureNurbsCurve3d(edge->GetObject(0)));
    if (!curve) return {};
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    const char extendBothEnds[2] = {1, 1};
    CreateCurveOverSurfaceStrips(curve, surfaces, strips, extendBothEnds, KAM_UNSET_VALUE, DBL_MAX);
    return ConnectStrips(strips);
}

void KAM_SurfaceMatchingOperator::GetReferenceEndPoints(KAM_Point3d ends[2], KAM_Point3d nearest[2]) const {
    const KAM_ObjListParameter_ptr& surfaces = GetList(kSelectedReferenceSurfaces);
    const KAM_Strip_ptr r =
        surfaces && surfaces->GetCount() > 0 ? ReferenceStripFromSurfaces() : ReferenceStripFromEdges();
    if (!r) return;
    ends[0] = r->PointAtStart();
    ends[1] = r->PointAtEnd();
    nearest[0] = ends[0];
    nearest[1] = ends[1];
    const KAM_ObjListParameter_ptr& edge = GetList(kSelectedMatchingEdge);
    int side = -1;
    bool reversed = false;
    const KAM_Surface_ptr s =
        edge && edge->GetCount() > 0 ? ::GetEdgeSurface(edge->GetObject(0), side, reversed) : KAM_Surface_ptr();
    const KAM_NurbsSurface_ptr nurbs = s;
    if (side < 0 || !nurbs) return;
    const KAM_Strip_ptr m = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(side, s));
    if (!m || !m->IsValid()) return;
    const KAM_Interval dm = m->Domain(), dr = r->Domain();
    const double m20 = At(dm, 0.2), m80 = At(dm, 0.8), r20 = At(dr, 0.2), r80 = At(dr, 0.8);
    if (KAM_IsSet(m20) && KAM_IsSet(m80) && KAM_IsSet(r20) && KAM_IsSet(r80)) {
        const KAM_Point3d M20 = m->PointAt(m20, 0), M80 = m->PointAt(m80, 0);
        const KAM_Point3d R20 = r->PointAt(r20, 0), R80 = r->PointAt(r80, 0);
        if ((M20 - R80).Length() + (M80 - R20).Length() < (M20 - R20).Length() + (M80 - R80).Length())
            std::swap(ends[0], ends[1]);
    }
    ClosestPointOnCurve(m->PointAtStart(), KAM_Curve3d_ptr(r), nearest[0], nullptr, nullptr);
    ClosestPointOnCurve(m->PointAtEnd(), KAM_Curve3d_ptr(r), nearest[1], nullptr, nullptr);
}

int KAM_SurfaceMatchingOperator::Compute(int mode) {
    m_resultCheck.SetCommandName(L"Surface Matching");
    if (m_inputGeometry.IsEmpty()) CollectInputGeometry();
    KAM_Geometry3dList comparison;
    GetComparisonGeometry(comparison);
    const KAM_Surface_ptr surface = comparison.IsEmpty() ? KAM_Surface_ptr() : KAM_Surface_ptr(comparison[0]);
    if (!surface) return kStepNothingDone;
    m_outputGeometry.Clear();
    bool average = false;
    BuildModificationInput(average);

    // The reference.
    KAM_Surface_ptr referenceSurface;
    int j = -1;
    KAM_Strip_ptr r;
    const KAM_ObjListParameter_ptr& referenceSurfaces = GetList(kSelectedReferenceSurfaces);
    if (average) {
        const KAM_ObjListParameter_ptr& second = GetList(kSelectedReferenceSurface);
        referenceSurface = GetFeatureSurface(second->GetObject(0));
        j = GetEdgeSide(GetList(kSelectedReferenceEdge));
        if (referenceSurface && j >= 0) r = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(j, referenceSurface));
    } else if (referenceSurfaces && referenceSurfaces->GetCount() > 0) {
        r = ReferenceStripFromSurfaces();
    } else {
        r = ReferenceStripFromEdges();
    }
    if (!r || !r->IsValid()) return kStepNothingDone;

    // The matching side.
    const int i = GetEdgeSide(GetList(kSelectedMatchingEdge));
    if (i < 0) return kStepNothingDone;
    KAM_Strip_ptr m = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(i, surface));
    if (!m || !m->IsValid()) return kStepNothingDone;
    const int o = (i + 2) % 4;

    // First pass. A negative continuity would leave the side free and "match" nothing.
    const int c = std::clamp(IntOf(kContinuity, RowOf(kParameters, kContinuity).IntValue()), 0, kMaxContinuity);
    const int cMin = std::min(IntOf(kContinuityMin, RowOf(kParameters, kContinuityMin).IntValue()), kMaxContinuity);
    const int cMax = std::min(IntOf(kContinuityMax, RowOf(kParameters, kContinuityMax).IntValue()), kMaxContinuity);
    const bool derivatives = r->Order() >= 1 && !average && c >= 1;
    const bool partial = !average && (IsOn(kPartialMinFlag) || IsOn(kPartialMaxFlag));
    const double smoothing = IsOn(kSmoothFlag) ? DoubleOf(kSmoothFactor) : 0.0;
    const int keep = IsOn(kKeepOppositeEdgeFlag) ? std::min(IntOf(kContinuityFix), kMaxContinuity) : -1;

    KAM_SurfaceAlignOperator align;
    align.Surface = surface;
    align.Tolerance = GetActiveDocumentChordTolerance();
    align.BlendFactor = IsOn(kBlendFlag) ? DoubleOf(kBlendFactor) : 0.0;
    align.Continuity[i] = c;
    align.SmoothingWeights[i] = smoothing;
    align.EndContinuity[i][0] = cMin;
    align.EndContinuity[i][1] = cMax;
    align.FlipCrossDirection[i] = derivatives && IsOn(kInvertFlag);
    align.UseEndPositions[i] = partial;
    align.Adopt[i] = IsOn(kAdoptFlag);
    align.Adapt[i] = IsOn(kAdaptFlag);
    align.RaiseDegree[i] = IsOn(kRaiseDegreeFlag);
    align.AlignPosition = !(derivatives && IsOn(kKeepMatchingEdgeFlag));
    align.Continuity[o] = keep;
    align.EndContinuity[o][0] = align.EndContinuity[o][1] = keep;
    align.Adopt[o] = true;
    align.Adapt[o] = false;
    align.SmoothKnots[AlongDirection(i)] = IsOn(kForceC1Flag);
    align.AdaptDegree[1 - AlongDirection(i)] = IsOn(kAdaptDegreeFlag);

    // The partial range.
    KAM_Point3d pMin(0, 0, 0), pMax(0, 0, 0);
    if (partial) {
        pMin = PointOf(kPositionMinEdge);
        pMax = PointOf(kPositionMaxEdge);
        KAM_Point3d q;
        double tMin = KAM_UNSET_VALUE, tMax = KAM_UNSET_VALUE;
        ClosestPointOnCurve(pMin, KAM_Curve3d_ptr(m), q, &tMin, nullptr);
        ClosestPointOnCurve(pMax, KAM_Curve3d_ptr(m), q, &tMax, nullptr);
        bool reverse = false;
        if (KAM_IsSet(tMin) && KAM_IsSet(tMax) && tMin > tMax) {
            std::swap(tMin, tMax);
            reverse = true;
        }
        if (KAM_IsSet(tMin) && KAM_IsSet(tMax)) (void)m->Trim(KAM_Interval(tMin, tMax), KAM_PARAMETER_TOLERANCE);
        if (reverse) (void)m->Reverse();
    }

    // The reference runs like the matching side.
    KAM_ObjectArray<KAM_Curve3d_ptr> pair;
    pair.Append(KAM_Curve3d_ptr(m));
    pair.Append(KAM_Curve3d_ptr(r));
    KAM_Array<char> reversed, seamMoved;
    MatchCurveEnds(pair, reversed, seamMoved, true, kEndMatchingSpanFraction, false, KAM_UNSET_VALUE, KAM_UNSET_POINT);
    const bool referenceReversed = reversed.GetCount() > 1 && reversed[1];

    if (mode == kExternalUpdate) {
        if (partial) {
            KAM_Point3d q;
            ClosestPointOnCurve(pMin, KAM_Curve3d_ptr(r), q, nullptr, nullptr);
            pMin = q;
            ClosestPointOnCurve(pMax, KAM_Curve3d_ptr(r), q, nullptr, nullptr);
            pMax = q;
        } else {
            pMin = r->PointAtStart();
            pMax = r->PointAtEnd();
        }
        // Written before the alignment, and kept when it then fails.
        SetPoint(kPositionMinEdge, pMin);
        SetPoint(kPositionMaxEdge, pMax);
    }
    align.EndPositions[i][0] = pMin;
    align.EndPositions[i][1] = pMax;
    const double fixMin = IsOn(kFixLengthMinFlag) ? 1.0 : 0.0, fixMax = IsOn(kFixLengthMaxFlag) ? 1.0 : 0.0;
    align.ScaleFactors[0][i][0] = fixMin;
    align.ScaleFactors[0][i][1] = fixMax;
    const int p = IsOn(kProjectionFlag) ? kTransferNone : kTransferAll;
    align.TransferOrder[i] = p;
    align.TransferOrder[o] = kTransferAll;

    KAM_Strip_ptr averageStrip;
    delete align.TargetPlanes[i];
    align.TargetPlanes[i] = nullptr;
    if (average) {
        averageStrip = KAM_Strip_ptr::Adopt(new KAM_AverageStrip(m, r, p > 0 ? 1 : kAverageWithoutSpeedRule, true));
        if (!averageStrip || !averageStrip->IsValid()) return kStepNothingDone;
        align.TargetStrips[i] = KAM_Strip_ptr::Adopt(averageStrip->Duplicate().Detach());
    } else {
        align.TargetStrips[i] = r;
    }
    if (!align.Align()) {
        const double gap = LargestGap(KAM_Curve3d_ptr(m), KAM_Curve3d_ptr(r));
        wchar_t cause[96];
        if (!align.AlignPosition && gap > align.Tolerance)
            (void)std::swprintf(cause, 96, L"Keep Position leaves the edge %.3g from the reference", gap);
        else
            (void)std::swprintf(cause, 96, L"the edge cannot be aligned to the reference with G%d", c);
        m_resultCheck.Fail(cause);
        return kStepNothingDone;
    }

    const KAM_Surface_ptr first = align.ResultSurface();
    if (!first) return kStepNothingDone;
    // An edge pulled onto one point (a reference of zero length) is no matching.
    if (KAM_DegeneracyTest::Find(*surface, align.Tolerance, KAM_DegeneracyTest::kCollapsedEdge) ==
            KAM_DegeneracyTest::kNone &&
        KAM_DegeneracyTest::Refuse(*first, align.Tolerance, m_resultCheck, KAM_DegeneracyTest::kCollapsedEdge))
        return kStepNothingDone;
    const KAM_ObjListParameter_ptr& edge = GetList(kSelectedMatchingEdge);
    if (edge && edge->GetCount() > 0) {
        if (KAM_FeatureObj_ptr made =
                CreateFeatureFromGeometryLike(edge->GetObject(0), KAM_Geometry_ptr(first), false)) {
            KAM_ObjListParameter_ptr modified = GetList(kModifiedMatchingEdge);
            if (modified) {
                modified->Clear(true);
                (void)modified->AddObject(made, true);
            }
        }
    }
    m_outputGeometry.Append(KAM_Geometry3d_ptr(first));
    SetPoint(kPositionMidEdge, PointOnSide(*first, i, 2));

    if (average) {
        const bool second = AlignSecondSurface(align, referenceSurface, j, averageStrip, referenceReversed, c);
        SetPoint(kPositionMinEdge, PointOnSide(*first, i, 0));
        SetPoint(kPositionMaxEdge, PointOnSide(*first, i, 1));
        // Only the matching surface at the mean would leave the pair apart: the step fails.
        if (!second) {
            m_outputGeometry.Clear();
            return kStepNothingDone;
        }
    }
    if (!average && (!referenceSurfaces || referenceSurfaces->GetCount() == 0)) {
        const KAM_ObjListParameter_ptr& references = GetList(kSelectedReferenceEdge);
        KAM_ObjListParameter_ptr shown = GetList(kMatchingReference);
        if (references && shown && !IsEqual(references->GetFeatures(), shown->GetFeatures())) {
            shown->Clear(false);
            (void)shown->AddObjects(references->GetFeatures());
            shown->SetModified(true);
        }
    }
    return m_outputGeometry.IsEmpty() ? kStepNothingDone : kStepDone;
}

bool KAM_SurfaceMatchingOperator::AlignSecondSurface(KAM_SurfaceAlignOperator& align, const KAM_Surface_ptr& reference,
                                                     int j, const KAM_Strip_ptr& average, bool referenceReversed,
                                                     int c) {
    if (!reference || j < 0 || !average) return false;
    const int q = (j + 2) % 4;
    int ends[2] = {std::min(IntOf(kContinuityMin, RowOf(kParameters, kContinuityMin).IntValue()), kMaxContinuity),
                   std::min(IntOf(kContinuityMax, RowOf(kParameters, kContinuityMax).IntValue()), kMaxContinuity)};
    double fix[2] = {IsOn(kFixLengthMinFlag) ? 1.0 : 0.0, IsOn(kFixLengthMaxFlag) ? 1.0 : 0.0};
    if (referenceReversed) {
        std::swap(ends[0], ends[1]);
        std::swap(fix[0], fix[1]);
    }
    const int keep = IsOn(kKeepOppositeEdgeFlag) ? std::min(IntOf(kContinuityFix), kMaxContinuity) : -1;
    align.Result.Reset();
    align.Surface = reference;
    align.SmoothKnots[AlongDirection(j)] = IsOn(kForceC1Flag);
    align.AdaptDegree[0] = align.AdaptDegree[1] = false;
    align.AdaptDegree[1 - AlongDirection(j)] = IsOn(kAdaptDegreeFlag);
    for (int side = 0; side < 4; ++side) {
        SetSideFree(align, side);
        align.UseEndPositions[side] = false;
        align.EndPositions[side][0] = align.EndPositions[side][1] = KAM_UNSET_POINT;
    }
    const int p = IsOn(kProjectionFlag) ? kTransferNone : kTransferAll;
    align.Continuity[j] = c;
    align.EndContinuity[j][0] = ends[0];
    align.EndContinuity[j][1] = ends[1];
    align.SmoothingWeights[j] = IsOn(kSmoothFlag) ? DoubleOf(kSmoothFactor) : 0.0;
    align.Adopt[j] = IsOn(kAdoptFlag);
    align.Adapt[j] = IsOn(kAdaptFlag);
    align.RaiseDegree[j] = IsOn(kRaiseDegreeFlag);
    align.ScaleFactors[0][j][0] = fix[0];
    align.ScaleFactors[0][j][1] = fix[1];
    align.TransferOrder[j] = p;
    align.TargetStrips[j] = average;
    align.Continuity[q] = keep;
    align.EndContinuity[q][0] = ends[0];
    align.EndContinuity[q][1] = ends[1];
    align.SmoothingWeights[q] = 0.0;
    align.Adopt[q] = true;
    align.Adapt[q] = false;
    align.RaiseDegree[q] = false;
    align.TransferOrder[q] = kTransferAll;
    if (!align.Align()) return false;
    const KAM_Surface_ptr second = align.ResultSurface();
    if (!second) return false;
    const KAM_ObjListParameter_ptr& references = GetList(kSelectedReferenceEdge);
    if (references && references->GetCount() > 0) {
        if (KAM_FeatureObj_ptr made =
                CreateFeatureFromGeometryLike(references->GetObject(0), KAM_Geometry_ptr(second), false)) {
            KAM_ObjListParameter_ptr shown = GetList(kMatchingReference);
            if (shown) {
                shown->Clear(true);
                (void)shown->AddObject(made, true);
            }
        }
    }
    m_outputGeometry.Append(KAM_Geometry3d_ptr(second));
    return true;
}

void KAM_SurfaceMatchingOperator::Close() {
    for (KAM_ObjListParameter_ptr& l : m_lists) l.Reset();
    m_values.Empty();
    m_valueKeys.SetCount(0);
    m_fetched = false;
    KAM_ModelingCmdOperatorBase::Close();
}
