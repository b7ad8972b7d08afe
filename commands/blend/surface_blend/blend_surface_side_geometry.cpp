// The side geometry between steps: chained side strips, range ends snapped to knots, and the tool
// frames of both sides before a blend exists.
#include "commands/blend/surface_blend/blend_surface_side_geometry.h"

#include <algorithm>
#include <cmath>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/creators/blend_surface_creator.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/blend_curve.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/surface_closest_point.h"

namespace {

constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kNineDegrees = 0.15707963267948966;
constexpr double kPiHalf = 1.5707963267948966;
constexpr double kTwentyDegrees = 0.3490658503988659;
constexpr double kHundredSixtyDegrees = 2.792526803190927;
constexpr double kG = KAM_BlendSurfaceOperator::kGoldenSection;

KAM_Array<double> CrossFactors(double scale, double ratio) {
    KAM_Array<double> f;
    f.Append(scale);
    for (int k = 0; k < 3; ++k) f.Append(ratio);
    return f;
}

void NegateOdd(KAM_CurveDerivatives& r) {
    r.d1 = -r.d1;
    r.d3 = -r.d3;
}

// The blend curve's degree, the sum of its end orders plus one.
int BlendDegree(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b) { return a.order + b.order + 1; }

// Snaps one range end; see SnapRangeEndsToKnots.
void SnapEnd(const KAM_Curve3d& curve, const KAM_KnotVector& knots, const KAM_Point3d& ref, const KAM_Point3d& dir,
             double& t, KAM_Point3d& out) {
    if (!KAM_IsSet(t)) return;
    const int span = knots.FindSpanFromBelow(t);
    if (span < 0 || span + 1 >= knots.KnotCount()) return;
    const double k0 = knots.Knot(span), k1 = knots.Knot(span + 1);
    const double length = k1 - k0;
    if (!(length > 0.0)) return;
    const double h = 0.001 * length, inner = 0.05 * length;
    auto take = [&](double k) {
        t = k;
        out = curve.PointAt(k, 0);
    };
    auto nearlyPerpendicular = [&](double k) {
        const KAM_Point3d p = curve.PointAt(k, 0);
        return std::fabs(AngleBetween3d(p - ref, dir) - kPiHalf) <= kNineDegrees;
    };
    if (t - k0 < h)
        take(k0);
    else if (k1 - t < h)
        take(k1);
    else if (t - k0 < inner) {
        if (nearlyPerpendicular(k0)) take(k0);
    } else if (k1 - t < inner) {
        if (nearlyPerpendicular(k1)) take(k1);
    }
}

// The side's cross record at a strip parameter for the given end, order min(continuity, 4).
KAM_CurveDerivatives EndCrossRecord(const KAM_Strip& strip, double t, int order, bool angleFlag, double angle,
                                    const KAM_Plane& plane, bool inverted, KAM_SurfaceDerivatives& record) {
    record = strip.SurfaceDerivatives(t, std::max(order, 1), 0);
    KAM_CurveDerivatives r;
    if (angleFlag)
        r = record.DirectionalDerivatives3d(std::cos(angle) * plane.xAxis + std::sin(angle) * plane.yAxis);
    else
        r = record.IsoCurveDerivatives(0);
    r.order = std::min(r.order, order);
    if (inverted) NegateOdd(r);
    return r;
}

// Both tangents of the blend curve between the records: side 0's at its start, side 1's at its end.
bool CrossTangents(KAM_CurveDerivatives r0, KAM_CurveDerivatives r1, KAM_SurfaceDerivatives* records,
                   const int continuity[2], double scale0, double scale1, double ratio0, double ratio1, bool orthogonal,
                   KAM_Point3d& tangent0, KAM_Point3d& tangent1) {
    const KAM_Array<double> f0 = CrossFactors(scale0, ratio0), f1 = CrossFactors(scale1, ratio1);
    KAM_Curve3d_ptr curve;
    if (!CreateBlendCurve(r0, r1, f0, f1, curve, orthogonal)) return false;
    int q = BlendDegree(r0, r1);
    if (records && (r0.order < continuity[0] || r1.order < continuity[1])) {
        KAM_CurveDerivatives a = curve->DerivativesAt(0.0, continuity[0], 1);
        KAM_CurveDerivatives b = curve->DerivativesAt(1.0, continuity[1], 0);
        b.Reverse();
        KAM_CurveDerivatives p0 = records[0].ProjectCurveDerivatives(a);
        KAM_CurveDerivatives p1 = records[1].ProjectCurveDerivatives(b);
        p0.point = r0.point;
        p1.point = r1.point;
        KAM_Curve3d_ptr second;
        if (p0.IsValid() && p1.IsValid() && CreateBlendCurve(p0, p1, f0, f1, second, orthogonal)) {
            curve = second;
            q = BlendDegree(p0, p1);
        }
    }
    const KAM_Point3d d0 = curve->DerivativeAt(0.0, 1), d1 = curve->DerivativeAt(1.0, -1);
    tangent0 = d0 * (1.0 / (q * scale0) * BlendToolTangentFactor(continuity[0], q));
    tangent1 = d1 * (-1.0 / (q * scale1) * BlendToolTangentFactor(continuity[1], q));
    return true;
}

}  // namespace

