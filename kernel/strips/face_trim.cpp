// KAM_FaceTrim: the trim's curve, interval, direction, binary form and cached polyline.
#include "kernel/strips/face_trim.h"

#include <cmath>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_loop.h"

namespace {

// Angle tolerance (radians) of the straightness test behind the iso classification.
constexpr double kIsoAngleTolerance = 1e-4;

const KAM_Point2d kUnsetPoint2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};

// The kinds whose NURBS form the trim can take over exactly.
bool HasExactNurbsForm(const KAM_Curve2d& curve) {
    return KAM_KindCast<KAM_NurbsCurve2d>(&curve) || KAM_KindCast<KAM_PolylineCurve2d>(&curve);
}

KAM_Curve2d_ptr DuplicateCurve(const KAM_Curve2d_ptr& curve) {
    if (!curve) return KAM_Curve2d_ptr();
    return KAM_Curve2d_ptr(curve->Duplicate());
}

}  // namespace

KAM_FaceTrim::KAM_FaceTrim() : m_flags(kBadCurve) {}

KAM_FaceTrim::KAM_FaceTrim(const KAM_Curve2d_ptr& curve) {
    if (curve) SetCurveCopy(*curve);
    Validate(31);
}

KAM_FaceTrim::KAM_FaceTrim(const KAM_Curve2d& curve) {
    SetCurveCopy(curve);
    Validate(31);
}

KAM_FaceTrim::KAM_FaceTrim(const KAM_FaceTrim& other) : KAM_Geometry2d(other) { *this = other; }

KAM_FaceTrim& KAM_FaceTrim::operator=(const KAM_FaceTrim& other) {
    if (this == &other) return *this;
    m_curve = DuplicateCurve(other.m_curve);
    m_trimmed = DuplicateCurve(other.m_trimmed);
    m_interval = other.m_interval;
    m_reversed = other.m_reversed;
    Validate(31);
    ClearCachedPolyline();
    if (other.m_polyline && other.m_polylineSettings)
        SetCachedPolyline(other.m_polyline.get(), other.m_polylineSettings.get());
    return *this;
}

KAM_FaceTrim::~KAM_FaceTrim() = default;

void KAM_FaceTrim::SetCurveCopy(const KAM_Curve2d& curve) {
    m_curve = KAM_Curve2d_ptr(curve.Duplicate());
    m_trimmed.Reset();
    m_interval = curve.Domain();
    m_reversed = false;
}

int KAM_FaceTrim::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    if (!m_curve) return kNoCurve;
    int total = m_curve->WriteElement(writer);
    if (total <= 0) return kCurveFailed;
    int bytes = writer.WriteBool(bool(m_trimmed));
    if (bytes <= 0) return kFlagFailed;
    total += bytes;
    if (m_trimmed) {
        bytes = m_trimmed->WriteElement(writer);
        if (bytes <= 0) return kCopyFailed;
        total += bytes;
    }
    bytes = writer.WriteDouble(m_interval.Min());
    if (bytes <= 0) return kStartFailed;
    total += bytes;
    bytes = writer.WriteDouble(m_interval.Max());
    if (bytes <= 0) return kEndFailed;
    total += bytes;
    bytes = writer.WriteBool(m_reversed);
    if (bytes <= 0) return kReversedFailed;
    return total + bytes;
}

int KAM_FaceTrim::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    KAM_Serializable_ptr element;
    int total = reader.ReadElement(element);
    if (total <= 0) return kCurveFailed;
    KAM_Curve2d_ptr curve(element);
    if (!curve) return kNotPlaneCurve;
    bool hasCopy = false;
    int bytes = reader.ReadBool(hasCopy);
    if (bytes <= 0) return kFlagFailed;
    total += bytes;
    if (hasCopy) {
        KAM_Serializable_ptr copyElement;
        bytes = reader.ReadElement(copyElement);
        if (bytes <= 0) return kCopyFailed;
        if (!KAM_Curve2d_ptr(copyElement)) return kCopyNotPlaneCurve;
        total += bytes;
    }
    double t0 = KAM_UNSET_VALUE, t1 = KAM_UNSET_VALUE;
    bytes = reader.ReadDouble(t0);
    if (bytes <= 0) return kStartFailed;
    total += bytes;
    bytes = reader.ReadDouble(t1);
    if (bytes <= 0) return kEndFailed;
    total += bytes;
    // The copy read is not kept: it is made again from the curve over the interval.
    m_curve = curve;
    m_trimmed.Reset();
    m_interval = KAM_Interval();
    ClearCachedPolyline();
    if (!SetInterval(KAM_Interval(t0, t1))) return kIntervalRefused;
    bool reversed = false;
    bytes = reader.ReadBool(reversed);
    if (bytes <= 0) return kReversedFailed;
    SetReversed(reversed);
    return total + bytes;
}

