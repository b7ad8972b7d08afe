// KAM_SumSurface: binary form, evaluation, trim, transposition and NURBS form.
#include "kernel/strips/sum_surface.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/strip.h"

namespace {

// Orders evaluated without touching the heap.
constexpr int kStackOrder = 8;

// The clamps of IsClosed, Trim and IsSameSurface; zero is held like a positive value.
constexpr KAM_ToleranceRule SumSurfaceRule(double byDefault) {
    return {byDefault, KAM_SumSurface::kMinTolerance, KAM_SumSurface::kMaxTolerance, KAM_ToleranceRule::Zero::kHeld};
}
constexpr KAM_ToleranceRule kClosedRule = SumSurfaceRule(KAM_ZERO_TOLERANCE);
constexpr KAM_ToleranceRule kTrimRule = SumSurfaceRule(KAM_PARAMETER_TOLERANCE);
constexpr KAM_ToleranceRule kSameRule = SumSurfaceRule(KAM_SumSurface::kDefaultSameTolerance);

bool IsSetPoint(const KAM_Point3d& p) { return KAM_IsSet(p.x) || KAM_IsSet(p.y) || KAM_IsSet(p.z); }

bool HasUnset(const KAM_BoundingBox& box) {
    const double v[6] = {box.m_min.x, box.m_min.y, box.m_min.z, box.m_max.x, box.m_max.y, box.m_max.z};
    for (double x : v)
        if (KAM_IsUnset(x) || KAM_IsExactly(x, -KAM_UNSET_VALUE)) return true;
    return false;
}

KAM_Xform Translation(const KAM_Point3d& d) {
    KAM_Xform x;
    x.m[0][3] = d.x;
    x.m[1][3] = d.y;
    x.m[2][3] = d.z;
    return x;
}

}  // namespace

KAM_SumSurface::KAM_SumSurface(const KAM_SumSurface& other) : KAM_Surface(other) { *this = other; }

KAM_SumSurface& KAM_SumSurface::operator=(const KAM_SumSurface& other) {
    if (this == &other) return *this;
    SetCurve1(other.m_curve1);
    SetCurve2(other.m_curve2);
    m_basePoint = other.m_basePoint;
    m_transposed = other.m_transposed;
    return *this;
}

KAM_Curve3d_ptr KAM_SumSurface::GetCurve1() const {
    return m_curve1 ? KAM_Curve3d_ptr(m_curve1->Duplicate()) : KAM_Curve3d_ptr();
}

KAM_Curve3d_ptr KAM_SumSurface::GetCurve2() const {
    return m_curve2 ? KAM_Curve3d_ptr(m_curve2->Duplicate()) : KAM_Curve3d_ptr();
}

void KAM_SumSurface::SetCurve1(const KAM_Curve3d_ptr& curve) {
    m_curve1 = curve ? KAM_Curve3d_ptr(curve->Duplicate()) : KAM_Curve3d_ptr();
    m_box = KAM_BoundingBox();
}

void KAM_SumSurface::SetCurve2(const KAM_Curve3d_ptr& curve) {
    m_curve2 = curve && curve->IsValid() ? KAM_Curve3d_ptr(curve->Duplicate()) : KAM_Curve3d_ptr();
    m_box = KAM_BoundingBox();
}

int KAM_SumSurface::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    if (!m_curve1) return kCurve1NotWritten;
    int total = m_curve1->WriteElement(writer);
    if (total < 0) return kCurve1NotWritten;
    if (!m_curve2) return kCurve2NotWritten;
    int n = m_curve2->WriteElement(writer);
    if (n < 0) return kCurve2NotWritten;
    total += n;
    if ((n = writer.WritePoint3d(m_basePoint)) < 0) return kPointNotWritten;
    total += n;
    if ((n = writer.WriteBool(m_transposed)) < 0) return kFlagNotWritten;
    return total + n;
}

