// KAM_MultiBlendCreator: chaining, dispatch to the patch routines, and the strip preparations.
#include "kernel/creators/multi_blend_creator.h"

#include <algorithm>
#include <cmath>

#include "kernel/nurbs/arc_length.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/law.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/patches/closed_loop_patch.h"
#include "kernel/patches/four_sided_patch.h"
#include "kernel/patches/multi_sided_patch.h"
#include "kernel/patches/patch_measure.h"
#include "kernel/patches/split_triangle_patch.h"
#include "kernel/patches/three_sided_patch.h"
#include "kernel/patches/two_sided_patch.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_on_strip.h"

namespace {

constexpr double kFractionTolerance = KAM_ZERO_TOLERANCE;
constexpr double kLengthTolerance = 0.001;
constexpr double kWeightedLengthTolerance = 0.0017453292519943296;

bool Differs(double a, double b) { return !KAM_IsSet(a) || !KAM_IsSet(b) || std::fabs(a - b) > kFractionTolerance; }

// The split point at index i when it is given (inside the list and set).
bool SplitPointGiven(const KAM_ArrayHolder<KAM_Point3d>& positions, int i, KAM_Point3d& point) {
    if (i < 0 || i >= positions.GetCount()) return false;
    point = positions[i];
    return point.IsSet();
}

int DefinitionAt(const KAM_Array<int>& definitions, int i) {
    return i >= 0 && i < definitions.GetCount() ? definitions[i] : 0;
}

// The strip parameter of a split at default fraction f: from the given point, else by the
// definition, else linear in f. closestGlobal picks the global closest point search.
double SplitParameter(const KAM_Strip_ptr& strip, const KAM_Interval& domain, bool given, const KAM_Point3d& point,
                      int definition, double f, bool closestGlobal) {
    const double t0 = domain.t0, t1 = domain.t1;
    if (!domain.IsSet()) return KAM_UNSET_VALUE;
    const KAM_Curve3d_ptr curve(strip);
    if (given) {
        KAM_Point3d q;
        double t = KAM_UNSET_VALUE;
        if (closestGlobal) {
            ClosestPointOnCurve(point, curve, q, &t, nullptr);
        } else {
            KAM_Interval window = domain;
            RefineClosestPointOnCurve(point, curve, t0 + f * (t1 - t0), window, q, &t, nullptr, nullptr);
            if (KAM_IsSet(t)) t = std::clamp(t, std::min(t0, t1), std::max(t0, t1));
        }
        return t;
    }
    if (definition == 1) return CurveParameterAtLengthFraction(curve, f, nullptr, kLengthTolerance);
    if (definition == 2)
        return CurveParameterAtLength(KAM_CURVATURE_WEIGHTED_LENGTH, curve, f, nullptr, kWeightedLengthTolerance);
    return t0 + f * (t1 - t0);
}

double RelativePosition(const KAM_Interval& domain, double p) {
    if (!domain.IsSet() || !KAM_IsSet(p)) return KAM_UNSET_VALUE;
    if (p == domain.t0) return 0.0;
    if (p == domain.t1) return 1.0;
    return (p - domain.t0) / (domain.t1 - domain.t0);
}

double AtFraction(const KAM_Interval& domain, double w) {
    return domain.IsSet() ? domain.t0 + w * (domain.t1 - domain.t0) : KAM_UNSET_VALUE;
}

// The strip read through the map, keeping its continuity order; null when it is not valid.
KAM_Strip_ptr Reparametrised(const KAM_Strip_ptr& strip, const KAM_Curve1d_ptr& map, const KAM_Curve1d_ptr& inverse) {
    KAM_Strip_ptr on =
        KAM_Strip_ptr::Adopt(inverse ? new KAM_CurveOnStrip(map, inverse, strip) : new KAM_CurveOnStrip(map, strip));
    if (!on->IsValid()) return KAM_Strip_ptr();
    on->SetActiveOrder(strip->ActiveOrder());
    return on;
}

void Replace(KAM_Strip_ptr& strip, const KAM_Curve1d_ptr& map, const KAM_Curve1d_ptr& inverse) {
    const KAM_Strip_ptr on = Reparametrised(strip, map, inverse);
    if (on) strip = on;
}

// The law through five pairs at the quarter points, t0 and t1 fixed.
bool QuarterLaw(const KAM_Interval& d, const double p[3], bool equalEndSlopes, KAM_Curve1d_ptr& law) {
    KAM_Array<double> parameters, values;
    const double t0 = d.t0, t1 = d.t1;
    const double at[5] = {t0, t0 + 0.25 * (t1 - t0), 0.5 * (t0 + t1), t0 + 0.75 * (t1 - t0), t1};
    const double to[5] = {t0, p[0], p[1], p[2], t1};
    for (int k = 0; k < 5; ++k) {
        if (!KAM_IsSet(to[k]) || !std::isfinite(to[k])) return false;
        parameters.Append(at[k]);
        values.Append(to[k]);
    }
    return InterpolateLaw(parameters, values, equalEndSlopes, false, law);
}

// The degree-1 rational map x -> (a t0 (t1 - x) + b t1 (x - t0)) / (a (t1 - x) + b (x - t0))
// applied to the law: exact on its homogeneous control values.
bool ComposeSpeedLaw(KAM_Curve1d_ptr& law, const KAM_Interval& d, double a, double b) {
    const KAM_NurbsCurve1d* plain = KAM_KindCast<KAM_NurbsCurve1d>(law);
    if (!plain) return false;
    KAM_Array<double> values;
    if (!plain->GetValues(values)) return false;
    KAM_Array<double> weights;
    plain->Engine().GetWeights(weights);
    const KAM_NurbsCurve1d_ptr composed =
        KAM_NurbsCurve1d_ptr::Adopt(new KAM_NurbsCurve1d(plain->Engine().Knots(), true));
    for (int i = 0; i < values.GetCount(); ++i) {
        const double x = values[i];
        const double w = a * (d.t1 - x) + b * (x - d.t0);
        if (!(w > 0.0)) return false;
        const double value = (a * d.t0 * (d.t1 - x) + b * d.t1 * (x - d.t0)) / w;
        if (!composed->Engine().SetWeight(i, w * weights[i])) return false;
        if (!composed->SetValue(i, value)) return false;
    }
    law = KAM_Curve1d_ptr(composed);
    return true;
}

}  // namespace