KAM_Geometry_ptr KAM_FaceTrim::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_FaceTrim(*this)); }

bool KAM_FaceTrim::GetBoundingBox(KAM_BoundingBox2d& box) const {
    if (!m_curve || !m_curve->IsValid()) return false;
    if (!m_interval.IsSet() || m_interval.t0 == m_interval.t1) return false;
    const KAM_Interval domain = m_curve->Domain();
    if (!domain.Includes(m_interval.t0) || !domain.Includes(m_interval.t1)) return false;
    return (m_trimmed ? *m_trimmed : *m_curve).GetBoundingBox(box);
}

bool KAM_FaceTrim::Transform(const KAM_Matrix3x3& map) {
    if (!m_curve || !m_curve->Transform(map)) return false;
    ClearCachedPolyline();
    const bool updated = UpdateTrimmedCurve();
    if (updated) Validate(31);
    return updated;
}

int KAM_FaceTrim::Validate(int) {
    int flags = 0;
    if (!m_loop) flags |= kNoLoop;
    if (!m_curve || !m_curve->IsValid()) {
        flags |= kBadCurve;
    } else if (!m_interval.IsSet() || m_interval.t0 == m_interval.t1 || !m_curve->Domain().Includes(m_interval)) {
        flags |= kBadInterval;
    }
    m_flags = flags;
    return flags;
}

KAM_Curve2d_ptr KAM_FaceTrim::Curve() const { return m_trimmed ? m_trimmed : m_curve; }

KAM_Point2d KAM_FaceTrim::StartPoint() const {
    const KAM_Curve2d* used = m_trimmed ? m_trimmed.Get() : m_curve.Get();
    if (!used) return kUnsetPoint2d;
    return m_reversed ? used->PointAtEnd() : used->PointAtStart();
}

KAM_Point2d KAM_FaceTrim::EndPoint() const {
    const KAM_Curve2d* used = m_trimmed ? m_trimmed.Get() : m_curve.Get();
    if (!used) return kUnsetPoint2d;
    return m_reversed ? used->PointAtStart() : used->PointAtEnd();
}

KAM_NurbsCurve2d_ptr KAM_FaceTrim::ToNurbsCurve() const {
    if (!IsValid()) return KAM_NurbsCurve2d_ptr();
    const KAM_Curve2d& used = m_trimmed ? *m_trimmed : *m_curve;
    if (!HasExactNurbsForm(used)) return KAM_NurbsCurve2d_ptr();
    KAM_NurbsCurve2d_ptr nurbs = used.ToNurbsCurve();
    if (!nurbs || (m_reversed && !nurbs->Reverse())) return KAM_NurbsCurve2d_ptr();
    return nurbs;
}

int KAM_FaceTrim::IsoFlags() const {
    const KAM_Curve2d* used = m_trimmed ? m_trimmed.Get() : m_curve.Get();
    if (!used || !used->IsLinear(KAM_ZERO_TOLERANCE, kIsoAngleTolerance)) return 0;
    const KAM_Point2d s = StartPoint(), e = EndPoint();
    const double du = std::fabs(e.x - s.x), dv = std::fabs(e.y - s.y);
    KAM_Surface_ptr surface;
    if (m_loop && m_loop->Face()) surface = m_loop->Face()->Surface();
    const auto side = [&](int direction, double at) {
        if (!surface) return 0;
        const KAM_Interval domain = surface->Domain(direction);
        if (std::fabs(at - domain.Min()) <= KAM_ZERO_TOLERANCE) return kIsoAtMinimum;
        if (std::fabs(at - domain.Max()) <= KAM_ZERO_TOLERANCE) return kIsoAtMaximum;
        return 0;
    };
    if (dv > du && du <= KAM_ZERO_TOLERANCE) return kIsoConstantU | side(0, s.x);
    if (dv <= KAM_ZERO_TOLERANCE) return kIsoConstantV | side(1, s.y);
    return 0;
}

