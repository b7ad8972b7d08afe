// Tolerances of the derivative checks, scaled to the fixture, and the central difference they compare with.
#pragma once

// A derivative check's tolerance: `base` holds positions on a fixture of unit size; lengths grow with
// the fixture, and each derivative order is 5x looser, since a central difference of a derivative
// inherits the error of the one below it. Neutral for positions on unit-size fixtures.
constexpr double ScaledTolerance(double base, double fixtureSize, int derivativeOrder) {
    double tolerance = base * fixtureSize;
    for (int k = 0; k < derivativeOrder; ++k) tolerance *= 5;
    return tolerance;
}

// (f(t + h) - f(t - h)) / 2h, for values that scale by a double (numbers and points).
template <class F>
auto CentralDifference(F f, double t, double h) {
    return (1.0 / (2 * h)) * (f(t + h) - f(t - h));
}