KAM_MultiBlendCreator::KAM_MultiBlendCreator() = default;

KAM_MultiBlendCreator::~KAM_MultiBlendCreator() = default;

KAM_ArrayHolder<KAM_Surface_ptr> KAM_MultiBlendCreator::ResultSurfaces() const {
    KAM_ArrayHolder<KAM_Surface_ptr> copy;
    *copy = m_resultSurfaces;
    return copy;
}

KAM_ArrayHolder<KAM_Point3d> KAM_MultiBlendCreator::StarPoints() const { return m_starPoints; }

KAM_ArrayHolder<KAM_Point3d> KAM_MultiBlendCreator::StarNormals() const { return m_starNormals; }

namespace {

enum class HoleKind { kNone, kClosedLoop, kSplitTriangle, kTwoSided, kThreeSided, kFourSided, kMultiSided };

HoleKind ChooseRoutine(int n, bool closed, double angle, double tolerance, bool single, int seamContinuity) {
    if (!closed || n < 1) return HoleKind::kNone;
    const bool corner = angle > tolerance;
    if (n == 1) return corner ? HoleKind::kSplitTriangle : HoleKind::kClosedLoop;
    if (!corner) return HoleKind::kNone;
    if (n == 2) return HoleKind::kTwoSided;
    if (n == 3 && (single || seamContinuity > 1)) return HoleKind::kThreeSided;
    if (n == 4 && single) return HoleKind::kFourSided;
    return HoleKind::kMultiSided;
}

KAM_MultiBlendCreator::Routine RoutineOf(HoleKind kind) {
    using Routine = KAM_MultiBlendCreator::Routine;
    switch (kind) {
        case HoleKind::kClosedLoop: return Routine::kClosedLoop;
        case HoleKind::kSplitTriangle: return Routine::kSplitTriangle;
        case HoleKind::kTwoSided: return Routine::kTwoSided;
        case HoleKind::kThreeSided: return Routine::kThreeSided;
        case HoleKind::kFourSided: return Routine::kFourSided;
        case HoleKind::kMultiSided:
        case HoleKind::kNone: break;
    }
    return Routine::kMultiSided;
}

// The next star entry, or the unset point; the index advances only past an existing entry.
KAM_Point3d NextStarEntry(const KAM_ArrayHolder<KAM_Point3d>& list, int& index) {
    if (index < list.GetCount()) return list[index++];
    return KAM_UNSET_POINT;
}

// Star point and unit normal at the lower corner of a patch; false when it cannot be evaluated.
// Whether a hole's patches meet its strips within a tenth of the creator's gap tolerance, with the
// continuity the routine was asked for. Measured only for a gap tolerance tighter than the one the
// routines hold to themselves.
bool MeetsGapTolerance(HoleKind kind, const KAM_ObjectArray<KAM_Strip_ptr>& strips,
                       const KAM_ObjectArray<KAM_Surface_ptr>& result, int seamContinuity, double gapTolerance) {
    patch_measure::Tolerances tolerances;
    const double gap = 0.1 * gapTolerance;
    if (!(gap < tolerances.gap)) return true;
    tolerances.gap = gap;
    const KAM_Array<int> orders = patch_measure::ActiveOrders(strips, 2);
    const int seam = kind == HoleKind::kMultiSided ? seamContinuity : 1;
    return patch_measure::MeasureHole(strips, orders, result, seam, tolerances).Meet(tolerances);
}

bool StarEntry(const KAM_Surface_ptr& surface, KAM_Point3d& point, KAM_Point3d& normal) {
    if (!surface || !surface->IsValid()) return false;
    KAM_SurfaceDerivatives d = surface->DerivativesAt(surface->Domain(0).Min(), surface->Domain(1).Min(), 1, 1, 1);
    if (d.order < 1) return false;
    d.ComputeNormal();
    if (!d.point.IsSet() || !d.normal.IsSet()) return false;
    if (!std::isfinite(d.point.x + d.point.y + d.point.z) || !std::isfinite(d.normal.x + d.normal.y + d.normal.z))
        return false;
    point = d.point;
    normal = d.normal;
    return true;
}

}  // namespace

