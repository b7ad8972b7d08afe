// ComposeDerivatives: the higher-order chain rule used to compare derivatives across a joint.
#pragma once

// The higher-order chain rule with which continuity tests compare derivatives taken on the two
// sides of a parameter. P and Q hold n + 1 vectors of d doubles each (position, then derivatives 1
// to n). Writes into out the derivatives 1 to n of Q reparametrized by the map s whose derivatives
// s_1 .. s_n are chosen one by one, in the least-squares sense, to reproduce P; out's position is
// not written. False, and nothing written, when d < 1, n < 1, n is above
// KAM_COMPOSE_DERIVATIVES_MAX_ORDER, or either first derivative has a squared length below the zero
// tolerance. out must not share storage with P or Q.
[[nodiscard]] bool ComposeDerivatives(int d, int n, const double* P, const double* Q, double* out);

// Above this order the combinatorial weights no longer fit the fixed scratch table.
inline constexpr int KAM_COMPOSE_DERIVATIVES_MAX_ORDER = 16;
