// Parameter normalising and reparametrization of fit samples.
#include "kernel/fitting/fitting_parameters.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/knot_vector.h"

void NormalizeParameters(const KAM_Array<double>& in, KAM_Array<double>& out) {
    const int count = in.GetCount();
    if (count == 0) {
        out.SetCount(0);
        return;
    }
    const double first = in[0], last = in[count - 1];
    out.SetCount(count);
    for (int i = 0; i < count; ++i) {
        const double v = in[i];
        if (KAM_IsUnset(first) || KAM_IsUnset(last) || KAM_IsUnset(v))
            out[i] = KAM_UNSET_VALUE;
        else if (first == last)
            out[i] = first;
        else if (v == first)
            out[i] = 0.0;
        else if (v == last)
            out[i] = 1.0;
        else
            out[i] = (v - first) / (last - first);
    }
}

namespace {

// The angle laws: interior values spread about the middle, the ends and mid +- h kept.
void AngleLaw(int mode, const KAM_Interval& domain, const KAM_Array<double>& in, KAM_Array<double>& out) {
    const int count = in.GetCount();
    KAM_Array<double> mapped(in);
    const bool set = domain.IsSet();
    const double mid = set ? 0.5 * (domain.t0 + domain.t1) : KAM_UNSET_VALUE;
    const double h = set ? 0.5 * std::fabs(domain.t0 - domain.t1) : KAM_UNSET_VALUE;
    const double divisor = mode == 3 ? 2.0 : 4.0;
    for (int i = 1; i < count - 1; ++i) {
        const double t = in[i];
        if (!set || KAM_IsUnset(t))
            mapped[i] = KAM_UNSET_VALUE;
        else if (h == 0.0)
            mapped[i] = t;  // a point domain has nothing to spread
        else
            mapped[i] = mid + divisor * std::atan(std::tan(h / divisor) / h * (t - mid));
    }
    out = mapped;
}

template <class CurvePtr, class Parameters>
void Reparameterize(int mode, const CurvePtr& curve, const KAM_Interval& domain, const KAM_Array<double>& in,
                    const KAM_Interval& normalisation, KAM_Array<double>& out, Parameters parameters) {
    if (mode == 1 || mode == 2) {
        KAM_Array<double> fractions(in.GetCount());
        for (double v : in) {
            if (!normalisation.IsSet() || KAM_IsUnset(v))
                fractions.Append(KAM_UNSET_VALUE);
            else
                fractions.Append(normalisation.NormalizedParameterAt(v));
        }
        const int measure = mode == 1 ? KAM_ARC_LENGTH : KAM_CURVATURE_WEIGHTED_LENGTH;
        const double tolerance = mode == 1 ? KAM_REPARAMETERIZE_LENGTH_ACCURACY : KAM_REPARAMETERIZE_ANGLE_ACCURACY;
        parameters(measure, curve, fractions, out, &domain, tolerance);
        return;
    }
    if (mode == 3 || mode == 4) {
        AngleLaw(mode, domain, in, out);
        return;
    }
    if (&out != &in) out = in;
}

}  // namespace

void ReparameterizeSamples3d(int mode, const KAM_Curve3d_ptr& curve, const KAM_Interval& domain,
                             const KAM_Array<double>& in, const KAM_Interval& normalisation, KAM_Array<double>& out) {
    Reparameterize(mode, curve, domain, in, normalisation, out, ArcLengthParameters3d);
}

void ReparameterizeSamples2d(int mode, const KAM_Curve2d_ptr& curve, const KAM_Interval& domain,
                             const KAM_Array<double>& in, const KAM_Interval& normalisation, KAM_Array<double>& out) {
    Reparameterize(mode, curve, domain, in, normalisation, out, ArcLengthParameters2d);
}