bool KAM_MultiBlendCreator::Create() {
    m_resultSurfaces.Clear();
    m_starPoints.Empty();
    m_starNormals.Empty();
    m_routinesCalled.SetCount(0);
    m_holesBuilt.SetCount(0);
    if (m_inputStrips.IsEmpty()) return false;

    KAM_CurveConnectOperator connect;
    connect.m_inputStrips = m_inputStrips;
    connect.m_gapTolerance = m_gapTolerance;
    // The strips of a hole meet at corners: every end within the gap may join a chain. The angle
    // tolerance judges only the closing point, where it picks the routine.
    connect.m_chainAngleTolerance = KAM_PI;
    if (!connect.Connect()) return false;

    int continuityIndex = 0, splitIndex = 0, definitionIndex = 0, starIndex = 0, normalIndex = 0;
    double angle = 0.0;
    for (int h = 0; h < connect.m_stripChains.GetCount(); ++h) {
        KAM_ArrayHolder<KAM_Strip_ptr> strips = connect.m_stripChains[h];
        const int n = strips.GetCount();
        bool closed = false;
        bool usable = n > 0;
        for (int i = 0; i < n; ++i) usable = usable && strips[i] && strips[i]->IsValid();
        if (usable) {
            const KAM_Point3d start = strips[0]->PointAtStart();
            const KAM_Point3d end = strips[n - 1]->PointAtEnd();
            const double gap = (end - start).Length();
            // A NaN end never counts as closed.
            closed = start.IsSet() && end.IsSet() && gap <= m_gapTolerance;
        }
        const bool invert = h < m_invertFlags.GetCount() && m_invertFlags[h];
        if (closed) {
            for (int i = 0; i < n && continuityIndex < m_edgeContinuities.GetCount(); ++i)
                strips[i]->SetActiveOrder(std::min(strips[i]->Order(), m_edgeContinuities[continuityIndex++]));
            const KAM_Point3d te = strips[n - 1]->TangentAt(strips[n - 1]->Domain().Max(), 0);
            const KAM_Point3d ts = strips[0]->TangentAt(strips[0]->Domain().Min(), 1);
            // Tangents that cannot be formed: no smooth closure can be claimed.
            angle = te.IsSet() && ts.IsSet() ? AngleBetween3d(te, ts) : KAM_PI;
            if (!std::isfinite(angle)) angle = KAM_PI;
        }
        const HoleKind kind = ChooseRoutine(n, closed, angle, m_angleTolerance, m_singleFlag, m_seamContinuity);
        if (kind == HoleKind::kNone) continue;
        m_routinesCalled.Append(RoutineOf(kind));
        m_holesBuilt.Append(false);

        KAM_ArrayHolder<KAM_Strip_ptr> boundary;  // the strips the routine was given
        KAM_ArrayHolder<KAM_Surface_ptr> result;
        int starCount = 0;
        bool made = false;
        switch (kind) {
            case HoleKind::kClosedLoop: {
                KAM_Strip_ptr strip = strips[0];
                PrepareClosedLoopStrips(strip, m_splitPositions, splitIndex, m_splitDefinitions, definitionIndex);
                boundary.Append(strip);
                KAM_Point3d positions[4], normals[4];
                for (int k = 0; k < 4; ++k) positions[k] = NextStarEntry(m_starPositionsIn, starIndex);
                for (int k = 0; k < 4; ++k) normals[k] = NextStarEntry(m_starNormalsIn, normalIndex);
                result.SetCount(5);
                made = CreateClosedLoopPatch(strip, positions, normals, m_referenceGeometry, result, m_degreeU,
                                             m_shapeFactor, invert);
                starCount = 4;
                break;
            }
            case HoleKind::kSplitTriangle: {
                KAM_Strip_ptr strip = strips[0];
                PrepareSplitLoopStrips(strip, m_splitPositions, splitIndex, m_splitDefinitions, definitionIndex);
                strips[0] = strip;
                const KAM_Point3d position = NextStarEntry(m_starPositionsIn, starIndex);
                const KAM_Point3d normal = NextStarEntry(m_starNormalsIn, normalIndex);
                result.SetCount(7);
                made = CreateSplitTrianglePatch(strips, position, normal, m_referenceGeometry, *result, m_degreeU,
                                                m_crossVariationFlag, m_shapeFactor);
                starCount = 1;
                break;
            }
            case HoleKind::kTwoSided: {
                PrepareTwoSidedStrips(strips, m_splitPositions, splitIndex, m_splitDefinitions, definitionIndex);
                KAM_Point3d positions[2], normals[2];
                for (int k = 0; k < 2; ++k) positions[k] = NextStarEntry(m_starPositionsIn, starIndex);
                for (int k = 0; k < 2; ++k) normals[k] = NextStarEntry(m_starNormalsIn, normalIndex);
                result.SetCount(4);
                made = CreateTwoSidedPatch(strips, positions, normals, m_referenceGeometry, result, m_degreeU,
                                           m_crossVariationFlag, m_shapeFactor);
                starCount = 2;
                break;
            }
            case HoleKind::kThreeSided:
                PrepareMultiSidedStrips(strips, m_splitPositions, splitIndex, m_splitDefinitions, definitionIndex);
                result.SetCount(3);
                made = CreateThreeSidedPatchSurfaces(strips, *result, m_degreeU, m_crossVariationFlag);
                starCount = 1;
                break;
            case HoleKind::kFourSided:
                PrepareMultiSidedStrips(strips, m_splitPositions, splitIndex, m_splitDefinitions, definitionIndex);
                result.SetCount(1);
                made = CreateFourSidedPatchSurface(strips, *result, m_degreeU, m_degreeV, m_crossVariationFlag);
                starCount = 0;
                break;
            case HoleKind::kMultiSided: {
                PrepareMultiSidedStrips(strips, m_splitPositions, splitIndex, m_splitDefinitions, definitionIndex);
                const KAM_Point3d position = NextStarEntry(m_starPositionsIn, starIndex);
                const KAM_Point3d normal = NextStarEntry(m_starNormalsIn, normalIndex);
                result.SetCount(n);
                made = CreateMultiSidedPatch(strips, position, normal, m_referenceGeometry, *result, m_degreeU,
                                             m_crossVariationFlag, m_seamContinuity, m_manyEdgesFlag, m_shapeFactor);
                starCount = 1;
                break;
            }
            case HoleKind::kNone: break;
        }
        // A routine that fails, or answers success with missing or unusable surfaces, leaves its
        // hole out entirely rather than adding what it left behind.
        if (!made || result.GetCount() < std::max(1, starCount)) continue;
        bool whole = true;
        for (int k = 0; k < result.GetCount() && whole; ++k) whole = result[k] && result[k]->IsValid();
        if (!whole) continue;
        // The routines meet their strips within a tenth of the default gap tolerance; a tighter one
        // is measured again here.
        if (kind != HoleKind::kClosedLoop) boundary = strips;
        if (!MeetsGapTolerance(kind, *boundary, *result, m_seamContinuity, m_gapTolerance)) continue;
        KAM_Point3d points[4], normals[4];
        for (int k = 0; k < starCount && whole; ++k) whole = StarEntry(result[k], points[k], normals[k]);
        if (!whole) continue;
        for (int k = 0; k < result.GetCount(); ++k) m_resultSurfaces.Append(result[k]);
        m_holesBuilt[m_holesBuilt.GetCount() - 1] = true;
        for (int k = 0; k < starCount; ++k) {
            m_starPoints.Append(points[k]);
            m_starNormals.Append(normals[k]);
        }
    }
    return !m_resultSurfaces.IsEmpty();
}

