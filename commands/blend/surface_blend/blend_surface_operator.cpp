// The Surface Blend operator: its list from the table, the side chains, one creator run per step, the
// write-back of the tool frames and deviations, and the seams' result check.
#include "commands/blend/surface_blend/blend_surface_operator.h"
#include "commands/blend/surface_blend/blend_surface_side_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>

#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "framework/commands/degeneracy_test.h"
#include "commands/blend/surface_blend/blend_surface_keys.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/tool_parameter_access.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/creators/blend_surface_creator.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/strip.h"

namespace {

// A blend side shorter than this is a point: the side's boundary had no length.
constexpr double kCollapsedSide = 1e-6;

}  // namespace

using namespace surface_blend;

bool EndRotationPlane(KAM_SurfaceDerivatives& record, int end, bool inverted, KAM_Plane& plane) {
    // The strip record's second parameter runs along the side.
    record.ComputeNormal();
    KAM_Point3d t = end == 0 ? record.sv : -record.sv;
    KAM_Point3d b = CrossProduct3d(t, record.normal);
    if (end == 1) b = -b;
    if (t.Length() > 0.0) t.Normalize();
    if (b.Length() > 0.0) b.Normalize();
    if (inverted) b = -b;
    return plane.CreateFromFrame(record.point, t, b);
}

KAM_BlendSurfaceOperator::KAM_BlendSurfaceOperator() = default;

void KAM_BlendSurfaceOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    m_parameterList->SetLocked(true);
    FetchParameters();
}