int KAM_SumSurface::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    KAM_Serializable_ptr first, second;
    int total = reader.ReadElement(first);
    if (total < 0) return kCurve1Unreadable;
    const KAM_Curve3d_ptr curve1(first);
    if (!curve1) return kCurve1NotSpaceCurve;
    int n = reader.ReadElement(second);
    if (n < 0) return kCurve2Unreadable;
    total += n;
    const KAM_Curve3d_ptr curve2(second);
    if (!curve2) return kCurve2NotSpaceCurve;
    KAM_Point3d base;
    if ((n = reader.ReadPoint3d(base)) < 0) return kPointUnreadable;
    total += n;
    bool transposed = false;
    if ((n = reader.ReadBool(transposed)) < 0) return kFlagUnreadable;
    m_curve1 = curve1;
    m_curve2 = curve2;
    m_basePoint = base;
    m_transposed = transposed;
    m_box = KAM_BoundingBox();
    return total + n;
}

bool KAM_SumSurface::IsValid() const {
    return m_curve1 && m_curve1->IsValid() && m_curve2 && m_curve2->IsValid() && IsSetPoint(m_basePoint);
}

KAM_Geometry_ptr KAM_SumSurface::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_SumSurface(*this)); }

KAM_Curve3d* KAM_SumSurface::CurveOf(int direction) const {
    if (direction != 0 && direction != 1) return nullptr;
    KAM_Curve3d* c = (direction == 1) == m_transposed ? m_curve1.Get() : m_curve2.Get();
    return c && c->IsValid() ? c : nullptr;
}

bool KAM_SumSurface::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox();
    if (!IsValid()) return false;
    std::lock_guard<std::mutex> lock(m_boxMutex);
    if (HasUnset(m_box)) {
        KAM_BoundingBox b1, b2;
        if (!m_curve1->GetBoundingBox(b1) || !m_curve2->GetBoundingBox(b2)) return false;
        // Every point is C1(u) + C2(v) - P, so the sum of the two boxes holds the surface; the boxes
        // of the four boundary curves alone miss an interior bulge of both curves.
        if (b1.IsEmpty() || b2.IsEmpty()) return false;
        KAM_BoundingBox merged(b1.m_min + b2.m_min - m_basePoint, b1.m_max + b2.m_max - m_basePoint);
        m_box = merged;
    }
    box = m_box;
    return true;
}

bool KAM_SumSurface::Transform(const KAM_Xform& xform) {
    if (!IsValid()) return false;
    m_box = KAM_BoundingBox();
    if (!m_curve1->Transform(xform) || !m_curve2->Transform(xform)) return false;
    xform.TransformPoint(m_basePoint, m_basePoint);
    return true;
}

bool KAM_SumSurface::IsClosed(int direction, double tolerance) const {
    const KAM_Curve3d* c = CurveOf(direction);
    return c && c->IsClosed(kClosedRule.Apply(tolerance));
}

bool KAM_SumSurface::IsPeriodic(int direction) const {
    const KAM_Curve3d* c = CurveOf(direction);
    return c && c->IsPeriodic();
}

KAM_Interval KAM_SumSurface::Domain(int direction) const {
    const KAM_Curve3d* c = CurveOf(direction);
    return c ? c->Domain() : KAM_Interval();
}

bool KAM_SumSurface::SetDomain(int direction, const KAM_Interval& domain) {
    KAM_Curve3d* c = CurveOf(direction);
    if (!c || !domain.IsSet() || KAM_IsExactly(domain.t0, domain.t1)) return false;
    return c->SetDomain(domain);
}

bool KAM_SumSurface::Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const {
    if (n < 0 || !IsValid() || !values) return false;
    const int total = (n + 1) * (n + 2) / 2;
    for (int i = 0; i < 3 * total; ++i) values[i] = 0.0;
    double onStack[2][3 * (kStackOrder + 1)];
    std::vector<double> onHeap;
    double* c1 = onStack[0];
    double* c2 = onStack[1];
    if (n > kStackOrder) {
        onHeap.resize(6 * (n + 1));
        c1 = onHeap.data();
        c2 = c1 + 3 * (n + 1);
    }
    const bool first = m_transposed ? m_curve1->Evaluate(v, c1, n, sideV) : m_curve1->Evaluate(u, c1, n, sideU);
    const bool second = m_transposed ? m_curve2->Evaluate(u, c2, n, sideU) : m_curve2->Evaluate(v, c2, n, sideV);
    if (!first || !second) return false;
    values[0] = c1[0] + c2[0] - m_basePoint.x;
    values[1] = c1[1] + c2[1] - m_basePoint.y;
    values[2] = c1[2] + c2[2] - m_basePoint.z;
    for (int k = 1; k <= n; ++k) {
        double* block = values + 3 * (k * (k + 1) / 2);
        double* along1 = block + 3 * (m_transposed ? k : 0);
        double* along2 = block + 3 * (m_transposed ? 0 : k);
        for (int i = 0; i < 3; ++i) {
            along1[i] = c1[3 * k + i];
            along2[i] = c2[3 * k + i];
        }
    }
    return true;
}

