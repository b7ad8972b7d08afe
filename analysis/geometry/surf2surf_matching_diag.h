// KAM_ON_Surf2SurfMatchingDiag: a surface edge against one neighbouring edge, all six orders.
#pragma once

#include "analysis/geometry/surface_matching_diag_base.h"

class ON_Surface;

class KAM_ON_Surf2SurfMatchingDiag : public KAM_ON_SurfaceNeighbourDiagBase {
    KAM_DECLARE_KIND(KAM_ON_Surf2SurfMatchingDiag, "KAM_ON_SurfaceNeighbourDiagBase", "KAM_ON_SurfaceMatchingDiagBase")

public:
    KAM_ON_Surf2SurfMatchingDiag();
    KAM_ON_Surf2SurfMatchingDiag(const ON_CurveOnSurface* edge, const ON_CurveOnSurface* neighbour, bool ownsEdge,
                                 bool ownsNeighbour);
    ~KAM_ON_Surf2SurfMatchingDiag() override;

    bool HasValidInput() const override;
    void Reset() override;
    bool GetOverlapInterval(ON_Interval& interval) const override;
    bool FindReferencePoints() override;
    // The series, then the orientation flags.
    bool ComputeDeviations(int bits) override;

    // Series values of sample i; false out of range (the value may be unset).
    bool GetTangentDeviation(int i, double& value) const;
    bool GetCurvatureDeviation(int i, double& value) const;
    bool GetG3Deviation(int i, double& value) const;
    bool GetG4Deviation(int i, double& value) const;
    bool GetGaussianDeviation(int i, double& value) const;

    const ON_CurveOnSurface* m_neighbour = nullptr;
    bool m_ownsNeighbour = false;
    bool m_edgeFaceReversed = false;
    bool m_neighbourFaceReversed = false;
    bool m_oppositeDirections = false;
    const ON_Surface* ReferenceSurface(int k) const override;

private:
    bool ProjectSampleOntoNeighbour(int i, bool closedU, bool closedV, double& t, ON_2dPoint& uv,
                                    ON_3dPoint& point) const;
    void UpdateOrientationFlags();
};
KAM_DECLARE_PTR(KAM_ON_Surf2SurfMatchingDiag);

// Shared by the diagnoses against surfaces: the series value i, false out of range.
bool ReadMatchingSeries(const ON_SimpleArray<double>& series, int count, int i, double& value);
// Unwraps a proxy and reports a brep face's reversed flag (the proxied surface of a face is never a
// face, so this stays false for faces).
bool IsReversedBrepFace(const ON_Surface* surface);
