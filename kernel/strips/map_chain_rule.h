// ComposeThroughMap: derivatives of a composition C(m(t)) with a scalar parameter map, by Faa di Bruno.
#pragma once

// Orders composed without touching the heap.
inline constexpr int KAM_MAP_CHAIN_RULE_MAX_ORDER = 16;

// From the map's value and derivatives m, m', ..., m^(n) (n + 1 doubles) and the outer function's
// value and derivatives C, C', ..., C^(n) (n + 1 vectors of d doubles), writes the value and
// derivatives of C(m(t)) up to order n into out (n + 1 vectors of d doubles). False, nothing written,
// for d < 1, n < 0, n above KAM_MAP_CHAIN_RULE_MAX_ORDER, or out sharing storage with the inputs.
[[nodiscard]] bool ComposeThroughMap(int d, int n, const double* map, const double* outer, double* out);
// The same for any n >= 0, with caller-provided scratch of (n + 1)^2 doubles that shares storage with
// none of the other arrays.
[[nodiscard]] bool ComposeThroughMap(int d, int n, const double* map, const double* outer, double* out, double* bell);
