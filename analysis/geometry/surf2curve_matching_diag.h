// KAM_ON_Surf2CurveMatchingDiag and KAM_ON_Surf2MultCurveMatchingDiag: a surface edge against one or
// several plain curves, position only.
#pragma once

#include "analysis/geometry/surface_matching_diag_base.h"
#include "core/array.h"

class ON_Curve;

class KAM_ON_Surf2CurveMatchingDiag : public KAM_ON_SurfaceMatchingDiagBase {
    KAM_DECLARE_KIND(KAM_ON_Surf2CurveMatchingDiag, "KAM_ON_SurfaceMatchingDiagBase")

public:
    // Owns neither the edge nor the curve.
    KAM_ON_Surf2CurveMatchingDiag(const ON_CurveOnSurface* edge, const ON_Curve* curve);
    ~KAM_ON_Surf2CurveMatchingDiag() override;

    bool HasValidInput() const override;
    // Only position is ever computed: true only for bits exactly 1 once it is.
    bool IsComputed(int bits) const override;
    bool GetOverlapInterval(ON_Interval& interval) const override;
    bool FindReferencePoints() override;
    bool ComputeDeviations(int bits) override;

    const ON_Curve* m_neighbour = nullptr;
    bool m_ownsNeighbour = false;
};

class KAM_ON_Surf2MultCurveMatchingDiag : public KAM_ON_SurfaceMatchingDiagBase {
    KAM_DECLARE_KIND(KAM_ON_Surf2MultCurveMatchingDiag, "KAM_ON_SurfaceMatchingDiagBase")

public:
    // Copies the pointers; owns neither the edge nor the curves.
    KAM_ON_Surf2MultCurveMatchingDiag(const ON_CurveOnSurface* edge, int count, const ON_Curve* const* curves);
    ~KAM_ON_Surf2MultCurveMatchingDiag() override;

    bool HasValidInput() const override;
    bool IsComputed(int bits) const override;
    void Reset() override;
    bool GetOverlapInterval(ON_Interval& interval) const override;
    bool FindReferencePoints() override;
    bool ComputeDeviations(int bits) override;

    // The nearest curve of sample i; -1 out of range.
    int GetNearestCurve(int i) const;

    int m_curveCount = 0;
    const ON_Curve** m_curves = nullptr;
    bool m_ownsCurves = false;  // never set
    KAM_Array<int> m_nearestCurve{10};
};
