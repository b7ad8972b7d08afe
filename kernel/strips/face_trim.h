// KAM_FaceTrim: one element of a face loop, a parameter-plane curve over part of its domain.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"

class KAM_FaceLoop;

// The five values a user of the cached polyline made it with; the trim only keeps and copies them.
struct KAM_FaceTrimPolylineSettings {
    double m_values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
};

// One element of a face loop: a curve of the surface's parameter plane, used over a part of its
// domain (the interval) and in either direction (reversed). A trim is free until a loop takes it and
// points it back to itself. The curve is always the trim's own copy; when the interval is less than
// the curve's domain, a trimmed copy of the curve over the interval is kept beside it.
KAM_DECLARE_BUILDER(KAM_FaceTrim);
class KAM_FaceTrim : public KAM_Geometry2d {
    KAM_DECLARE_KIND(KAM_FaceTrim, "KAM_Geometry2d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_FaceTrim, 203, 1)
public:
    // Validation flag bits; 0 is a valid trim.
    static constexpr int kNoLoop = 1;
    static constexpr int kBadCurve = 2;
    static constexpr int kBadInterval = 4;  // checked only when the curve is good
    // Iso flag bits.
    static constexpr int kIsoConstantU = 1;
    static constexpr int kIsoConstantV = 2;
    static constexpr int kIsoAtMinimum = 4;
    static constexpr int kIsoAtMaximum = 8;

    // Construction
    // No curve, an unset interval, flags kBadCurve: what the builder makes before Read.
    KAM_FaceTrim();
    // A duplicate of the curve (none when the duplicate is no plane curve) over the curve's whole
    // domain, not reversed, free; the flags are validated at once.
    explicit KAM_FaceTrim(const KAM_Curve2d_ptr& curve);
    explicit KAM_FaceTrim(const KAM_Curve2d& curve);
    // Duplicates of the curves, the interval, the reversed flag and the cached polyline with its
    // settings (only when both are present); the copy is free and validated.
    KAM_FaceTrim(const KAM_FaceTrim& other);
    KAM_FaceTrim& operator=(const KAM_FaceTrim& other);
    ~KAM_FaceTrim() override;

    // Binary body: the curve element, "1"/"0" and the trimmed copy's element after "1", the
    // interval's smaller and larger end, "1"/"0" for reversed. The bytes, kNotRegistered or the
    // code of the failing step. Read keeps the flags (the builder's kBadCurve) until a loop
    // validates the trim, and rebuilds the trimmed copy from the curve.
    static constexpr int kCurveFailed = -2;
    static constexpr int kFlagFailed = -3;
    static constexpr int kCopyFailed = -4;  // the trimmed copy's element
    static constexpr int kStartFailed = -5;
    static constexpr int kEndFailed = -6;
    static constexpr int kReversedFailed = -7;
    static constexpr int kNoCurve = -11;            // Write
    static constexpr int kNotPlaneCurve = -11;      // Read: the curve element
    static constexpr int kCopyNotPlaneCurve = -12;  // Read
    static constexpr int kIntervalRefused = -13;    // Read
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Geometry
    bool IsValid() const override { return m_flags == 0; }
    KAM_Geometry_ptr Duplicate() const override;
    // The box of the used curve; false unless the curve is valid and the interval set, proper and
    // inside its domain.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox2d& box) const override;
    // Maps the curve and rebuilds the trimmed copy; validates after a successful rebuild.
    [[nodiscard]] bool Transform(const KAM_Matrix3x3& map) override;

    // Validation
    int ValidationFlags() const { return m_flags; }
    // Recomputes the flags; every check is made whatever the mask.
    int Validate(int checkMask);

    // Queries
    // The used curve: the trimmed copy when there is one, else the curve (new reference).
    KAM_Curve2d_ptr Curve() const;
    // The whole curve and the trimmed copy as stored (new references; the copy may be empty).
    KAM_Curve2d_ptr BaseCurve() const { return m_curve; }
    KAM_Curve2d_ptr TrimmedCurve() const { return m_trimmed; }
    // The used curve's start and end, exchanged for a reversed trim; unset without a curve.
    KAM_Point2d StartPoint() const;
    KAM_Point2d EndPoint() const;
    const KAM_Interval& Interval() const { return m_interval; }
    bool IsReversed() const { return m_reversed; }
    KAM_FaceLoop* Loop() const { return m_loop; }
    // The used curve in NURBS form, reversed for a reversed trim; empty for an invalid trim or a
    // curve kind other than NURBS and polyline curves.
    KAM_NurbsCurve2d_ptr ToNurbsCurve() const;
    // The trim as an iso-parameter line of its face's surface: kIsoConstantU or kIsoConstantV,
    // with kIsoAtMinimum or kIsoAtMaximum added when the line lies on that end of the surface's
    // domain; 0 for a trim that is not straight or not axis-parallel.
    int IsoFlags() const;
    int GetIsoType() const { return IsoFlags(); }

    // Edits
    // The loop that owns the trim (not counted); set by the loop.
    void SetLoop(KAM_FaceLoop* loop) { m_loop = loop; }
    void SetReversed(bool reversed);
    // Refuses an interval with an unset end, equal ends or an end outside the curve's domain;
    // otherwise stores it and rebuilds the trimmed copy. When the curve refuses the trim, the
    // interval and the copy stay as they were and the answer is false.
    [[nodiscard]] bool SetInterval(const KAM_Interval& interval);
    // Releases the trimmed copy when the interval is the curve's domain, else makes it again from
    // the curve; false when there is no curve, or the trim fails or leaves a copy that is not valid
    // (the copy is then released).
    [[nodiscard]] bool UpdateTrimmedCurve();
    // The used curve becomes a clamped NURBS curve whose first and last control points are moved to
    // the trim's new start and end (in loop direction); false, and nothing changes, for a curve
    // kind other than NURBS and polyline curves or a failed edit.
    [[nodiscard]] bool SetEndPoints(const KAM_Point2d& start, const KAM_Point2d& end, bool revalidate);

    // The polyline its users keep for this trim, and the settings they made it with; null when
    // there is none. Any change of the curve drops it.
    const KAM_PolylineCurve2d* CachedPolyline() const { return m_polyline.get(); }
    const KAM_FaceTrimPolylineSettings* CachedPolylineSettings() const { return m_polylineSettings.get(); }
    // Keeps copies of both (null drops that part).
    void SetCachedPolyline(const KAM_PolylineCurve2d* polyline, const KAM_FaceTrimPolylineSettings* settings);
    void ClearCachedPolyline();

private:
    void SetCurveCopy(const KAM_Curve2d& curve);

    int32_t m_flags = -1;
    KAM_FaceLoop* m_loop = nullptr;
    std::unique_ptr<KAM_PolylineCurve2d> m_polyline;
    std::unique_ptr<KAM_FaceTrimPolylineSettings> m_polylineSettings;
    KAM_Curve2d_ptr m_curve;
    KAM_Curve2d_ptr m_trimmed;
    KAM_Interval m_interval;
    bool m_reversed = false;
};
KAM_DECLARE_PTR(KAM_FaceTrim);
