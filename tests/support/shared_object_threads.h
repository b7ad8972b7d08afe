// Threads sharing one kernel object: a lone run on a twin against threads released together onto
// a fresh object, answer by answer and bit for bit, and records of what each kind answers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/base/bounding_box.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/curve2d.h"

namespace shared_threads {

// Threads of a run, released together.
constexpr int kThreads = 8;

// One run's answers in the order they were asked for, each success flag as a value of its own.
using Record = std::vector<double>;

// Where two records first differ bit for bit, -1 when they agree.
inline long FirstDifference(const Record& a, const Record& b) {
    if (a.size() != b.size()) return long(std::min(a.size(), b.size()));
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return long(i);
    return -1;
}

// work(object, record) runs alone on a twin, then from `threads` threads released together onto the
// shared object before anything was asked of it, so that its lazy fills meet each other: every
// thread's record equals the lone one.
template <class Object, class Work>
void ExpectThreadsMatchALoneRun(Object& twin, Object& shared, int threads, const Work& work) {
    Record alone;
    work(twin, alone);
    ASSERT_FALSE(alone.empty());
    std::vector<Record> got(static_cast<size_t>(threads));
    std::atomic<int> waiting{threads};
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k)
        pool.emplace_back([&, k] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            work(shared, got[size_t(k)]);
        });
    for (std::thread& t : pool) t.join();
    for (int k = 0; k < threads; ++k) EXPECT_EQ(FirstDifference(got[size_t(k)], alone), -1) << "thread " << k;
}

// The same for objects made by make(): one for the lone run, one shared by kThreads threads.
template <class Make, class Work>
void ExpectFreshObjectsMatchALoneRun(const Make& make, const Work& work) {
    auto twin = make();
    auto shared = make();
    ExpectThreadsMatchALoneRun(twin, shared, kThreads, work);
}

inline void Push(Record& out, bool ok, const double* values, int n) {
    out.push_back(ok ? 1.0 : 0.0);
    out.insert(out.end(), values, values + n);
}

inline void Push(Record& out, const KAM_Point3d& p) { out.insert(out.end(), {p.x, p.y, p.z}); }
inline void Push(Record& out, const KAM_Point2d& p) { out.insert(out.end(), {p.x, p.y}); }
inline void Push(Record& out, const KAM_Interval& i) { out.insert(out.end(), {i.t0, i.t1}); }

inline void Push(Record& out, const KAM_CurveDerivatives& r) {
    out.push_back(r.order);
    for (const KAM_Point3d* p : {&r.point, &r.d1, &r.d2, &r.d3, &r.d4}) Push(out, *p);
}

inline void Push(Record& out, const KAM_SurfaceDerivatives& r) {
    out.push_back(r.order);
    for (const KAM_Point3d* p : {&r.point, &r.su, &r.sv, &r.suu, &r.suv, &r.svv, &r.suuu, &r.suuv, &r.suvv, &r.svvv,
                                 &r.suuuu, &r.suuuv, &r.suuvv, &r.suvvv, &r.svvvv})
        Push(out, *p);
}

// Parameters across a domain: its ends, a little beyond them, and steps between, from both sides.
inline std::vector<double> Parameters(const KAM_Interval& domain, int steps) {
    std::vector<double> t;
    if (!domain.IsSet()) return {0.0, 0.5, 1.0};
    for (int i = -1; i <= steps + 1; ++i) t.push_back(domain.ParameterAt(double(i) / steps));
    return t;
}

// A space curve's answers: partials to `order` and its record to 4, curvature, closure, linearity
// and box.
inline void RecordCurve(const KAM_Curve3d& c, Record& out, int order = 4, int steps = 12) {
    const KAM_Interval domain = c.Domain();
    Push(out, domain);
    out.push_back(c.IsClosed(1e-6));
    out.push_back(c.IsPeriodic());
    out.push_back(c.IsLinear(1e-6, 1e-3));
    KAM_BoundingBox box;
    out.push_back(c.GetBoundingBox(box));
    Push(out, box.m_min);
    Push(out, box.m_max);
    std::vector<double> v(size_t(3 * (order + 1)));
    for (double t : Parameters(domain, steps))
        for (int side = 0; side < 2; ++side) {
            std::fill(v.begin(), v.end(), 0.0);
            Push(out, c.Evaluate(t, v.data(), order, side), v.data(), int(v.size()));
            Push(out, c.DerivativesAt(t, 4, side));
            out.push_back(c.CurvatureAt(t, side));
        }
    // Asked again once others may be evaluating.
    out.push_back(c.IsLinear(1e-6, 1e-3));
    out.push_back(c.IsClosed(1e-6));
}

// A planar curve's partials to `order`, closure and box.
inline void RecordCurve(const KAM_Curve2d& c, Record& out, int order = 4, int steps = 12) {
    const KAM_Interval domain = c.Domain();
    Push(out, domain);
    out.push_back(c.IsClosed(1e-6));
    KAM_BoundingBox2d box;
    out.push_back(c.GetBoundingBox(box));
    Push(out, box.m_min);
    Push(out, box.m_max);
    std::vector<double> v(size_t(2 * (order + 1)));
    for (double t : Parameters(domain, steps))
        for (int side = 0; side < 2; ++side) {
            std::fill(v.begin(), v.end(), 0.0);
            Push(out, c.Evaluate(t, v.data(), order, side), v.data(), int(v.size()));
        }
}

// A surface's answers: partials to `order` on a grid, normals, closure, box and iso-curves.
inline void RecordSurface(const KAM_Surface& s, Record& out, int order = 3, int steps = 6) {
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    Push(out, du);
    Push(out, dv);
    for (int d = 0; d < 2; ++d) {
        out.push_back(s.IsClosed(d, 1e-6));
        out.push_back(s.IsPeriodic(d));
    }
    KAM_BoundingBox box;
    out.push_back(s.GetBoundingBox(box));
    Push(out, box.m_min);
    Push(out, box.m_max);
    std::vector<double> v(size_t(3 * (order + 1) * (order + 2) / 2));
    const std::vector<double> us = Parameters(du, steps), vs = Parameters(dv, steps);
    for (double u : us)
        for (double w : vs)
            for (int side = 0; side < 2; ++side) {
                std::fill(v.begin(), v.end(), 0.0);
                Push(out, s.Evaluate(u, w, v.data(), order, side, 1 - side), v.data(), int(v.size()));
                Push(out, s.NormalAt(u, w, side, side));
            }
    for (int d = 0; d < 2; ++d) {
        const KAM_Interval along = d == 0 ? du : dv;
        KAM_Curve3d_ptr iso;
        const bool ok = s.IsoCurve(d, along.IsSet() ? along.ParameterAt(0.37) : 0.37, iso);
        out.push_back(ok && iso);
        if (ok && iso) RecordCurve(*iso, out, 2, 4);
    }
}

}  // namespace shared_threads
