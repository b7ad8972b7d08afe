// KAM_SumSurface: the translational surface C1(u) + C2(v) - P.
#pragma once

#include <mutex>

#include "core/array.h"
#include "kernel/base/bounding_box.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

// The translational surface S(u, v) = C1(u) + C2(v) - P, or C1(v) + C2(u) - P when transposed.
// Curve 1 belongs to the direction equal to the transposed flag, curve 2 to the other.
KAM_DECLARE_BUILDER(KAM_SumSurface);
class KAM_SumSurface : public KAM_Surface {
    KAM_DECLARE_KIND(KAM_SumSurface, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_SumSurface, 205, 1)
public:
    // Tolerance clamps of IsClosed, Trim and IsSameSurface.
    static constexpr double kMinTolerance = 1e-6;
    static constexpr double kMaxTolerance = 0.1;
    static constexpr double kDefaultSameTolerance = 1e-5;

    // No curves, the base point unset.
    KAM_SumSurface() = default;
    // Through SetCurve1 and SetCurve2 of the other's curves.
    KAM_SumSurface(const KAM_SumSurface& other);
    KAM_SumSurface& operator=(const KAM_SumSurface& other);
    ~KAM_SumSurface() override = default;

    // Copies of the stored curves; empty when there is none.
    KAM_Curve3d_ptr GetCurve1() const;
    KAM_Curve3d_ptr GetCurve2() const;
    // The stored curve that carries a direction (no copy); null for a bad direction or an invalid curve.
    const KAM_Curve3d* CarrierCurve(int direction) const override { return CurveOf(direction); }
    // Stores a copy of any non-empty curve; an empty pointer removes curve 1.
    void SetCurve1(const KAM_Curve3d_ptr& curve);
    // Stores a copy of a valid curve; an empty pointer or an invalid curve removes curve 2.
    void SetCurve2(const KAM_Curve3d_ptr& curve);

    // Body: curve 1 and curve 2 as elements, the base point, the flag as '1' or '0'. The bytes,
    // kNotRegistered or the code of the failing step. A failed read leaves the surface as it was.
    // The cached box is not stored.
    static constexpr int kCurve1NotWritten = -2;  // also missing
    static constexpr int kCurve2NotWritten = -3;  // also missing
    static constexpr int kPointNotWritten = -4;
    static constexpr int kFlagNotWritten = -5;
    static constexpr int kCurve1Unreadable = -2;
    static constexpr int kCurve1NotSpaceCurve = -3;
    static constexpr int kCurve2Unreadable = -4;
    static constexpr int kCurve2NotSpaceCurve = -5;
    static constexpr int kPointUnreadable = -6;
    static constexpr int kFlagUnreadable = -7;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Both curves valid and the base point set.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The sum of the curves' boxes less P, cached until a curve changes.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    bool Transform(const KAM_Xform& xform) override;

    bool IsClosed(int direction, double tolerance) const override;
    bool IsPeriodic(int direction) const override;
    KAM_Interval Domain(int direction) const override;
    [[nodiscard]] bool SetDomain(int direction, const KAM_Interval& domain) override;
    // Pure partials from the two curves; mixed partials are zero. False for n < 0.
    [[nodiscard]] bool Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const override;
    bool Reverse(int direction) override;
    [[nodiscard]] bool Trim(int direction, const KAM_Interval& domain, double tolerance) override;
    bool Transpose() override;
    // The other direction's curve moved by the point of this direction's curve less P.
    bool IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const override;

    // Equal base points and flags, NURBS curves pairwise equal within the tolerance; other curve
    // kinds always compare false.
    bool IsSameSurface(const KAM_SumSurface& other, double tolerance) const;
    bool IsSameSurface(const KAM_Surface& other, double tolerance) const override;
    // Reparametrises the direction's curve so that its speed is continuous at its kinks.
    [[nodiscard]] bool SpeedRatiosAtKinks(int direction, KAM_Array<double>* oldParameters,
                                          KAM_Array<double>* newParameters);

    KAM_Point3d m_basePoint = KAM_UNSET_POINT;
    bool m_transposed = false;

private:
    // The curve of a direction; null for a bad direction.
    KAM_Curve3d* CurveOf(int direction) const;

    KAM_Curve3d_ptr m_curve1;
    KAM_Curve3d_ptr m_curve2;
    // Filled on first use by const calls, which threads may make at once on a shared surface.
    mutable std::mutex m_boxMutex;
    mutable KAM_BoundingBox m_box;
};
KAM_DECLARE_PTR(KAM_SumSurface);
