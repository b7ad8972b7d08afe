#pragma once

// C(n, k) for 0 <= k <= n <= 32, from a constant table; 0 outside that range.
int BinomialCoefficient(int n, int k);

// The sum, over every choice of n distinct elements of values[0 .. count - 1], of their product:
// 1 for n = 0; the unset value for n < 0, count <= 0 or count < n.
double ElementarySymmetricPolynomial(const double* values, int count, int n);