void PrepareMultiSidedStrips(KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_ArrayHolder<KAM_Point3d>& splitPositions,
                             int& splitIndex, const KAM_Array<int>& splitDefinitions, int& definitionIndex) {
    for (int i = 0; i < strips.GetCount(); ++i) {
        KAM_Point3d point;
        const bool given = SplitPointGiven(splitPositions, splitIndex, point);
        const int definition = DefinitionAt(splitDefinitions, definitionIndex);
        ++splitIndex;
        ++definitionIndex;
        KAM_Strip_ptr& strip = (*strips)[i];
        if (!strip || !(given || definition == 1 || definition == 2)) continue;
        const KAM_Interval d = strip->Domain();
        double m = SplitParameter(strip, d, given, point, definition, 0.5, false);
        double w = RelativePosition(d, m);
        if (KAM_IsSet(w) && w < 0.1) {
            m = 0.9 * d.t0 + 0.1 * d.t1;
            w = 0.1;
        } else if (!KAM_IsSet(w) || w > 0.9) {
            m = AtFraction(d, 0.9);
            w = 0.9;
        }
        if (!Differs(w, 0.5)) continue;
        KAM_Curve1d_ptr map, inverse;
        if (CreateMidpointLaw(d, m, map) && CreateMidpointLaw(d, d.t0 + d.t1 - m, inverse))
            Replace(strip, map, inverse);
    }
}

