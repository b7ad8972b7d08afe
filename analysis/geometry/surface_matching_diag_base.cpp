// KAM_ON_SurfaceMatchingDiagBase: the continuity diagnosis of one surface edge; see surface_matching_diag_base.h.
#include "analysis/geometry/surface_matching_diag_base.h"

#include <cmath>

#include "analysis/geometry/continuity_measures.h"
#include "analysis/geometry/surface_matching_measures.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_interval.h"

void KAM_MatchingExtrema::Update(double value, int sample) {
    if (value == KAM_UNSET_VALUE || !std::isfinite(value)) return;
    if (maximum == -KAM_UNSET_VALUE || value > maximum) {
        maximum = value;
        maximumIndex = sample;
    }
    if (minimum == KAM_UNSET_VALUE || value < minimum) {
        minimum = value;
        minimumIndex = sample;
    }
}

int MatchingEvaluationDepth(int bits) {
    if (bits & kMatchingG4) return 4;
    if (bits & kMatchingFlow) return 3;
    if (bits & (kMatchingGaussian | kMatchingCurvature)) return 2;
    if (bits & kMatchingTangency) return 1;
    if (bits & kMatchingPosition) return 0;
    return -1;
}

KAM_ON_SurfaceMatchingDiagBase::KAM_ON_SurfaceMatchingDiagBase(const ON_CurveOnSurface* edge, bool ownsEdge)
    : m_edge(edge), m_ownsEdge(ownsEdge ? 1 : 0) {}

KAM_ON_SurfaceMatchingDiagBase::~KAM_ON_SurfaceMatchingDiagBase() {
    KAM_ON_SurfaceMatchingDiagBase::Reset();
    if (m_ownsEdge) delete m_edge;
}

void KAM_ON_SurfaceMatchingDiagBase::Reset() {
    m_sampleParameters.Empty();
    m_sampleUVs.Empty();
    m_samplePoints.Empty();
    m_position.Reset();
    m_referenceParameters.Empty();
    m_referencePoints.Empty();
}

double KAM_ON_SurfaceMatchingDiagBase::GetReferenceParameter(int i) const {
    if (i < 0 || i >= GetSampleCount() || i >= m_referenceParameters.Count()) return KAM_UNSET_VALUE;
    return m_referenceParameters[i];
}

const ON_3dPoint* KAM_ON_SurfaceMatchingDiagBase::GetReferencePoint(int i) const {
    return i < GetSampleCount() ? m_referencePoints.At(i) : nullptr;
}

bool KAM_ON_SurfaceMatchingDiagBase::GetPositionDeviation(int i, double& value) const {
    if (!m_position.IsComputed() || i < 0 || i >= GetSampleCount() || i >= m_referencePoints.Count()) return false;
    value = m_samplePoints[i].DistanceTo(m_referencePoints[i]);
    return true;
}

bool KAM_ON_SurfaceMatchingDiagBase::EdgeIsComplete() const {
    return m_edge && m_edge->m_c2 && m_edge->m_c3 && m_edge->m_s;
}

double KAM_ON_SurfaceMatchingDiagBase::GetCurveOnSurfaceParameter(double t) const {
    if (!EdgeIsComplete() || t == KAM_UNSET_VALUE) return KAM_UNSET_VALUE;
    ON_3dPoint p;
    if (!m_edge->m_c3->EvPoint(t, p)) return KAM_UNSET_VALUE;
    double u = 0, v = 0;
    if (!m_edge->m_s->GetClosestPoint(p, &u, &v)) return KAM_UNSET_VALUE;
    double s = KAM_UNSET_VALUE;
    if (!m_edge->m_c2->GetClosestPoint(ON_3dPoint(u, v, 0), &s)) return KAM_UNSET_VALUE;
    return s;
}

