// KAM_FlangeSurfaceCreator: ruled flanges grown from chains of edges, with mitred corners at kinks.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "core/base_unknown.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"

// A ruled NURBS surface from each chained edge to a free edge `m_length` away in the chosen
// direction, optionally turned about the edge tangent and spread to both sides. The caller writes the
// fields, calls Create and copies the results out.
class KAM_FlangeSurfaceCreator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_FlangeSurfaceCreator)
public:
    // Direction modes; any other value acts as kAlongZ.
    static constexpr int kSurfaceNormal = 0;
    static constexpr int kAlongX = 1;
    static constexpr int kAlongY = 2;
    static constexpr int kAlongZ = 3;
    static constexpr int kAlongVector = 5;

    KAM_FlangeSurfaceCreator();
    ~KAM_FlangeSurfaceCreator() override;

    // Chains the strips (replacing them by the chains when that succeeds), then builds every
    // chain's flange, recording per chain whether it was built; false when no surface was made.
    [[nodiscard]] bool Create();
    // A copy of the results.
    KAM_ArrayHolder<KAM_Surface_ptr> ResultSurfaces() const;

    double m_gapTolerance = 0.01;                 // chaining gap and closed-curve tests
    double m_angleTolerance = 3.141592653589793;  // chaining angle: any
    double m_approximationTolerance = 0.001;      // 0 or less: the plain curve approximation
    bool m_smoothKnots = false;
    int m_directionMode = kSurfaceNormal;
    KAM_Point3d m_directionVector{0.0, 0.0, 0.0};
    double m_length = 5.0;
    double m_angle = 0.0;          // about the edge tangent, radians
    double m_bothSides = 0.0;      // non-zero: to both sides of the edge
    double m_singleSurface = 0.0;  // with both sides: one surface across it
    KAM_ObjectArray<KAM_Strip_ptr> m_strips;
    KAM_ObjectArray<KAM_Surface_ptr> m_resultSurfaces;
    // Per chain Create attempted, in chain order: whether its flange was built.
    KAM_Array<bool> m_chainsBuilt;
};
KAM_DECLARE_PTR(KAM_FlangeSurfaceCreator);

// Builds the flange of one strip and appends its one or two surfaces to the creator's results;
// nothing when no base curve can be made or a piece's fit fails.
void CreateFlangeSurface(KAM_FlangeSurfaceCreator& creator, const KAM_Strip_ptr& strip);