void KAM_BlendSurfaceOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    m_fetched = true;
    const KAM_ParameterList_ptr& l = m_parameterList;
    for (int i = 0; i < 2; ++i) {
        Side& s = m_side[i];
        auto value = [&](KAM_ValueParameter_ptr& target, const char* stem) {
            target = ModelValue(l, SideKey(stem, i));
        };
        auto objects = [&](KAM_ObjListParameter_ptr& target, const char* stem) {
            target = FindBelow<KAM_ObjListParameter_ptr>(l, SideKey(stem, i));
        };
        objects(s.selectedCurves, kSelectedCurvesEdge);
        objects(s.selectedSurface, kSelectedSurface);
        value(s.surfaceEdgeSide, kSurfaceEdgeSide);
        value(s.surfaceEdgeReverse, kSurfaceEdgeReverse);
        objects(s.blendEdgeCurve, kBlendEdgeCurve);
        objects(s.crossIsoCurve, kCrossIsoCurve);
        value(s.initialInvert, kInitialInvertFlag);
        objects(s.blendSurfaceEdge, kBlendSurfaceEdge);
        value(s.continuity, kContinuityEdge);
        value(s.continuityEnd[0], kContinuityMinEdge);
        value(s.continuityEnd[1], kContinuityMaxEdge);
        value(s.scaleFactor[0], kScaleFactorMinEdge);
        value(s.scaleFactor[1], kScaleFactorMaxEdge);
        value(s.lengthRatio, kLengthRatioEdge);
        value(s.partial[0], kPartialMinFlag);
        value(s.partial[1], kPartialMaxFlag);
        value(s.limit[0], kLimitMinFlag);
        value(s.limit[1], kLimitMaxFlag);
        value(s.invert, kInvertFlag);
        value(s.angleFlag[0], kAngleMinFlag);
        value(s.angleFlag[1], kAngleMaxFlag);
        value(s.angle[0], kAngleMinEdge);
        value(s.angle[1], kAngleMaxEdge);
        value(s.smoothFlag, kSmoothFlag);
        value(s.smoothFactor, kSmoothFactor);
        value(s.raiseDegree, kRaiseDegreeFlag);
        value(s.deviationValue, kDeviationValueEdge);
        value(s.deviationExact, kDeviationExactPositionEdge);
        value(s.deviationResult, kDeviationResultPositionEdge);
        value(s.position[0], kPositionMinEdge);
        value(s.position[1], kPositionMaxEdge);
        value(s.position[2], kPositionMidEdge);
        value(s.tangent[0], kTangentMinEdge);
        value(s.tangent[1], kTangentMaxEdge);
        value(s.tangent[2], kTangentMidEdge);
        value(s.rotPlane[0], kRotPlaneMinEdge);
        value(s.rotPlane[1], kRotPlaneMaxEdge);
        value(s.scaleFactors, kScaleFactorsEdge);
        value(s.scaleLimits, kScaleLimitsEdge);
        value(s.scaleTangents, kScaleTangentsEdge);
        s.couplingArray = FindBelow<KAM_ParameterArray_ptr>(l, SideKey(kToolArrayCouplingEdge, i));
        s.scalingArray = FindBelow<KAM_ParameterArray_ptr>(l, SideKey(kToolArrayScalingEdge, i));
    }
    auto value = [&](KAM_ValueParameter_ptr& target, const char* key) { target = ModelValue(l, key); };
    value(m_matching, kMatchingFlag);
    value(m_shaping, kShapingFlag);
    value(m_crossDirection, kCrossDirectionFlag);
    value(m_orthogonal, kOrthogonalFlag);
    value(m_join, kJoinFlag);
    value(m_deviationFlag, kDeviationFlag);
    value(m_deviationTolerance, kDeviationTolerance);
    value(m_fixParameterization, kFixParameterizationFlag);
    value(m_maxSegmentsFlag, kMaxNbSegmentsFlag);
    value(m_degree, kDegree);
    value(m_segments, kSegments);
    value(m_avoidMultipleKnots, kAvoidMultipleKnotsFlag);
    value(m_arcLengthCorrelation, kArcLengthCorrelationFlag);
    value(m_seamShift, kDiscreteSeamShiftFlag);
    value(m_forceC1, kForceC1ApproximationFlag);
    value(m_mergeKnots, kMergeKnotsFlag);
    value(m_mergeKnotsTolerance, kMergeKnotsTolerance);
    value(m_shortEdgeFlag, kShortEdgeFlag);
    value(m_shortEdgeTolerance, kShortEdgeTolerance);
    value(m_skipPettySegments, kSkipPettySegmentsFlag);
    value(m_keepLinkKnots, kKeepLinkKnotsFlag);
    value(m_forceLinkCoupling, kForceLinkCouplingFlag);
    value(m_forceCubicCouplingMapping, kForceCubicCouplingMappingFlag);
    value(m_forceKnotAtCoupling, kForceKnotAtCouplingFlag);
    value(m_resultDegree, kResultDegree);
    value(m_resultSegments, kResultSegments);
    value(m_gapTolerance, kGapTolerance);
    value(m_angleTolerance, kAngleTolerance);
}

bool KAM_BlendSurfaceOperator::CanExecute(const char*, int) {
    return m_side[0].selectedCurves && m_side[0].selectedCurves->GetCount() > 0 && m_side[1].selectedCurves &&
           m_side[1].selectedCurves->GetCount() > 0;
}

