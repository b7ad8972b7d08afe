// The engine-only operations shared by the NURBS curves of every dimension.
#include "kernel/nurbs/nurbs_curve_common.h"

#include <algorithm>

#include "core/array.h"
#include "core/serializable.h"
#include "core/string.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve_base.h"

namespace {

// The polyline tolerance rules: removal of coincident points clamps like every polyline query;
// the straightness test takes the zero tolerance for a negative distance tolerance.
constexpr KAM_ToleranceRule kStraightnessDistanceRule{KAM_ZERO_TOLERANCE, KAM_DEFAULT_TOLERANCE_RULE.smallest,
                                                      KAM_DEFAULT_TOLERANCE_RULE.largest};

}  // namespace

int NurbsCurveWrite(const KAM_Serializable& curve, const KAM_NurbsCurveBase& engine, KAM_BinaryWriter& writer) {
    if (!curve.EnsureRegistered()) return KAM_Serializable::kNotRegistered;
    return engine.Write(writer);
}

int NurbsCurveRead(const KAM_Serializable& curve, KAM_NurbsCurveBase& engine, KAM_BinaryReader& reader) {
    if (!curve.EnsureRegistered()) return KAM_Serializable::kNotRegistered;
    return engine.Read(reader);
}

bool NurbsCurveIsClosed(KAM_NurbsCurveBase& engine, double tolerance) { return engine.IsClosed(tolerance); }

bool NurbsCurveSetDomain(KAM_NurbsCurveBase& engine, const KAM_Interval& domain) {
    if (!engine.Knots().SetDomainInterval(domain)) return false;
    engine.InvalidateCache();
    return true;
}

bool NurbsCurveReverse(KAM_NurbsCurveBase& engine) { return engine.Reverse(); }

bool NurbsCurveTrim(KAM_NurbsCurveBase& engine, const KAM_Interval& domain, double tolerance) {
    return engine.Trim(domain, tolerance);
}

void NurbsCurveDump(const KAM_NurbsCurveBase& engine, KAM_String& text, bool append) { engine.Dump(text, append); }

void NurbsCurveInitFromKnots(KAM_NurbsCurveBase& engine, const KAM_KnotVector& knots) {
    KAM_Array<double> values;
    if (knots.GetKnots(values) && engine.Knots().SetKnots(values)) engine.InvalidateCache();
}

bool IsControlPolygonLinear(KAM_Point3d* points, int count, double distanceTolerance, double angleTolerance) {
    // Coincident consecutive points, from the end so that a run collapses onto its first point.
    const double removal = KAM_DEFAULT_TOLERANCE_RULE.Apply(distanceTolerance);
    for (int k = count - 2; k >= 0; --k) {
        if ((points[k + 1] - points[k]).Length() <= removal) {
            std::copy(points + k + 2, points + count, points + k + 1);
            --count;
        }
    }
    const double tol = kStraightnessDistanceRule.Apply(distanceTolerance);
    if (count < 2) return false;
    if (count > 3) {
        for (int k = 0; k + 1 < count; ++k)
            if ((points[k + 1] - points[k]).Length() < tol) return false;
    } else if ((points[count - 1] - points[0]).Length() < tol) {
        return false;
    }
    if (count == 2) return true;
    const double angle = KAM_STRAIGHTNESS_ANGLE_RULE.Apply(angleTolerance);
    double sum = 0.0;
    for (int k = 1; k + 1 < count; ++k) {
        const double a = AngleBetween3d(points[k] - points[k - 1], points[k + 1] - points[k]);
        sum += a;
        if (a > angle || sum > angle) return false;
    }
    return true;
}
