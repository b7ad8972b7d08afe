// KAM_ON_Surf2MultSurfMatchingDiag: a surface edge against several neighbouring edges; every sample
// is measured against the reference whose space curve passes nearest.
#pragma once

#include "analysis/geometry/surface_matching_diag_base.h"
#include "core/array.h"

class KAM_ON_Surf2MultSurfMatchingDiag : public KAM_ON_SurfaceNeighbourDiagBase {
    KAM_DECLARE_KIND(KAM_ON_Surf2MultSurfMatchingDiag, "KAM_ON_SurfaceNeighbourDiagBase",
                     "KAM_ON_SurfaceMatchingDiagBase")

public:
    // Copies the pointers; owns neither the edge nor the references, which must outlive it.
    KAM_ON_Surf2MultSurfMatchingDiag(const ON_CurveOnSurface* edge, int count,
                                     const ON_CurveOnSurface* const* references);
    ~KAM_ON_Surf2MultSurfMatchingDiag() override;

    bool HasValidInput() const override;
    void Reset() override;
    bool GetOverlapInterval(ON_Interval& interval) const override;
    bool FindReferencePoints() override;

    bool GetTangencyDeviation(int i, double& value) const;
    bool GetCurvatureDeviation(int i, double& value) const;
    bool GetFlowDeviation(int i, double& value) const;
    bool GetG4Deviation(int i, double& value) const;
    bool GetGaussianDeviation(int i, double& value) const;
    // The reference sample i was matched to; -1 out of range.
    int GetReferenceIndex(int i) const;

    int m_referenceCount = 0;
    const ON_CurveOnSurface** m_references = nullptr;
    KAM_Array<int> m_referenceIndex{10};
    const ON_Surface* ReferenceSurface(int k) const override;

private:
    bool FindNearestReference(int k);
    void RefineReferences();
};
KAM_DECLARE_PTR(KAM_ON_Surf2MultSurfMatchingDiag);