bool KAM_BlendSurfaceOperator::SetUpSides(KAM_BlendSurfaceCreator& creator, int mode) {
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Strip_ptr>> chains;
    for (int i = 0; i < 2; ++i) {
        Side& s = m_side[i];
        KAM_FeatureList features;
        if (mode == 5 && s.selectedCurves && s.selectedCurves->IsModified()) {
            features = s.selectedCurves->GetFeatures();
            if (s.blendEdgeCurve && !IsEqual(features, s.blendEdgeCurve->GetFeatures())) {
                s.blendEdgeCurve->Clear(false);
                (void)s.blendEdgeCurve->AddObjects(features);
                s.blendEdgeCurve->SetModified(true);
            }
        } else if (s.blendEdgeCurve) {
            features = s.blendEdgeCurve->GetFeatures();
        }
        KAM_ObjectArray<KAM_Strip_ptr> strips;
        CollectFeatureStrips(features, strips);
        KAM_ArrayHolder<KAM_Strip_ptr> chain;
        for (const KAM_Strip_ptr& strip : strips) {
            strip->ConvertCurveToNurbs();
            chain.Append(strip);
        }
        chains.Append(chain);
    }
    creator.m_gapTolerance = DoubleOf(m_gapTolerance, kDefaultGapTolerance);
    creator.m_angleTolerance = DoubleOf(m_angleTolerance, RowOf(kParameters, kAngleTolerance).value);
    creator.m_discreteSeamShift = IsOn(m_seamShift);
    creator.m_mergeKnots = IsOn(m_mergeKnots);
    if (m_mergeKnotsTolerance && m_mergeKnotsTolerance->GetDoubleValue() >= 0.0)
        creator.m_mergeKnotsTolerance = m_mergeKnotsTolerance->GetDoubleValue();
    creator.SetBoundaries(chains);
    return creator.m_strips.GetCount() == 2;
}

