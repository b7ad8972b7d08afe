// KAM_ON_Surf2MultSurfMatchingDiag: a surface edge against several neighbouring edges; every sample
// is measured against the reference whose space curve passes nearest.
#pragma once

#include "analysis/geometry/surface_matching_diag_base.h"
#include "core/array.h"

class KAM_ON_Surf2MultSurfMatchingDiag : public KAM_ON_SurfaceMatchingDiagBase {
    KAM_DECLARE_KIND(KAM_ON_Surf2MultSurfMatchingDiag, "KAM_ON_SurfaceMatchingDiagBase")

public:
    // Copies the pointers; owns neither the edge nor the references, which must outlive it.
    KAM_ON_Surf2MultSurfMatchingDiag(const ON_CurveOnSurface* edge, int count,
                                     const ON_CurveOnSurface* const* references);
    ~KAM_ON_Surf2MultSurfMatchingDiag() override;

    bool HasValidInput() const override;
    bool IsComputed(int bits) const override;
    double GetReferenceParameter(int i) const override;
    const ON_3dPoint* GetReferencePoint(int i) const override;
    bool GetPositionDeviation(int i, double& value) const override;
    void Reset() override;
    bool GetOverlapInterval(ON_Interval& interval) const override;
    bool FindReferencePoints() override;
    bool ComputeDeviations(int bits) override;

    bool GetTangencyDeviation(int i, double& value) const;
    bool GetCurvatureDeviation(int i, double& value) const;
    bool GetFlowDeviation(int i, double& value) const;
    bool GetG4Deviation(int i, double& value) const;
    bool GetGaussianDeviation(int i, double& value) const;
    // The reference sample i was matched to; -1 out of range.
    int GetReferenceIndex(int i) const;
    const ON_2dPoint* GetReferenceUV(int i) const { return m_referenceUVs.At(i); }

    int m_referenceCount = 0;
    const ON_CurveOnSurface** m_references = nullptr;
    KAM_Array<int> m_referenceIndex{10};
    ON_SimpleArray<double> m_referenceParameters;
    ON_2dPointArray m_referenceUVs;
    ON_Polyline m_referencePoints;
    KAM_SurfaceMatchingSeries m_series;

private:
    bool FindNearestReference(int k);
    void RefineReferences();
    void ClearOrders(int bits);
};
KAM_DECLARE_PTR(KAM_ON_Surf2MultSurfMatchingDiag);
