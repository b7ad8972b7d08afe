// KAM_ON_SurfaceMatchingDiagBase: the continuity diagnosis of one surface edge (a host curve on
// surface) against the geometry it should meet: samples along the edge, one reference per sample
// found by the subclass, and per order a value series with its extremes.
#pragma once

#include <cstddef>
#include <new>

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_polyline.h"

class ON_CurveOnSurface;
class ON_Interval;
class ON_Surface;

// The order bits of every request.
enum KAM_MatchingOrder : int {
    kMatchingPosition = 1,
    kMatchingTangency = 2,
    kMatchingGaussian = 4,
    kMatchingCurvature = 8,
    kMatchingFlow = 16,
    kMatchingG4 = 32,
    kMatchingAllOrders = 63,
};

// The extremes of one order's values with the samples where they occur; an order counts as computed
// once its minimum index is 0 or more.
struct KAM_MatchingExtrema {
    double minimum = KAM_UNSET_VALUE;
    double maximum = -KAM_UNSET_VALUE;
    int minimumIndex = -1;
    int maximumIndex = -1;

    void Reset() { *this = KAM_MatchingExtrema(); }
    bool IsComputed() const { return minimumIndex >= 0; }
    // Unset values are skipped; ties keep the earlier sample.
    void Update(double value, int sample);
};

struct KAM_SurfaceMatchingSample;

// The per-order series of a diagnosis against surfaces, with their extremes; the edge's and the
// reference's cross directions go with the curvature order.
struct KAM_SurfaceMatchingSeries {
    ON_SimpleArray<double> tangency, gaussian, curvature, flow, g4;
    KAM_MatchingExtrema tangencyExtrema, gaussianExtrema, curvatureExtrema, flowExtrema, g4Extrema;
    ON_SimpleArray<ON_2dVector> edgeCross, referenceCross;

    // Empties the orders the bits name (position aside).
    void Clear(int bits);
    // Appends sample k's values to the orders the bits name.
    void Append(const KAM_SurfaceMatchingSample& v, int k, int bits);
};

// More samples than this along one edge are refused rather than allocated.
inline constexpr int kMaxMatchingSamples = 1 << 20;

// A new array holding the count pointers of source (not what they point at) in target; the count
// copied, 0 with target null when count <= 0, source is null or the array cannot be had.
template <class T>
int CopyPointerArray(const T* const* source, int count, const T**& target) {
    target = nullptr;
    if (count <= 0 || !source) return 0;
    target = new (std::nothrow) const T*[static_cast<size_t>(count)];
    if (!target) return 0;
    for (int i = 0; i < count; ++i) target[i] = source[i];
    return count;
}

// The surface evaluation depth the highest requested order needs; -1 when bits hold no order.
int MatchingEvaluationDepth(int bits);

class KAM_ON_SurfaceMatchingDiagBase : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ON_SurfaceMatchingDiagBase)

public:
    KAM_ON_SurfaceMatchingDiagBase() = default;
    KAM_ON_SurfaceMatchingDiagBase(const ON_CurveOnSurface* edge, bool ownsEdge);
    ~KAM_ON_SurfaceMatchingDiagBase() override;
    KAM_ON_SurfaceMatchingDiagBase(const KAM_ON_SurfaceMatchingDiagBase&) = delete;
    KAM_ON_SurfaceMatchingDiagBase& operator=(const KAM_ON_SurfaceMatchingDiagBase&) = delete;

    virtual bool HasValidInput() const = 0;
    virtual bool IsComputed(int bits) const = 0;
    // The reference of sample i; unset or null out of range.
    virtual double GetReferenceParameter(int i) const;
    virtual const ON_3dPoint* GetReferencePoint(int i) const;
    // Sample i's distance to its reference once position is computed; false otherwise or out of range.
    virtual bool GetPositionDeviation(int i, double& value) const;
    // Empties the samples and references and the position record.
    virtual void Reset();
    virtual bool GetOverlapInterval(ON_Interval& interval) const = 0;
    // The parameter-plane parameter of the space curve's point at t; unset on failure.
    virtual double GetCurveOnSurfaceParameter(double t) const;
    // Appends n samples over the overlap (never across the parameter curve's seam).
    virtual bool Sample(int n);
    virtual bool FindReferencePoints() = 0;
    virtual bool ComputeDeviations(int bits) = 0;

    const ON_3dPoint* GetSamplePoint(int i) const;
    double GetSampleParameter(int i) const;
    const ON_2dPoint* GetSampleUV(int i) const;
    // The unit normal of the edge's surface at sample i; false out of range or where it vanishes.
    bool GetSampleNormal(int i, ON_3dVector& normal) const;
    int GetSampleCount() const { return m_samplePoints.Count(); }
    // The sample reached by walking forward while |parameter - t| strictly decreases; 2147483646
    // without samples.
    int FindNearestSample(double t) const;
    // false for n < 2, n above kMaxMatchingSamples or bits outside the six orders; resamples when n changed, then
    // computes what is not computed yet.
    bool Evaluate(int n, int bits);

    const ON_CurveOnSurface* Edge() const { return m_edge; }
    const KAM_MatchingExtrema& PositionExtrema() const { return m_position; }

    // Per sample, the reference FindReferencePoints found: its parameter and its point.
    ON_SimpleArray<double> m_referenceParameters;
    ON_Polyline m_referencePoints;

protected:
    // Edge with parameter-plane curve, space curve and surface.
    bool EdgeIsComplete() const;

    const ON_CurveOnSurface* m_edge = nullptr;
    int m_ownsEdge = 0;
    ON_SimpleArray<double> m_sampleParameters;
    ON_2dPointArray m_sampleUVs;
    ON_Polyline m_samplePoints;
    KAM_MatchingExtrema m_position;
};
KAM_DECLARE_PTR(KAM_ON_SurfaceMatchingDiagBase);

// The diagnoses against neighbouring surfaces: per sample also the reference's (u, v), and every
// order's series, computed from both surfaces' derivatives.
class KAM_ON_SurfaceNeighbourDiagBase : public KAM_ON_SurfaceMatchingDiagBase {
    KAM_DECLARE_KIND(KAM_ON_SurfaceNeighbourDiagBase, "KAM_ON_SurfaceMatchingDiagBase")

public:
    using KAM_ON_SurfaceMatchingDiagBase::KAM_ON_SurfaceMatchingDiagBase;

    bool IsComputed(int bits) const override;
    void Reset() override;
    // The requested orders afresh for every sample; on a failed evaluation they stay uncomputed.
    bool ComputeDeviations(int bits) override;

    const ON_2dPoint* GetReferenceUV(int i) const { return m_referenceUVs.At(i); }
    // The surface sample k's reference lies on; null when it has none.
    virtual const ON_Surface* ReferenceSurface(int k) const = 0;
    // The series of one order from tangency to G4; null for position or a value that is no order.
    const ON_SimpleArray<double>* OrderSeries(int order) const;

    ON_2dPointArray m_referenceUVs;
    KAM_SurfaceMatchingSeries m_series;

protected:
    // The records and series of the requested orders back to their start.
    void ClearOrders(int bits);
};
using KAM_ON_SurfaceMatchingDiagArray = KAM_ObjectArray<KAM_ON_SurfaceMatchingDiagBase_ptr>;