bool KAM_SumSurface::Reverse(int direction) {
    KAM_Curve3d* c = CurveOf(direction);
    return c && c->Reverse();
}

bool KAM_SumSurface::Trim(int direction, const KAM_Interval& domain, double tolerance) {
    KAM_Curve3d* c = CurveOf(direction);
    if (!c || !domain.IsSet() || KAM_IsExactly(domain.t0, domain.t1) || !c->Domain().Includes(domain)) return false;
    const bool trimmed = c->Trim(domain, kTrimRule.Apply(tolerance));
    m_box = KAM_BoundingBox();
    return trimmed;
}

bool KAM_SumSurface::Transpose() {
    if (!IsValid()) return false;
    m_transposed = !m_transposed;
    return IsValid();
}

bool KAM_SumSurface::IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const {
    if (!IsValid() || (direction != 0 && direction != 1)) return false;
    const bool ofCurve1 = (direction == 1) == m_transposed;
    const KAM_Curve3d_ptr& fixed = ofCurve1 ? m_curve1 : m_curve2;
    const KAM_Curve3d_ptr& running = ofCurve1 ? m_curve2 : m_curve1;
    KAM_Point3d q;
    if (!fixed->EvPoint(parameter, q, 0)) return false;
    KAM_Curve3d_ptr copy(running->Duplicate());
    if (!copy) return false;
    out = copy;
    return copy->Transform(Translation(q - m_basePoint));
}

bool KAM_SumSurface::IsSameSurface(const KAM_SumSurface& other, double tolerance) const {
    if (this == &other) return true;
    const double t = kSameRule.Apply(tolerance);
    if (!IsValid() || !other.IsValid()) return false;
    if (!(m_basePoint == other.m_basePoint) || m_transposed != other.m_transposed) return false;
    const KAM_NurbsCurve3d_ptr a1(m_curve1), b1(other.m_curve1), a2(m_curve2), b2(other.m_curve2);
    return a1 && b1 && a2 && b2 && a1->Engine().IsEqual(b1->Engine(), t) && a2->Engine().IsEqual(b2->Engine(), t);
}

bool KAM_SumSurface::SpeedRatiosAtKinks(int direction, KAM_Array<double>* oldParameters,
                                        KAM_Array<double>* newParameters) {
    if (!IsValid()) return false;
    KAM_Curve3d* c = CurveOf(direction);
    if (!c) return false;
    if (KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(c))
        return KAM_NurbsCurveBase::MatchSpeedAtKinks(nurbs->Engine(), oldParameters, newParameters);
    if (KAM_CompositeCurve3d* composite = KAM_KindCast<KAM_CompositeCurve3d>(c))
        return composite->MatchSpeedAtKinks(oldParameters, newParameters);
    if (KAM_Strip* strip = KAM_KindCast<KAM_Strip>(c)) return strip->MatchSpeedAtKinks(oldParameters, newParameters);
    if (oldParameters && newParameters) {
        const KAM_Interval d = c->Domain();
        oldParameters->SetCount(0);
        oldParameters->Append(d.t0);
        oldParameters->Append(d.t1);
        *newParameters = *oldParameters;
    }
    return true;
}

bool KAM_SumSurface::IsSameSurface(const KAM_Surface& other, double tolerance) const {
    const KAM_SumSurface* b = KAM_SameKindAs(*this, other);
    return b && IsSameSurface(*b, tolerance);
}
