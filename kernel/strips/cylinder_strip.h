// KAM_CylinderStrip: a plain curve swept along one fixed direction, S(u, v) = C(v) + u D.
#pragma once

#include "kernel/strips/curve_strip.h"

// The strip of a general cylinder S(u, v) = C(v) + u D whose rulings all have the direction D: it
// gives a plain curve cross-boundary derivatives up to order 4 (Su = D, every other partial with a u
// derivative zero). The held-curve operations are those of the curve strip; the kind answers neither
// to "KAM_CurveStrip" nor to joins. With the perpendicular-cross flag the strip frame's cross
// direction is the unit T x N instead of D. Not serialisable.
class KAM_CylinderStrip : public KAM_CurveStrip {
    KAM_DECLARE_KIND(KAM_CylinderStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry",
                     "KAM_Serializable")
public:
    // Order 4; the curve held by reference, D copied, the flag clear.
    KAM_CylinderStrip(const KAM_Curve3d_ptr& curve, const KAM_Point3d& direction);
    // The strip part, a duplicate of the curve, D and the flag.
    KAM_CylinderStrip(const KAM_CylinderStrip& other);
    ~KAM_CylinderStrip() override;

    KAM_Point3d Direction() const { return m_direction; }
    bool UsesPerpendicularCross() const { return m_perpendicularCross; }
    void SetPerpendicularCross(bool on) { m_perpendicularCross = on; }

    // Geometry: also |D|^2 above 2^-52.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // D by the 3x3 part first, whatever the validity; then samples and curve.
    bool Transform(const KAM_Xform& xform) override;

    // Strip
    void ConvertCurveToNurbs() override {}
    // The cylinder's own record: S, Su = D, the v partials of the curve, the rest zero.
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override;
    // The cylinder's record, or with the flag (n >= 1) the same surface in the directions across
    // (unit T x N) and along (unit T).
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override;
    // With the flag the frame turns with the tangent; without it, it only translates.
    bool FrameTurnAt(double t, int n, int side, const KAM_SurfaceDerivatives& frame, const KAM_CurveDerivatives2d& c,
                     KAM_StripFrameTurn& turn) const override;
    // Cylinder strips are not joined.
    [[nodiscard]] bool Append(const KAM_Strip_ptr&, bool, double) override { return false; }

private:
    KAM_Point3d m_direction;
    bool m_perpendicularCross = false;
};
KAM_DECLARE_PTR(KAM_CylinderStrip);