void PrepareTwoSidedStrips(KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_ArrayHolder<KAM_Point3d>& splitPositions,
                           int& splitIndex, const KAM_Array<int>& splitDefinitions, int& definitionIndex) {
    for (int i = 0; i < strips.GetCount(); ++i) {
        KAM_Point3d p0, p1;
        const bool given0 = SplitPointGiven(splitPositions, splitIndex, p0);
        const bool given1 = SplitPointGiven(splitPositions, splitIndex + 1, p1);
        const int definition = DefinitionAt(splitDefinitions, definitionIndex);
        splitIndex += 2;
        ++definitionIndex;
        KAM_Strip_ptr& strip = (*strips)[i];
        if (!strip || !(given0 || given1 || definition == 1 || definition == 2)) continue;
        const KAM_Interval d = strip->Domain();
        double m0 = SplitParameter(strip, d, given0, p0, definition, 1.0 / 3.0, false);
        double m1 = SplitParameter(strip, d, given1, p1, definition, 2.0 / 3.0, false);
        double w0 = RelativePosition(d, m0), w1 = RelativePosition(d, m1);
        if (KAM_IsSet(w0) && w0 < 0.20001)
            w0 = 0.20001, m0 = AtFraction(d, w0);
        else if (!KAM_IsSet(w0) || w0 > 0.45)
            w0 = 0.45, m0 = AtFraction(d, w0);
        if (KAM_IsSet(w1) && w1 < 0.55)
            w1 = 0.55, m1 = AtFraction(d, w1);
        else if (!KAM_IsSet(w1) || w1 > 0.79999)
            w1 = 0.79999, m1 = AtFraction(d, w1);
        if (!Differs(w0, 1.0 / 3.0) && !Differs(w1, 2.0 / 3.0)) continue;
        KAM_Curve1d_ptr map;
        if (CreateThirdPointsLaw(d, m0, m1, map)) Replace(strip, map, KAM_Curve1d_ptr());
    }
}

