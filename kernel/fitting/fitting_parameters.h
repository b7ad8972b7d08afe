// Normalised parameters and the reparametrization of 2D and 3D fit samples.
#pragma once

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/nurbs/curve2d.h"

// Maps every value onto the fraction at which it lies between the first and the last input value:
// 0 for the first, 1 for the last; every value the first when the two are equal; unset when the
// value or an end is unset. out may be in.
void NormalizeParameters(const KAM_Array<double>& in, KAM_Array<double>& out);

// Redistribution of sample parameters along a curve. Modes: 1 by arc length, 2 by the
// curvature-weighted length (each computed to its accuracy below), taking the input values as
// fractions of the normalisation interval and measuring over the domain interval; 3 and 4 the
// half- and quarter-angle laws about the middle of the domain interval, which keep its ends and
// the first and last value; any other mode copies the input. out may be in.
inline constexpr double KAM_REPARAMETERIZE_LENGTH_ACCURACY = 0.001;
inline constexpr double KAM_REPARAMETERIZE_ANGLE_ACCURACY = KAM_TENTH_DEGREE;
void ReparameterizeSamples3d(int mode, const KAM_Curve3d_ptr& curve, const KAM_Interval& domain,
                             const KAM_Array<double>& in, const KAM_Interval& normalisation, KAM_Array<double>& out);
void ReparameterizeSamples2d(int mode, const KAM_Curve2d_ptr& curve, const KAM_Interval& domain,
                             const KAM_Array<double>& in, const KAM_Interval& normalisation, KAM_Array<double>& out);
