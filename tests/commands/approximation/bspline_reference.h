// The test's own B-spline evaluation (de Boor) of kernel curves and surfaces, independent of the
// kernel's evaluators, for the approximation tests' brute-force measures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/base/point3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

struct Bspline {
    int degree = 0;
    std::vector<double> knots;  // the kernel's convention: without the two outer knots
    std::vector<KAM_Point3d> points;
    std::vector<double> weights;  // 1 each when not rational

    explicit Bspline(const KAM_NurbsCurve3d& c) : degree(c.Degree()) {
        const KAM_KnotVector& kv = c.Engine().Knots();
        for (int i = 0; i < kv.KnotCount(); ++i) knots.push_back(kv.Knot(i));
        KAM_Array<double> w;
        c.Engine().GetWeights(w);
        for (int i = 0; i < c.Count(); ++i) {
            KAM_Point3d p;
            EXPECT_TRUE(c.GetCV(i, p));
            points.push_back(p);
            weights.push_back(w[i]);
        }
        padded.push_back(knots.front());
        padded.insert(padded.end(), knots.begin(), knots.end());
        padded.push_back(knots.back());
    }
    std::vector<double> padded;
    double T0() const { return knots[degree - 1]; }
    double T1() const { return knots[knots.size() - degree]; }
    // de Boor on the padded knots.
    KAM_Point3d At(double t) const {
        const std::vector<double>& k = padded;
        const int n = int(points.size());
        int span = degree;
        while (span < n - 1 && t >= k[span + 1]) ++span;
        // Homogeneous coordinates, so that a rational curve is evaluated too.
        double d[33][4];
        for (int j = 0; j <= degree; ++j) {
            const KAM_Point3d& p = points[span - degree + j];
            const double w = weights[span - degree + j];
            d[j][0] = w * p.x, d[j][1] = w * p.y, d[j][2] = w * p.z, d[j][3] = w;
        }
        for (int r = 1; r <= degree; ++r)
            for (int j = degree; j >= r; --j) {
                const int i = span - degree + j;
                const double den = k[i + degree + 1 - r] - k[i];
                const double a = den > 0 ? (t - k[i]) / den : 0.0;
                for (int e = 0; e < 4; ++e) d[j][e] = (1 - a) * d[j - 1][e] + a * d[j][e];
            }
        return KAM_Point3d(d[degree][0] / d[degree][3], d[degree][1] / d[degree][3], d[degree][2] / d[degree][3]);
    }
    int Multiplicity(double t) const {
        return int(std::count_if(knots.begin(), knots.end(), [t](double k) { return std::fabs(k - t) < 1e-9; }));
    }
};

// A non-rational surface, evaluated as de Boor of de Boor.
struct BsplineSurface {
    int du = 0, dv = 0;
    std::vector<double> ku, kv;                 // padded
    std::vector<std::vector<KAM_Point3d>> net;  // net[i][j], i along u
    mutable std::vector<KAM_Point3d> m_scratch;

    explicit BsplineSurface(const KAM_NurbsSurface& s) : du(s.Degree(0)), dv(s.Degree(1)) {
        for (int d = 0; d < 2; ++d) {
            const KAM_KnotVector& kv0 = s.Knots(d);
            std::vector<double>& k = d == 0 ? ku : kv;
            k.push_back(kv0.Knot(0));
            for (int i = 0; i < kv0.KnotCount(); ++i) k.push_back(kv0.Knot(i));
            k.push_back(kv0.Knot(kv0.KnotCount() - 1));
        }
        net.assign(s.Count(0), std::vector<KAM_Point3d>(s.Count(1)));
        for (int i = 0; i < s.Count(0); ++i)
            for (int j = 0; j < s.Count(1); ++j) EXPECT_TRUE(s.GetCV(i, j, net[i][j]));
    }
    double U0() const { return ku[du]; }
    double U1() const { return ku[ku.size() - 1 - du]; }
    double V0() const { return kv[dv]; }
    double V1() const { return kv[kv.size() - 1 - dv]; }
    static KAM_Point3d DeBoor(int p, const std::vector<double>& k, const KAM_Point3d* pts, int n, double t) {
        int span = p;
        while (span < n - 1 && t >= k[span + 1]) ++span;
        KAM_Point3d d[33];
        for (int j = 0; j <= p; ++j) d[j] = pts[span - p + j];
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const int i = span - p + j;
                const double den = k[i + p + 1 - r] - k[i];
                const double a = den > 0 ? (t - k[i]) / den : 0.0;
                d[j] = KAM_Point3d((1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
                                   (1 - a) * d[j - 1].z + a * d[j].z);
            }
        return d[p];
    }
    KAM_Point3d At(double u, double v) const {
        // Only the columns of u's span matter.
        const int n = int(net.size());
        int span = du;
        while (span < n - 1 && u >= ku[span + 1]) ++span;
        std::vector<KAM_Point3d>& column = m_scratch;
        column.resize(net.size());
        for (int i = span - du; i <= span; ++i) column[i] = DeBoor(dv, kv, net[i].data(), int(net[i].size()), v);
        return DeBoor(du, ku, column.data(), n, u);
    }
};