void PrepareClosedLoopStrips(KAM_Strip_ptr& strip, const KAM_ArrayHolder<KAM_Point3d>& splitPositions, int& splitIndex,
                             const KAM_Array<int>& splitDefinitions, int& definitionIndex) {
    const int base = splitIndex;
    const int definition = DefinitionAt(splitDefinitions, definitionIndex);
    splitIndex += 4;
    ++definitionIndex;
    if (!strip) return;
    KAM_Interval d = strip->Domain();
    KAM_Point3d point;
    if (SplitPointGiven(splitPositions, base, point)) {
        const double h = SplitParameter(strip, d, true, point, 0, 0.0, true);
        if (KAM_IsSet(h) && d.t0 + KAM_ZERO_TOLERANCE < h && h < d.t1 - KAM_ZERO_TOLERANCE &&
            strip->ChangeSeam(h, false, 0.001)) {
            // Each step keeps the strip's shape; one that cannot apply leaves it as it is.
            (void)strip->SetClosedContinuity(0);
            (void)strip->MatchSpeedAtKinks(nullptr, nullptr);
            (void)strip->Prepare();
            d = strip->Domain();
        }
    }
    if (!d.IsSet() || !(d.t1 > d.t0)) return;
    const double defaults[3] = {0.25, 0.5, 0.75};
    double p[3], s[3];
    bool moved[3];
    for (int k = 0; k < 3; ++k) {
        const bool given = SplitPointGiven(splitPositions, base + 1 + k, point);
        moved[k] = given || definition == 1 || definition == 2;
        p[k] = SplitParameter(strip, d, given, point, definition, defaults[k], true);
        s[k] = moved[k] ? RelativePosition(d, p[k]) : defaults[k];
    }
    const double s0 = strip->DerivativeAt(d.t0, 1).Length();
    const double s1 = strip->DerivativeAt(d.t1, 0).Length();
    KAM_Curve1d_ptr f, g;
    bool balance = s0 > 1.02 * s1 || s1 > 1.02 * s0;
    balance = balance && CreateSpeedBalancingLaw(d, s0, s1, f) && CreateSpeedBalancingLaw(d, s1, s0, g);
    if (balance) {
        for (int k = 0; k < 3; ++k) {
            if (!moved[k] || !KAM_IsSet(p[k])) continue;
            p[k] = g->PointAt(p[k], 0);
            s[k] = RelativePosition(d, p[k]);
        }
    }
    if (Differs(s[0], 0.25) || Differs(s[1], 0.5) || Differs(s[2], 0.75)) {
        KAM_Curve1d_ptr h;
        if (!QuarterLaw(d, p, true, h)) return;
        if (balance && !ComposeSpeedLaw(h, d, std::sqrt(s0), std::sqrt(s1))) return;
        Replace(strip, h, KAM_Curve1d_ptr());
        return;
    }
    if (balance) Replace(strip, f, g);
}

void PrepareSplitLoopStrips(KAM_Strip_ptr& strip, const KAM_ArrayHolder<KAM_Point3d>& splitPositions, int& splitIndex,
                            const KAM_Array<int>& splitDefinitions, int& definitionIndex) {
    const int base = splitIndex;
    const int definition = DefinitionAt(splitDefinitions, definitionIndex);
    splitIndex += 3;
    ++definitionIndex;
    if (!strip) return;
    KAM_Point3d points[3];
    bool given[3];
    bool any = definition == 1 || definition == 2;
    for (int k = 0; k < 3; ++k) {
        given[k] = SplitPointGiven(splitPositions, base + k, points[k]);
        any = any || given[k];
    }
    if (!any) return;
    const KAM_Interval d = strip->Domain();
    if (!d.IsSet() || !(d.t1 > d.t0)) return;
    const double defaults[3] = {0.25, 0.5, 0.75};
    double p[3], s[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = SplitParameter(strip, d, given[k], points[k], definition, defaults[k], false);
        s[k] = KAM_IsSet(p[k]) ? RelativePosition(d, p[k]) : defaults[k];
    }
    // Keep the fractions inside [0.1, 0.9] and at least 0.1 apart.
    const double before[3] = {s[0], s[1], s[2]};
    if (s[0] < 0.1) s[0] = 0.1;
    if (s[1] < s[0] + 0.1) s[1] = s[0] + 0.1;
    if (s[2] < s[1] + 0.1) s[2] = s[1] + 0.1;
    if (s[2] > 0.9) s[2] = 0.9;
    if (s[1] > s[2] - 0.1) s[1] = s[2] - 0.1;
    if (s[0] > s[1] - 0.1) s[0] = s[1] - 0.1;
    for (int k = 0; k < 3; ++k)
        if (s[k] != before[k] || !KAM_IsSet(p[k])) p[k] = AtFraction(d, s[k]);
    if (!Differs(s[0], 0.25) && !Differs(s[1], 0.5) && !Differs(s[2], 0.75)) return;
    KAM_Curve1d_ptr h;
    if (QuarterLaw(d, p, false, h)) Replace(strip, h, KAM_Curve1d_ptr());
}