void BuildBlendSideStrip(const KAM_FeatureList& features, double gapTolerance, double angleTolerance,
                         KAM_Strip_ptr& strip) {
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    CollectFeatureStrips(features, strips);
    KAM_CurveConnectOperator connect;
    connect.m_inputCurves.Clear();
    connect.m_inputStrips = strips;
    connect.m_gapTolerance = gapTolerance;
    connect.m_chainAngleTolerance = angleTolerance;
    if (connect.Connect())
        if (KAM_Strip_ptr s = connect.Strip(0)) strip = s;
}

void SnapRangeEndsToKnots(const KAM_Curve3d_ptr& curve, const KAM_Point3d& ref0, const KAM_Point3d& ref1,
                          const KAM_Point3d& dir0, const KAM_Point3d& dir1, double& t0, double& t1, KAM_Point3d& out0,
                          KAM_Point3d& out1) {
    if (!curve) return;
    // The curve's knot vector: a NURBS curve's own, a strip's through its break knots.
    KAM_KnotVector knots;
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve.Get()))
        knots = nurbs->Engine().Knots();
    else if (!curve->BreakKnots(knots))
        return;
    if (knots.KnotCount() < 2) return;
    SnapEnd(*curve, knots, ref0, dir0, t0, out0);
    SnapEnd(*curve, knots, ref1, dir1, t1, out1);
}

