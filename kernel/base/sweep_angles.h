// The angle range and domain rules shared by the revolution and helix surfaces.
#pragma once

#include <vector>

#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/line.h"
#include "kernel/base/xform.h"

// The angle direction shared by the surfaces that sweep a profile round an axis: an angle range and
// the parameter domain that runs over it (decreasing angles run over a negated domain).

// A parameter within 2^-23 of a domain end moves onto it; false when it stays outside.
[[nodiscard]] bool SnapIntoDomain(const KAM_Interval& domain, double& t);
bool InsideDomain(const KAM_Interval& domain, double t);

// Both set and of non-zero length.
[[nodiscard]] bool SetAndDistinct(const KAM_Interval& i);

// Turns the sweep round: the angles swap ends and the domain is negated.
[[nodiscard]] bool ReverseSweepAngles(KAM_Interval& angles, KAM_Interval& domain);

// Cuts the sweep to the sub-domain `part`; ends within the tolerance of the old ones stay as they are.
[[nodiscard]] bool TrimSweepAngles(KAM_Interval& angles, KAM_Interval& domain, const KAM_Interval& part,
                                   double tolerance);

// The angle per unit of the angle parameter: 1 while the domain is the angle range itself.
inline double SweepAngleRate(const KAM_Interval& angles, const KAM_Interval& domain) {
    return domain == angles ? 1.0 : (angles.t1 - angles.t0) / (domain.t1 - domain.t0);
}

// Point and partials to order n, laid out as KAM_Surface::Evaluate writes them, of the surface point
// that motion carries the profile point to; p holds the profile's point and n derivatives there.
// Only the part of a profile derivative off the axis turns with the angle, at rate radians per
// parameter unit; rise, when given, is the motion along the axis per radian, which only the first
// angle partial carries. False when the point has no foot on the axis.
bool SweepPartials(const KAM_Line& axis, const KAM_Xform& motion, const double* p, int n, double rate,
                   const KAM_Point3d* rise, bool transposed, double* values);

// The Evaluate of a surface sweeping a profile round an axis, for n >= 0: values zeroed, (u, v)
// snapped into the domains, the profile evaluated at its parameter, then motion(s, xform, rate)
// gives the motion to the angle parameter s and the angle rate (false when there is none).
template <class Motion>
bool EvaluateSweep(const KAM_Curve3d& profile, const KAM_Line& axis, const KAM_Interval& domainU,
                   const KAM_Interval& domainV, bool transposed, const KAM_Point3d* rise, double u, double v,
                   double* values, int n, int sideU, int sideV, Motion motion) {
    // Orders evaluated without touching the heap.
    constexpr int kStackOrder = 8;
    const int total = (n + 1) * (n + 2) / 2;
    for (int i = 0; i < 3 * total; ++i) values[i] = 0.0;
    if (!SnapIntoDomain(domainU, u) || !SnapIntoDomain(domainV, v)) return false;
    const double s = transposed ? v : u, t = transposed ? u : v;
    const int profileSide = transposed ? sideU : sideV;

    double onStack[3 * (kStackOrder + 1)];
    std::vector<double> onHeap;
    double* p = onStack;
    if (n > kStackOrder) {
        onHeap.resize(3 * (n + 1));
        p = onHeap.data();
    }
    if (!profile.Evaluate(t, p, n, profileSide)) return false;
    KAM_Xform xform;
    double rate = 1.0;
    if (!motion(s, xform, rate)) return false;
    return SweepPartials(axis, xform, p, n, rate, rise, transposed, values);
}