void KAM_BlendSurfaceOperator::SetUpCreator(KAM_BlendSurfaceCreator& creator, int mode) {
    if (IsOn(m_join))
        creator.m_deviationTolerance = GetActiveDocumentChordTolerance();
    else if (IsOn(m_deviationFlag))
        creator.m_deviationTolerance = DoubleOf(m_deviationTolerance, 0.001);
    else
        creator.m_deviationTolerance = 0.0;
    const bool fix = IsOn(m_fixParameterization);
    const int segments = fix ? IntOf(m_segments, 0) : 0;
    creator.m_degree = fix ? IntOf(m_degree, 0) : 0;
    if (IsOn(m_maxSegmentsFlag)) {
        creator.m_segments = 0;
        creator.m_maxSegments = segments;
    } else {
        creator.m_segments = segments;
        creator.m_maxSegments = 0;
    }
    creator.m_fairingWeight = 0.02;
    creator.m_fairingWeight2 = 0.0;
    creator.m_avoidMultipleKnots = IsOn(m_avoidMultipleKnots);
    creator.m_arcLengthCorrelation = IsOn(m_arcLengthCorrelation);
    creator.m_forceC1Approximation = IsOn(m_forceC1);
    for (int i = 0; i < 2; ++i) {
        Side& s = m_side[i];
        const KAM_Strip_ptr& strip = creator.m_strips[i];
        creator.m_continuity[i] = std::clamp(IntOf(s.continuity, 1), 0, 4);
        for (int e = 0; e < 2; ++e) {
            creator.m_endContinuity[i][e] = std::clamp(IntOf(s.continuityEnd[e], 3), 0, 4);
            creator.m_endAngle[i][e] = IsOn(s.angleFlag[e]) ? DoubleOf(s.angle[e], kPiHalf) : KAM_UNSET_VALUE;
            creator.m_endScale[i][e] = DoubleOf(s.scaleFactor[e], 1.0);
            creator.m_limit[i][e] = IsOn(s.limit[e]);
        }
        // Scaling tools onto the side.
        m_scalingPositions[i] = KAM_ArrayHolder<KAM_Point3d>();
        m_scaleFactorCopy[i].SetCount(0);
        creator.m_scaleValues[i].SetCount(0);
        creator.m_scaleLimits[i].SetCount(0);
        const int scalingCount = s.scalingArray ? s.scalingArray->GetElementCount() : 0;
        if (scalingCount > 0) {
            if (s.scaleFactors) m_scaleFactorCopy[i] = s.scaleFactors->GetDoubleListValue();
            creator.m_scaleValues[i] = m_scaleFactorCopy[i];
            if (s.scaleLimits)
                for (bool b : s.scaleLimits->GetBoolListValue()) creator.m_scaleLimits[i].Append(b ? 1 : 0);
            for (int j = 0; j < scalingCount; ++j) {
                const KAM_VectorToolParameterAccess_ptr tool = MakeVectorToolParameterAccess(s.scalingArray, j);
                KAM_Point3d origin(0, 0, 0);
                if (tool && tool->GetOrigin()) tool->GetOrigin()->GetPointValue(origin);
                KAM_Point3d q = origin;
                ClosestPointOnCurve(origin, KAM_Curve3d_ptr(strip), q, nullptr, nullptr, nullptr);
                if (!q.IsSet()) q = origin;
                m_scalingPositions[i].Append(q);
                if (tool && tool->GetOrigin()) tool->GetOrigin()->SetPointValue(q, false);
            }
        }
        creator.m_scalePoints[i] = m_scalingPositions[i];
        creator.m_invert[i] = IsOn(s.invert) != IsOn(s.initialInvert);
        // Range ends.
        KAM_Point3d pMin = PointOf(s.position[0]), pMax = PointOf(s.position[1]);
        const bool partial =
            (IsOn(s.partial[0]) || IsOn(s.partial[1])) && s.blendEdgeCurve && s.blendEdgeCurve->GetCount() > 0;
        if (mode == 5) {
            if (partial) {
                ClosestPointOnCurve(KAM_Point3d(pMin), KAM_Curve3d_ptr(strip), pMin, nullptr, nullptr, nullptr);
                ClosestPointOnCurve(KAM_Point3d(pMax), KAM_Curve3d_ptr(strip), pMax, nullptr, nullptr, nullptr);
            } else {
                pMin = strip->PointAtStart();
                pMax = strip->PointAtEnd();
            }
            if (s.position[0]) s.position[0]->SetPointValue(pMin, true);
            if (s.position[1]) s.position[1]->SetPointValue(pMax, true);
        }
        creator.m_partial[i] = partial;
        creator.m_limitPoints[i][0] = pMin;
        creator.m_limitPoints[i][1] = pMax;
        creator.m_lengthRatio[i] = DoubleOf(s.lengthRatio, 1.0);
        creator.m_smoothFactor[i] = IsOn(s.smoothFlag) ? DoubleOf(s.smoothFactor, 0.0) : 0.0;
        creator.m_raiseDegree[i] = IsOn(s.raiseDegree) && !fix && IntOf(s.continuity, 1) > 0;
        // Coupling tools onto the side.
        creator.m_couplingPoints[i] = KAM_ArrayHolder<KAM_Point3d>();
        const int couplingCount = s.couplingArray ? s.couplingArray->GetElementCount() : 0;
        for (int j = 0; j < couplingCount; ++j) {
            const KAM_PointToolParameterAccess_ptr tool = MakePointToolParameterAccess(s.couplingArray, j);
            if (!tool || !tool->GetToolPosition()) continue;
            KAM_Point3d p(0, 0, 0);
            tool->GetToolPosition()->GetPointValue(p);
            KAM_Point3d q = p;
            ClosestPointOnCurve(p, KAM_Curve3d_ptr(strip), q, nullptr, nullptr, nullptr);
            if (!q.IsSet()) q = p;
            creator.m_couplingPoints[i].Append(q);
            tool->GetToolPosition()->SetPointValue(q, false);
        }
    }
    if (IsOn(m_shortEdgeFlag)) creator.m_shortEdgeTolerance = DoubleOf(m_shortEdgeTolerance, 1.0);
    creator.m_skipPettySegments = IsOn(m_skipPettySegments);
    creator.m_keepLinkKnots = IsOn(m_keepLinkKnots);
    creator.m_forceCubicCouplingMapping = IsOn(m_forceCubicCouplingMapping);
    creator.m_forceKnotAtCoupling = IsOn(m_forceKnotAtCoupling);
    creator.m_forceLinkCoupling = IsOn(m_forceLinkCoupling);
    creator.m_matching = IsOn(m_matching);
    creator.m_shaping = IsOn(m_shaping);
    creator.m_crossDirection = IsOn(m_crossDirection);
    creator.m_orthogonal = IsOn(m_orthogonal);
    m_lastInputs.approximationTolerance = creator.m_deviationTolerance;
    m_lastInputs.mergeKnotsTolerance = creator.m_mergeKnotsTolerance;
    m_lastInputs.continuity[0] = creator.m_continuity[0];
    m_lastInputs.continuity[1] = creator.m_continuity[1];
}