bool KAM_FaceTrim::SetInterval(const KAM_Interval& interval) {
    if (!m_curve || !interval.IsSet() || interval.t0 == interval.t1) return false;
    if (!m_curve->Domain().Includes(interval)) return false;
    const KAM_Interval previous = m_interval;
    const KAM_Curve2d_ptr previousCopy = m_trimmed;
    m_interval = interval;
    if (!UpdateTrimmedCurve()) {
        // A refused trim leaves the trim as it was: an interval kept without its copy would be
        // written, but its reader refuses it.
        m_interval = previous;
        m_trimmed = previousCopy;
        return false;
    }
    if (interval != previous) ClearCachedPolyline();
    return true;
}

bool KAM_FaceTrim::UpdateTrimmedCurve() {
    if (m_loop) m_loop->InvalidatePolygon();
    if (!m_curve) {
        m_trimmed.Reset();
        return false;
    }
    const KAM_Interval domain = m_curve->Domain();
    const KAM_Interval wanted(m_interval.Min(), m_interval.Max());
    if (domain.Min() == wanted.t0 && domain.Max() == wanted.t1) {  // exact: no copy is needed
        m_trimmed.Reset();
        return true;
    }
    KAM_Curve2d_ptr copy = DuplicateCurve(m_curve);
    // A trim can succeed on a copy it leaves degenerate (a polyline piece shorter than its point
    // tolerance): that copy would be the trim's used curve, and nothing evaluates on it.
    if (!copy || !copy->Trim(wanted, KAM_PARAMETER_TOLERANCE) || !copy->IsValid()) {
        m_trimmed.Reset();
        return false;
    }
    m_trimmed = copy;
    return true;
}

bool KAM_FaceTrim::SetEndPoints(const KAM_Point2d& start, const KAM_Point2d& end, bool revalidate) {
    const KAM_Curve2d* used = m_trimmed ? m_trimmed.Get() : m_curve.Get();
    if (!used || !HasExactNurbsForm(*used)) return false;
    KAM_NurbsCurve2d_ptr nurbs = used->ToNurbsCurve();
    if (!nurbs || !nurbs->Engine().ClampEnd(-1)) return false;
    const KAM_Point2d& first = m_reversed ? end : start;
    const KAM_Point2d& last = m_reversed ? start : end;
    if (!nurbs->SetCV(0, first) || !nurbs->SetCV(nurbs->Count() - 1, last)) return false;
    // The new curve is the used part alone, so the interval becomes its whole domain.
    m_curve = nurbs;
    m_trimmed.Reset();
    m_interval = nurbs->Domain();
    ClearCachedPolyline();
    (void)UpdateTrimmedCurve();  // the interval is the whole domain: this only releases the copy
    if (revalidate) Validate(31);
    return true;
}

void KAM_FaceTrim::SetReversed(bool reversed) {
    if (reversed != m_reversed && m_loop) m_loop->InvalidatePolygon();
    m_reversed = reversed;
}

// Every edit of the curve passes through here or UpdateTrimmedCurve: the owning loop's polygon goes too.
void KAM_FaceTrim::SetCachedPolyline(const KAM_PolylineCurve2d* polyline,
                                     const KAM_FaceTrimPolylineSettings* settings) {
    if (m_loop) m_loop->InvalidatePolygon();
    m_polyline.reset(polyline ? new KAM_PolylineCurve2d(*polyline) : nullptr);
    m_polylineSettings.reset(settings ? new KAM_FaceTrimPolylineSettings(*settings) : nullptr);
}

void KAM_FaceTrim::ClearCachedPolyline() {
    if (m_loop) m_loop->InvalidatePolygon();
    m_polyline.reset();
    m_polylineSettings.reset();
}