bool KAM_ON_SurfaceMatchingDiagBase::Sample(int n) {
    if (n < 2 || n > kMaxMatchingSamples || !HasValidInput()) return false;
    const ON_Interval domain = m_edge->m_c2->Domain();
    double a = domain.Min(), b = domain.Max();
    ON_Interval overlap;
    if (GetOverlapInterval(overlap)) {
        const double l = GetCurveOnSurfaceParameter(overlap.Min());
        const double h = GetCurveOnSurfaceParameter(overlap.Max());
        if (l == KAM_UNSET_VALUE || h == KAM_UNSET_VALUE) return false;
        const double lo = std::fmin(l, h), hi = std::fmax(l, h);
        const bool closed = m_edge->m_c3->IsClosed();
        if (std::fabs(h - l) <= 1e-5 && overlap.Length() > 1e-5) {
            if (!(closed || m_edge->m_s->IsClosed(0) || m_edge->m_s->IsClosed(1))) {
                a = lo;
                b = hi;
            }
        } else if (!closed) {
            a = lo;
            b = hi;
        } else {
            const double m = GetCurveOnSurfaceParameter(overlap.Mid());
            if (m == KAM_UNSET_VALUE) return false;
            if (m >= lo && m <= hi) {
                a = lo;
                b = hi;
            } else if (m >= domain.Min() && m <= lo) {
                b = lo;
            } else {
                a = hi;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const double t = a + (b - a) / (n - 1) * i;
        ON_3dPoint uv, p;
        if (!m_edge->m_c2->EvPoint(t, uv)) return false;
        if (!m_edge->m_s->EvPoint(uv.x, uv.y, p)) return false;
        m_sampleParameters.Append(t);
        m_sampleUVs.Append(ON_2dPoint(uv.x, uv.y));
        m_samplePoints.Append(p);
    }
    return true;
}

const ON_3dPoint* KAM_ON_SurfaceMatchingDiagBase::GetSamplePoint(int i) const { return m_samplePoints.At(i); }

double KAM_ON_SurfaceMatchingDiagBase::GetSampleParameter(int i) const {
    const double* t = m_sampleParameters.At(i);
    return t && i < GetSampleCount() ? *t : KAM_UNSET_VALUE;
}

const ON_2dPoint* KAM_ON_SurfaceMatchingDiagBase::GetSampleUV(int i) const { return m_sampleUVs.At(i); }

bool KAM_ON_SurfaceMatchingDiagBase::GetSampleNormal(int i, ON_3dVector& normal) const {
    const ON_2dPoint* uv = GetSampleUV(i);
    if (!uv || i >= GetSampleCount() || !m_edge || !m_edge->m_s) return false;
    return m_edge->m_s->EvNormal(uv->x, uv->y, normal);
}

int KAM_ON_SurfaceMatchingDiagBase::FindNearestSample(double t) const {
    const int count = m_sampleParameters.Count();
    if (count == 0) return 2147483646;
    int best = 0;
    double distance = std::fabs(m_sampleParameters[0] - t);
    for (int i = 1; i < count; ++i) {
        const double d = std::fabs(m_sampleParameters[i] - t);
        if (!(d < distance)) break;
        distance = d;
        best = i;
    }
    return best;
}

bool KAM_ON_SurfaceMatchingDiagBase::Evaluate(int n, int bits) {
    if (n <= 1 || n > kMaxMatchingSamples || (bits & ~kMatchingAllOrders) != 0) return false;
    if (n != GetSampleCount()) {
        Reset();
        // A failed run would otherwise leave n samples without references, taken as complete next time.
        if (!Sample(n) || !FindReferencePoints()) {
            Reset();
            return false;
        }
    }
    if (IsComputed(bits)) return true;
    return ComputeDeviations(bits);
}

bool KAM_ON_SurfaceNeighbourDiagBase::IsComputed(int bits) const {
    if ((bits & kMatchingPosition) && !m_position.IsComputed()) return false;
    if ((bits & kMatchingTangency) && !m_series.tangencyExtrema.IsComputed()) return false;
    if ((bits & kMatchingGaussian) && !m_series.gaussianExtrema.IsComputed()) return false;
    if ((bits & kMatchingCurvature) && !m_series.curvatureExtrema.IsComputed()) return false;
    if ((bits & kMatchingFlow) && !m_series.flowExtrema.IsComputed()) return false;
    if ((bits & kMatchingG4) && !m_series.g4Extrema.IsComputed()) return false;
    return true;
}

const ON_SimpleArray<double>* KAM_ON_SurfaceNeighbourDiagBase::OrderSeries(int order) const {
    switch (order) {
        case kMatchingTangency: return &m_series.tangency;
        case kMatchingGaussian: return &m_series.gaussian;
        case kMatchingCurvature: return &m_series.curvature;
        case kMatchingFlow: return &m_series.flow;
        case kMatchingG4: return &m_series.g4;
        default: return nullptr;
    }
}

void KAM_ON_SurfaceNeighbourDiagBase::ClearOrders(int bits) {
    if (bits & kMatchingPosition) m_position.Reset();
    m_series.Clear(bits);
}

void KAM_ON_SurfaceNeighbourDiagBase::Reset() {
    KAM_ON_SurfaceMatchingDiagBase::Reset();
    m_referenceUVs.Empty();
    ClearOrders(kMatchingAllOrders);
}

bool KAM_ON_SurfaceNeighbourDiagBase::ComputeDeviations(int bits) {
    if (bits == 0) return true;
    const int depth = MatchingEvaluationDepth(bits);
    const int n = GetSampleCount();
    // A rerun for an order starts that order afresh, so its series keep one value per sample.
    ClearOrders(bits);
    if (n == 0) return true;
    if (depth < 0 || !HasValidInput() || m_referenceUVs.Count() < n) return false;
    const bool needsTangent = (bits & (kMatchingCurvature | kMatchingFlow | kMatchingG4)) != 0;
    for (int k = 0; k < n; ++k) {
        const ON_Surface* reference = ReferenceSurface(k);
        KAM_SurfaceDerivatives e, r;
        if (!reference || !EvaluateSurfaceAtUV(*m_edge->m_s, m_sampleUVs[k], depth, e) ||
            !EvaluateSurfaceAtUV(*reference, m_referenceUVs[k], depth, r)) {
            // Partial extremes would count as computed on the next Evaluate.
            ClearOrders(bits);
            return false;
        }
        KAM_Point3d T{0, 0, 0};
        if (needsTangent) {
            const ON_3dVector d = m_edge->m_c2->DerivativeAt(m_sampleParameters[k]);
            T = d.x * e.su + d.y * e.sv;
        }
        if (bits & kMatchingPosition) m_position.Update(m_samplePoints[k].DistanceTo(m_referencePoints[k]), k);
        const KAM_SurfaceMatchingSample s = ComputeSurfaceMatchingSample(e, r, T, bits);
        m_series.Append(s, k, bits);
    }
    return true;
}