void KAM_BlendSurfaceOperator::WriteBack(const KAM_Surface_ptr& surface, KAM_BlendSurfaceCreator& creator) {
    const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(surface);
    if (!s) return;
    if (m_resultDegree) m_resultDegree->SetIntValue(s->Degree(0), true);
    if (m_resultSegments) m_resultSegments->SetIntValue(s->Knots(0).SpanCount(), true);
    const KAM_Interval u = s->Domain(0), v = s->Domain(1);
    const int q = s->Degree(1);
    const double g = kGoldenSection;
    const double um = u.IsSet() ? (1 - g) * u.t0 + g * u.t1 : KAM_UNSET_VALUE;
    auto sv = [&](double uu, double vv, KAM_Point3d& point) {
        const KAM_SurfaceDerivatives d = s->DerivativesAt(uu, vv, 1, 0, 0);
        if (d.order < 1) return KAM_Point3d(KAM_UNSET_POINT);
        point = d.point;
        return d.sv;
    };
    for (int i = 0; i < 2; ++i) {
        Side& side = m_side[i];
        const KAM_Strip_ptr& strip = creator.m_strips[i];
        const int c = std::min(IntOf(side.continuity, 1), strip ? strip->Order() : 0);
        const double vs = i == 0 ? v.Min() : v.Max();
        const double sign = i == 0 ? 1.0 : -1.0;
        const double w = BlendToolTangentFactor(std::max(c, 0), q);
        const bool inverted = IsOn(side.invert) != IsOn(side.initialInvert);
        for (int e = 0; e < 2; ++e) {
            const double scale = DoubleOf(side.scaleFactor[e], 1.0);
            KAM_Point3d point;
            const KAM_Point3d d = sv(e == 0 ? u.Min() : u.Max(), vs, point);
            if (!d.IsSet()) continue;
            if (side.position[e]) side.position[e]->SetPointValue(point, true);
            if (side.tangent[e]) side.tangent[e]->SetVectorValue(d * (sign / (q * scale) * w), true);
            if (strip && strip->Order() > 0) {
                const KAM_Interval domain = strip->Domain();
                const double t = e == 0 ? domain.Min() : domain.Max();
                KAM_SurfaceDerivatives r = strip->SurfaceDerivatives(t, 1, 0);
                KAM_Plane plane;
                if (EndRotationPlane(r, e, inverted, plane) && side.rotPlane[e])
                    side.rotPlane[e]->SetPlaneValue(plane, true);
            }
        }
        KAM_Array<KAM_Point3d> tangents;
        for (int k = 0; k < m_scalingPositions[i].GetCount(); ++k) {
            KAM_Point3d foot;
            KAM_Point2d uv(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
            int flags[2] = {0, 0};
            ClosestPointOnSurface(m_scalingPositions[i][k], surface, foot, &uv, nullptr, flags);
            const double factor = k < m_scaleFactorCopy[i].GetCount() ? m_scaleFactorCopy[i][k] : 1.0;
            KAM_Point3d point;
            const KAM_Point3d d = KAM_IsSet(uv.x) ? sv(uv.x, vs, point) : KAM_Point3d(KAM_UNSET_POINT);
            tangents.Append(d.IsSet() ? d * (sign / (q * factor) * w) : KAM_Point3d(0, 0, 0));
        }
        if (side.scaleTangents) side.scaleTangents->SetVectorListValue(tangents, true);
        if (KAM_IsSet(um)) {
            const double scaleMid =
                (1 - g) * DoubleOf(side.scaleFactor[0], 1.0) + g * DoubleOf(side.scaleFactor[1], 1.0);
            KAM_Point3d point;
            const KAM_Point3d d = sv(um, vs, point);
            if (d.IsSet()) {
                if (side.position[2]) side.position[2]->SetPointValue(point, true);
                if (side.tangent[2]) side.tangent[2]->SetVectorValue(d * (sign / (q * scaleMid) * w), true);
            }
        }
    }
}

void KAM_BlendSurfaceOperator::CheckResult(const KAM_BlendSurfaceCreator& creator,
                                           const KAM_ArrayHolder<KAM_Surface_ptr>& surfaces) {
    m_resultCheck.SetCommandName(L"Surface Blend");
    const wchar_t* const where[2] = {L"side 1", L"side 2"};
    if (creator.m_continuityMissed) {
        // The creator refuses such a blend; its line says which side missed.
        for (int i = 0; i < 2; ++i) {
            const int asked = std::max(
                0, std::min({creator.m_continuity[i],
                             creator.m_strips.GetCount() > i && creator.m_strips[i] ? creator.m_strips[i]->Order() : 4,
                             4}));
            if (creator.m_reachedContinuity[i] >= asked) continue;
            wchar_t cause[96];
            (void)std::swprintf(cause, 96, L"%ls meets G%d, G%d was asked", where[i], creator.m_reachedContinuity[i],
                                asked);
            m_resultCheck.Fail(cause);
        }
        return;
    }
    const KAM_NurbsSurface* result = surfaces.GetCount() == 1 ? KAM_KindCast<KAM_NurbsSurface>(surfaces[0]) : nullptr;
    if (!result) return;
    // A side collapsed to a point (a boundary curve of zero length) leaves no blend.
    if (KAM_DegeneracyTest::Refuse(*result, kCollapsedSide, m_resultCheck,
                                   KAM_DegeneracyTest::kCollapsedEdge | KAM_DegeneracyTest::kZeroArea))
        return;
    // Each side measured again on the result against its strip, as the creator's alignment measures,
    // at the order asked of it.
    const double tolerance =
        creator.m_deviationTolerance > 0.0 ? creator.m_deviationTolerance : creator.m_angleTolerance;
    for (int i = 0; i < 2 && i < creator.m_strips.GetCount(); ++i) {
        const KAM_Strip_ptr& strip = creator.m_strips[i];
        if (!strip) continue;
        const int asked = std::max(0, std::min({creator.m_continuity[i], strip->Order(), 4}));
        const int met = SurfaceEdgeContinuity(*result, i == 0 ? 0 : 2, asked, *strip, tolerance);
        m_resultCheck.AddContinuity(where[i], met, asked);
    }
}

int KAM_BlendSurfaceOperator::Execute(int mode) {
    int result = kStepNothingDone;
    m_outputFeatures.Clear();
    RemoveMaxDeviationLabel(0);
    RemoveMaxDeviationLabel(1);
    if (!CanExecute(nullptr, mode)) return result;
    int edgeSides[2] = {0, 2};
    KAM_BlendSurfaceCreator creator;
    m_lastInputs = CreatorInputs();
    KAM_ArrayHolder<KAM_Surface_ptr> surfaces(1);
    if (SetUpSides(creator, mode)) {
        SetUpCreator(creator, mode);
        if (creator.Create()) surfaces = creator.ResultSurfaces();
        m_lastInputs.continuityMissed = creator.m_continuityMissed;
        CheckResult(creator, surfaces);
        // A blend whose seams miss the asked continuity is no answer: nothing is shown.
        if (creator.m_continuityMissed) surfaces = KAM_ArrayHolder<KAM_Surface_ptr>(1);
        if (surfaces.GetCount() == 1) {
            if (KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(surfaces[0])) {
                WriteBack(surfaces[0], creator);
                const Side& s0 = m_side[0];
                if (s0.selectedSurface && s0.selectedSurface->GetCount() == 1 && IntOf(s0.surfaceEdgeSide, -1) != -1) {
                    const bool r = IsOn(s0.surfaceEdgeReverse);
                    switch (IntOf(s0.surfaceEdgeSide, -1)) {
                        case 0:
                            (void)s->Reverse(1);
                            edgeSides[0] = 2, edgeSides[1] = 0;
                            if (r) (void)s->Reverse(0);
                            break;
                        case 1:
                            (void)s->Transpose();
                            edgeSides[0] = 3, edgeSides[1] = 1;
                            if (r) (void)s->Reverse(1);
                            break;
                        case 2:
                            if (r) (void)s->Reverse(0);
                            break;
                        case 3:
                            (void)s->Reverse(1);
                            (void)s->Transpose();
                            edgeSides[0] = 1, edgeSides[1] = 3;
                            if (r) (void)s->Reverse(1);
                            break;
                        default: break;
                    }
                }
            }
        }
        for (const KAM_Surface_ptr& s : *surfaces) {
            if (!KAM_KindCast<KAM_NurbsSurface>(s)) continue;
            if (KAM_FeatureObj_ptr f = CreateFeatureFromGeometry(KAM_Geometry_ptr(s))) m_outputFeatures.Append(f);
        }
        if (!m_outputFeatures.IsEmpty()) {
            for (int i = 0; i < 2; ++i) {
                Side& side = m_side[i];
                if (side.deviationValue) side.deviationValue->SetDoubleValue(creator.m_maxDeviation[i], false);
                if (side.deviationExact) side.deviationExact->SetPointValue(creator.m_deviationPointOnSide[i], true);
                if (side.deviationResult)
                    side.deviationResult->SetPointValue(creator.m_deviationPointOnResult[i], true);
            }
            SetBlendSurfaceEdges(edgeSides);
            result = kStepDone;
        }
    }
    if (m_outputFeatures.IsEmpty())
        for (Side& side : m_side)
            if (side.blendSurfaceEdge) side.blendSurfaceEdge->Clear(true);
    return result;
}

void KAM_BlendSurfaceOperator::SetBlendSurfaceEdges(const int edgeSides[2]) {
    if (m_outputFeatures.GetCount() != 1) return;
    KAM_Rhino_Surface_Object* surface = KAM_KindCast<KAM_Rhino_Surface_Object>(m_outputFeatures[0]);
    if (!surface) return;
    KAM_Rhino_Curve_ObjectList edges;
    surface->GetCurveObjects(edges);
    for (const KAM_Rhino_Curve_Object_ptr& edge : edges) {
        int side = -1;
        bool reversed = false;
        const KAM_FeatureObj_ptr feature(edge);
        (void)GetEdgeSurface(feature, side, reversed);
        for (int i = 0; i < 2; ++i)
            if (side == edgeSides[i] && m_side[i].blendSurfaceEdge)
                m_side[i].blendSurfaceEdge->SetObject(feature, true);
    }
}

KAM_WString KAM_BlendSurfaceOperator::MaxDeviationText(double value) {
    const double a = std::fabs(value);
    const int maxDecimals = a < 1e-4 && a >= 1e-7 ? 6 : 4;
    return KAM_WString(L"Max ", value, 4, maxDecimals);
}

void KAM_BlendSurfaceOperator::ShowMaxDeviationLabel(int side, double factor) {
    const Side& s = m_side[side & 1];
    if (!s.deviationValue) return;
    const double value = s.deviationValue->GetDoubleValue();
    if (value == KAM_UNSET_VALUE) return;
    m_labels.Show(side, MaxDeviationText(value), PointOf(s.deviationExact), PointOf(s.deviationResult), factor);
}