void KAM_BlendSurfaceOperator::MakeCrossIsoCurve(int side, const KAM_Point3d& point, KAM_FeatureList& features) {
    const Side& s = m_side[side & 1];
    if (s.crossIsoCurve) s.crossIsoCurve->Clear(true);
    features.Clear();
    if (s.selectedSurface && s.selectedSurface->GetCount() == 1) {
        const KAM_FeatureObj_ptr owner = s.selectedSurface->GetObject(0);
        const KAM_Geometry_ptr geometry = GetFeatureKernelGeometry(owner);
        if (const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(geometry)) {
            const KAM_Surface_ptr surface(geometry);
            KAM_Point3d foot;
            KAM_Point2d uv(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
            int flags[2] = {0, 0};
            ClosestPointOnSurface(point, surface, foot, &uv, nullptr, flags);
            const int edgeSide = IntOf(s.surfaceEdgeSide, -1);
            const bool acrossU = edgeSide == 0 || edgeSide == 2;
            KAM_NurbsCurve3d_ptr iso;
            if (KAM_IsSet(uv.x) && nurbs->IsoCurveAsNurbs(acrossU ? 0 : 1, acrossU ? uv.x : uv.y, iso) && iso) {
                const KAM_Rhino_Object_ptr reference(owner);
                const KAM_Rhino_Object_ptr made =
                    CreateRhinoObjectFromGeometryLike(reference, KAM_Geometry_ptr(iso), false);
                if (made && s.crossIsoCurve) (void)s.crossIsoCurve->AddObject(KAM_FeatureObj_ptr(made), true);
            }
        }
    }
    if (s.crossIsoCurve) features = s.crossIsoCurve->GetFeatures();
}

void KAM_BlendSurfaceOperator::SampleBlendBoundaries(KAM_ArrayHolder<KAM_Point3d>& points0,
                                                     KAM_ArrayHolder<KAM_Point3d>& points1) {
    points0->Clear();
    points1->Clear();
    if (!CanExecute(nullptr, 0)) return;
    KAM_BlendSurfaceCreator creator;
    creator.m_forceLinkCoupling = IsOn(m_forceLinkCoupling);
    if (!SetUpSides(creator, 0)) return;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Point3d>> points;
    KAM_ObjectArray<KAM_Array<double>> parameters;
    creator.SampleBoundaries(points, parameters);
    if (points.GetCount() != 2) return;
    points0 = points[0];
    points1 = points[1];
}

bool ComputeBlendToolFrames(KAM_BlendSurfaceOperator& op, const KAM_Point3d positions[2][2],
                            KAM_BlendToolFrames& frames) {
    for (KAM_ArrayHolder<KAM_Point3d>& k : frames.knotPoints) k->Clear();
    KAM_BlendSurfaceCreator creator;
    if (!op.SetUpSides(creator, 0)) return false;
    const KAM_Strip_ptr strips[2] = {creator.m_strips[0], creator.m_strips[1]};
    const double gap = creator.m_gapTolerance;

    // Kinks.
    bool kink = false;
    for (int i = 0; i < 2 && !kink; ++i) {
        const KAM_Strip& s = *strips[i];
        const KAM_Interval d = s.Domain();
        if (s.IsClosed(gap) && AngleBetween3d(s.DerivativeAt(d.Max(), -1), s.DerivativeAt(d.Min(), 1)) > kFiveDegrees)
            kink = true;
        KAM_Array<double> breaks;
        if (!kink && s.GetDiscontinuities(breaks, 1, false, false))
            for (double t : breaks)
                if (AngleBetween3d(s.DerivativeAt(t, -1), s.DerivativeAt(t, 1)) > kFiveDegrees) {
                    kink = true;
                    break;
                }
    }
    if (op.m_forceC1) op.m_forceC1->SetBoolValue(!kink, true);

    // Facing.
    double innerT[2];
    KAM_CurveDerivatives innerCross[2];
    for (int i = 0; i < 2; ++i) {
        innerT[i] = CurveParameterAtLengthFraction(KAM_Curve3d_ptr(strips[i]), kG, nullptr, 0.001);
        innerCross[i] = strips[i]->CrossDerivatives(innerT[i], 1, 0);
    }
    const KAM_Point3d between = innerCross[1].point - innerCross[0].point;
    const bool facing[2] = {DotProduct3d(innerCross[0].d1, between) < 0.0,
                            DotProduct3d(innerCross[1].d1, between) > 0.0};
    for (int i = 0; i < 2; ++i)
        if (op.m_side[i].initialInvert) op.m_side[i].initialInvert->SetBoolValue(facing[i], true);

    // Per side: knot points, continuity, inversion, full range.
    int continuity[2];
    bool inverted[2];
    double range[2][2];
    for (int i = 0; i < 2; ++i) {
        const KAM_Strip& s = *strips[i];
        const KAM_Interval d = s.Domain();
        const bool closed = s.IsClosed(gap);
        if (!closed) frames.knotPoints[i].Append(s.PointAt(d.Min(), 0));
        KAM_Array<double> knots;
        if (s.GetDiscontinuities(knots, KAM_Strip::kMaxOrder + 1, true, false))
            for (double t : knots) frames.knotPoints[i].Append(s.PointAt(t, 0));
        frames.knotPoints[i].Append(s.PointAt(d.Max(), 0));
        continuity[i] = std::clamp(std::min(IntOf(op.m_side[i].continuity, 1), s.Order()), 0, 4);
        inverted[i] = IsOn(op.m_side[i].invert) != IsOn(op.m_side[i].initialInvert);
        frames.fullEnds[i][0] = s.PointAtStart();
        frames.fullEnds[i][1] = s.PointAtEnd();
        frames.fullInner[i] = innerCross[i].point;
        range[i][0] = d.Min();
        range[i][1] = d.Max();
    }

    // Ranges.
    for (int i = 0; i < 2; ++i) {
        const int o = 1 - i;
        frames.rangeEnds[i][0] = frames.fullEnds[i][0];
        frames.rangeEnds[i][1] = frames.fullEnds[i][1];
        frames.rangeInner[i] = frames.fullInner[i];
        if (positions[o][0] == positions[o][1]) continue;
        KAM_Point3d r[2], t[2], e[2];
        double a[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
        for (int k = 0; k < 2; ++k) {
            double to = KAM_UNSET_VALUE;
            ClosestPointOnCurve(positions[o][k], KAM_Curve3d_ptr(strips[o]), r[k], &to, nullptr, nullptr);
            t[k] = KAM_IsSet(to) ? strips[o]->TangentAt(to, 0) : KAM_Point3d(KAM_UNSET_POINT);
            ClosestPointOnCurve(positions[o][k], KAM_Curve3d_ptr(strips[i]), e[k], &a[k], nullptr, nullptr);
        }
        SnapRangeEndsToKnots(KAM_Curve3d_ptr(strips[i]), r[0], r[1], t[0], t[1], a[0], a[1], e[0], e[1]);
        if (KAM_IsSet(a[0]) && KAM_IsSet(a[1]) && a[0] != a[1]) {
            frames.rangeEnds[i][0] = e[0];
            frames.rangeEnds[i][1] = e[1];
            range[i][0] = a[0];
            range[i][1] = a[1];
            const KAM_Interval sub(std::min(a[0], a[1]), std::max(a[0], a[1]));
            const double tm = CurveParameterAtLengthFraction(KAM_Curve3d_ptr(strips[i]), kG, &sub, 0.001);
            frames.rangeInner[i] = strips[i]->PointAt(tm, 0);
        }
    }

    // End frames and cross records.
    KAM_CurveDerivatives cross[2][2];
    KAM_SurfaceDerivatives records[2][2];
    bool hasRecord[2][2] = {{false, false}, {false, false}};
    for (int i = 0; i < 2; ++i) {
        const KAM_BlendSurfaceOperator::Side& side = op.m_side[i];
        if (strips[i]->Order() <= 0) continue;
        for (int e = 0; e < 2; ++e) {
            KAM_SurfaceDerivatives record = strips[i]->SurfaceDerivatives(range[i][e], 1, 0);
            KAM_Plane plane;
            if (EndRotationPlane(record, e, inverted[i], plane)) frames.rotationPlanes[i][e] = plane;
            cross[i][e] = EndCrossRecord(*strips[i], range[i][e], continuity[i], IsOn(side.angleFlag[e]),
                                         DoubleOf(side.angle[e], kPiHalf), plane, inverted[i], records[i][e]);
            hasRecord[i][e] = true;
        }
    }
    for (int i = 0; i < 2; ++i)
        if (!hasRecord[i][0])
            for (int e = 0; e < 2; ++e) {
                // A free curve: its point only.
                cross[i][e] = KAM_CurveDerivatives(strips[i]->PointAt(range[i][e], 0));
                records[i][e] = strips[i]->SurfaceDerivatives(range[i][e], 1, 0);
            }

    // Orthogonality.
    bool orthogonal = true;
    for (int e = 0; e < 2 && orthogonal; ++e) {
        const KAM_Point3d n = CrossProduct3d(cross[0][e].d1, cross[1][e].d1);
        if (DotProduct3d(n, n) < 1.490116119385e-08) {
            orthogonal = false;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            const double angle = AngleBetween3d(strips[i]->TangentAt(range[i][e], 0), n);
            if (angle > kTwentyDegrees && angle < kHundredSixtyDegrees) orthogonal = false;
        }
    }
    if (op.m_orthogonal) op.m_orthogonal->SetBoolValue(orthogonal, true);

    // Cross curves and tangents.
    for (int e = 0; e < 2; ++e) {
        KAM_SurfaceDerivatives pair[2] = {records[0][e], records[1][e]};
        (void)CrossTangents(cross[0][e], cross[1][e], pair, continuity, DoubleOf(op.m_side[0].scaleFactor[e], 1.0),
                            DoubleOf(op.m_side[1].scaleFactor[e], 1.0), DoubleOf(op.m_side[0].lengthRatio, 1.0),
                            DoubleOf(op.m_side[1].lengthRatio, 1.0), orthogonal, frames.tangents[0][e],
                            frames.tangents[1][e]);
    }
    double innerScale[2];
    for (int i = 0; i < 2; ++i)
        innerScale[i] =
            (1 - kG) * DoubleOf(op.m_side[i].scaleFactor[0], 1.0) + kG * DoubleOf(op.m_side[i].scaleFactor[1], 1.0);
    KAM_CurveDerivatives inner[2] = {innerCross[0], innerCross[1]};
    for (int i = 0; i < 2; ++i) {
        inner[i].order = std::min(inner[i].order, std::max(continuity[i], 0));
        if (inverted[i]) NegateOdd(inner[i]);
    }
    (void)CrossTangents(inner[0], inner[1], nullptr, continuity, innerScale[0], innerScale[1],
                        DoubleOf(op.m_side[0].lengthRatio, 1.0), DoubleOf(op.m_side[1].lengthRatio, 1.0), orthogonal,
                        frames.innerTangents[0], frames.innerTangents[1]);
    return true;
}
