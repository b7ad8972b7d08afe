// The global matching: the neighbourhood tests, the background pairing on sets with known seams,
// gaps, creases and corner touches, the classes of the pairs, the definition's settings and result
// table, and a stop during a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/geometry/surf2surf_matching_diag.h"
#include "analysis/matching/global_matching_analysis_definition.h"
#include "analysis/matching/global_matching_analysis_display.h"
#include "analysis/matching/surface_neighborhood.h"
#include "framework/parameters/custom_list_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "tests/analysis/matching/global_matching_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

namespace gm = global_matching_fixtures;

using Clock = std::chrono::steady_clock;

// Waits for an end state (4, 5 or 6), then joins the worker.
int WaitForEnd(KAM_GlobalMatchingAnalysisDefinitionImpl& impl, double seconds = 8.0) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    int state = 0;
    while (Clock::now() < until) {
        state = impl.GetProgress()->GetState();
        if (state >= KAM_ThreadProgressInfo::Stopped) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    (void)impl.StopAndJoin();
    return impl.GetProgress()->GetState();
}

struct PairingRun {
    KAM_GlobalMatchingAnalysisDefinitionImpl_ptr impl =
        KAM_GlobalMatchingAnalysisDefinitionImpl_ptr::Adopt(new KAM_GlobalMatchingAnalysisDefinitionImpl);
    PairingRun() {
        impl->SetProgress(KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("GMD_ProgressComputation")));
    }
    int Pair(const KAM_FeatureList& set, double tolerance = 0.1, int points = 50) {
        impl->m_matchingTolerance = tolerance;
        impl->m_numberOfPoints = points;
        EXPECT_TRUE(impl->StartEdgePairing(set));
        return WaitForEnd(*impl);
    }
};

KAM_FeatureList Set(std::initializer_list<ON_Geometry*> geometry) {
    KAM_FeatureList out;
    for (ON_Geometry* g : geometry) out.Append(gm::Wrap(g));
    return out;
}

const KAM_ON_Surf2SurfMatchingDiag& AsPair(const KAM_ON_SurfaceMatchingDiagBase_ptr& p) {
    return *KAM_KindCast<const KAM_ON_Surf2SurfMatchingDiag>(p.Get());
}

// The distance from a point to a curve by brute force: the nearest of 200 samples, then a ternary
// search between its neighbours (the fixtures' edges are lines, so the distance is unimodal there).
double BruteDistance(const ON_3dPoint& p, const ON_Curve& c) {
    const ON_Interval d = c.Domain();
    constexpr int n = 200;
    int best = 0;
    for (int i = 1; i <= n; ++i)
        if (p.DistanceTo(c.PointAt(d.ParameterAt(i / double(n)))) <
            p.DistanceTo(c.PointAt(d.ParameterAt(best / double(n)))))
            best = i;
    double lo = std::max(0, best - 1) / double(n), hi = std::min(n, best + 1) / double(n);
    for (int k = 0; k < 100; ++k) {
        const double a = lo + (hi - lo) / 3.0, b = hi - (hi - lo) / 3.0;
        if (p.DistanceTo(c.PointAt(d.ParameterAt(a))) < p.DistanceTo(c.PointAt(d.ParameterAt(b))))
            hi = b;
        else
            lo = a;
    }
    return p.DistanceTo(c.PointAt(d.ParameterAt(0.5 * (lo + hi))));
}

}  // namespace

TEST(SurfaceNeighborhood, KindCodesOfSurfacesFacesAndPolysurfaces) {
    KAM_FeatureObj_ptr twoFaces = gm::Wrap(gm::TwoFaces());
    const ON_COMPONENT_INDEX firstFace(ON_COMPONENT_INDEX::brep_face, 0);
    const std::unique_ptr<ON_Brep> brep(gm::TwoFaces());
    const KAM_FeatureObj_ptr face(
        CreateRhinoObjectWrapper(nullptr, nullptr, brep.get(), ON::surface_object, &firstFace, true).Get());
    struct Case {
        const char* name;
        KAM_FeatureObj_ptr feature;
        int kind;
    };
    const Case cases[] = {
        {"open plane", gm::Wrap(gm::Base()), 1},
        {"cylinder, closed in its turn", gm::Wrap(on_mesh_fixtures::Cylinder().release()), 5},
        {"torus", gm::Wrap(on_mesh_fixtures::Torus().release()), 13},
        {"one-face polysurface", gm::Wrap(std::unique_ptr<ON_NurbsSurface>(gm::Base())->BrepForm()),
         kObjectKindOneFace},
        {"two-face polysurface", twoFaces, kObjectKindManyFaces},
        {"face of the two-face polysurface", face, kObjectKindBrepFace},
        {"a curve", gm::Wrap(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))), kObjectKindNone},
        {"no feature", KAM_FeatureObj_ptr(), kObjectKindNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetObjectKindCode(c.feature), c.kind);
        ON_BoundingBox box;
        EXPECT_EQ(GetGrownBoundingBox(c.kind, c.feature, box, 0.1, false), c.kind != kObjectKindNone);
    }
}

TEST(SurfaceNeighborhood, GrownBoxesOverlapExactlyWhenTheGapIsWithinTheTolerance) {
    const double d = 0.1;
    struct Case {
        double gap;
        int axis;
        bool overlap;
    };
    const Case cases[] = {{0.0, 0, true}, {0.0999, 1, true}, {0.1, 2, true}, {0.1001, 0, false}, {0.5, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        ON_BoundingBox a(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)), b = a;
        const double shift = 1.0 + c.gap;
        (c.axis == 0 ? b.m_min.x : c.axis == 1 ? b.m_min.y : b.m_min.z) += shift;
        (c.axis == 0 ? b.m_max.x : c.axis == 1 ? b.m_max.y : b.m_max.z) += shift;
        InflateBoundingBox(a, d);
        InflateBoundingBox(b, d);
        EXPECT_EQ(!a.IsDisjoint(b), c.overlap);
        EXPECT_NEAR(a.m_max.x - a.m_min.x, 1.0 + d, 1e-15);
    }
}

TEST(SurfaceNeighborhood, BoundaryCurvesLieOnTheirSurfacesAlongTheParameterRectangle) {
    struct Case {
        const char* name;
        KAM_FeatureObj_ptr feature;
        int count;
    };
    const Case cases[] = {{"plane", gm::Wrap(gm::Flap(0.4)), 4},
                          {"cylinder", gm::Wrap(on_mesh_fixtures::Cylinder().release()), 2},
                          {"torus", gm::Wrap(on_mesh_fixtures::Torus().release()), 0},
                          {"two faces", gm::Wrap(gm::TwoFaces()), 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_SimpleArray<ON_Curve*> curves;
        ASSERT_EQ(CollectBoundaryCurves(GetObjectKindCode(c.feature), c.feature, curves), c.count);
        double signedArea = 0.0;
        for (int k = 0; k < curves.Count(); ++k) {
            const auto* cos = ON_CurveOnSurface::Cast(curves[k]);
            ASSERT_TRUE(cos && cos->m_c2 && cos->m_c3 && cos->m_s);
            // The space curve is the surface along the parameter curve at every parameter.
            const ON_Interval d = cos->Domain();
            for (int i = 0; i <= 8; ++i) {
                const double t = d.ParameterAt(i / 8.0);
                const ON_3dPoint uv = cos->m_c2->PointAt(t);
                EXPECT_LT(cos->m_s->PointAt(uv.x, uv.y).DistanceTo(cos->PointAt(t)), 1e-9) << "curve " << k;
            }
            const ON_3dPoint a = cos->m_c2->PointAtStart(), b = cos->m_c2->PointAtEnd();
            signedArea += a.x * b.y - b.x * a.y;
        }
        // A plain surface's four sides run once counter-clockwise.
        if (c.count == 4) EXPECT_GT(signedArea, 0.0);
        for (int k = 0; k < curves.Count(); ++k) delete curves[k];
    }
}

TEST(SurfaceNeighborhood, ACurveLiesAlongAnotherOnlyAtBothEndsAndInside) {
    ON_SimpleArray<ON_Curve*> sides;
    const KAM_FeatureObj_ptr base = gm::Wrap(gm::Base());
    ASSERT_EQ(CollectBoundaryCurves(1, base, sides), 4);
    const ON_Curve* east = sides[1];  // u = 1, from (1, 0) to (1, 1)
    struct Case {
        const char* name;
        ON_3dPoint a, b;
        bool along;
    };
    const Case cases[] = {{"the same line", {1, 0, 0}, {1, 1, 0}, true},
                          {"within the tolerance", {1, 0, 0.05}, {1, 1, 0.05}, true},
                          {"beyond the tolerance", {1, 0, 0.2}, {1, 1, 0.2}, false},
                          {"half of it", {1, 0.5, 0}, {1, 1, 0}, true},
                          {"an end only, running off", {1, 1, 0}, {1, 2, 0}, false},
                          {"across at a point", {0.5, 0.5, 0}, {1.5, 0.5, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_LineCurve probe(c.a, c.b);
        EXPECT_EQ(CurveLiesAlongCurveOnSurface(&probe, east, 0.1 * 0.1), c.along);
    }
    EXPECT_FALSE(CurveLiesAlongCurveOnSurface(nullptr, east, 1.0));
    ON_LineCurve plain(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0));
    EXPECT_FALSE(CurveLiesAlongCurveOnSurface(east, &plain, 1.0)) << "the second must be a curve on surface";
    for (int k = 0; k < sides.Count(); ++k) delete sides[k];
}

TEST(GlobalEdgePairing, SetsOfKnownTopologyGiveTheirPairs) {
    struct Case {
        const char* name;
        KAM_FeatureList set;
        int pairs;
        int state;
        long long curveTests;  // -1: not checked
    };
    Case cases[] = {
        {"empty set", KAM_FeatureList(), 0, 0, -1},
        {"an open surface", Set({gm::Base()}), 0, 5, 0},
        {"a cylinder: its seam", Set({on_mesh_fixtures::Cylinder().release()}), 1, 5, 0},
        {"a torus: two seams", Set({on_mesh_fixtures::Torus().release()}), 2, 5, 0},
        {"a two-face polysurface: its inner edge", Set({gm::TwoFaces()}), 1, 5, -1},
        {"coplanar neighbours", Set({gm::Base(), gm::Raised(0.0)}), 1, 5, -1},
        {"boxes farther apart than the tolerance",
         Set({gm::Base(), gm::Patch({1.5, 0, 0}, {2.5, 0, 0}, {1.5, 1, 0}, {2.5, 1, 0})}), 0, 5, 0},
        {"a corner touch", Set({gm::Base(), gm::Patch({1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {2, 2, 0})}), 0, 5, -1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairingRun run;
        const int state = c.set.IsEmpty() ? (run.impl->StartEdgePairing(c.set), run.impl->GetProgress()->GetState())
                                          : run.Pair(c.set);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(run.impl->Pairs().GetCount(), c.pairs);
        if (c.curveTests >= 0) EXPECT_EQ(run.impl->GetThread()->GetCurveTestCount(), c.curveTests);
        // Every pair found is a seam whose two curves coincide: all six orders computed, no gap.
        for (const KAM_ON_SurfaceMatchingDiagBase_ptr& p : run.impl->Pairs()) {
            EXPECT_TRUE(p->IsComputed(kMatchingPosition | kMatchingTangency | kMatchingCurvature));
            EXPECT_LT(p->PositionExtrema().maximum, 1e-9);
        }
    }
}

TEST(GlobalEdgePairing, GapCreaseAndSmoothEdgesMeasureAsTheirGeometryAndAsTheSinglePairDiagnosis) {
    const double gap = 0.05, angle = 30.0 * gm::kPi / 180.0;
    PairingRun run;
    ASSERT_EQ(run.Pair(Set({gm::Base(), gm::Raised(gap), gm::Flap(angle), gm::Continuation()})), 5);
    KAM_ON_SurfaceMatchingDiagArray& pairs = run.impl->Pairs();
    ASSERT_EQ(pairs.GetCount(), 3) << "the corner touches of the raised patch give no pair";
    const KAM_GlobalEdgePairingThread& thread = *run.impl->GetThread();
    EXPECT_EQ(thread.GetMatrixEntry(1, 0), 1);
    EXPECT_EQ(thread.GetMatrixEntry(3, 0), 1);
    int seen = 0;
    for (const KAM_ON_SurfaceMatchingDiagBase_ptr& p : pairs) {
        const KAM_ON_Surf2SurfMatchingDiag& pair = AsPair(p);
        ASSERT_EQ(pair.GetSampleCount(), 50);
        const ON_3dPoint mid = run.impl->GetEdgePairMidPoint(static_cast<int>(&p - pairs.begin()));
        // Each position deviation is the brute-force distance to the other edge.
        for (int i = 0; i < 50; i += 7)
            EXPECT_NEAR(
                pair.PositionExtrema().maximum >= 0 ? BruteDistance(*pair.GetSamplePoint(i), *pair.m_neighbour->m_c3)
                                                    : 0.0,
                [&] {
                    double d = 0;
                    EXPECT_TRUE(pair.GetPositionDeviation(i, d));
                    return d;
                }(),
                1e-6);
        double g0 = pair.PositionExtrema().maximum, g1 = pair.m_series.tangencyExtrema.maximum;
        double g2 = pair.m_series.curvatureExtrema.maximum;
        if (std::fabs(mid.x - 1.0) < 1e-9) {
            EXPECT_NEAR(g0, gap, 1e-9) << "the raised patch";
            seen |= 1;
        } else if (std::fabs(mid.y - 1.0) < 1e-9) {
            EXPECT_NEAR(g0, 0.0, 1e-9);
            EXPECT_NEAR(g1, angle, 1e-6) << "the flap";
            seen |= 2;
        } else {
            EXPECT_NEAR(std::fabs(mid.y), 0.0, 1e-9);
            EXPECT_NEAR(g0, 0.0, 1e-9);
            EXPECT_NEAR(g1, 0.0, 1e-9);
            EXPECT_NEAR(g2, 0.0, 1e-9) << "the continuation";
            seen |= 4;
        }
        // The same two edges through a diagnosis of their own.
        KAM_ON_Surf2SurfMatchingDiag single(pair.Edge(), pair.m_neighbour, false, false);
        ASSERT_TRUE(single.Evaluate(50, kMatchingAllOrders));
        EXPECT_NEAR(single.PositionExtrema().maximum, g0, 1e-12);
        EXPECT_NEAR(single.m_series.tangencyExtrema.maximum, g1, 1e-12);
        EXPECT_NEAR(single.m_series.curvatureExtrema.maximum, g2, 1e-12);
    }
    EXPECT_EQ(seen, 7);
}

TEST(GlobalEdgePairing, OnePointPerPairFailsAtTheFirstPairAndKeepsThePairs) {
    PairingRun run;
    EXPECT_EQ(run.Pair(Set({on_mesh_fixtures::Cylinder().release()}), 0.1, 1), KAM_ThreadProgressInfo::Failed);
    EXPECT_EQ(run.impl->Pairs().GetCount(), 1);
}

TEST(GlobalEdgePairing, ProgressRunsThroughTheFivePhasesWithoutGoingBack) {
    struct Watcher : KAM_EventSubscriber {
        std::mutex m;
        std::vector<std::wstring> texts;
        std::vector<double> values;
        static void On(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher, int) {
            auto* w = static_cast<Watcher*>(self);
            auto* record = KAM_KindCast<KAM_ThreadProgressInfo>(publisher.Get());
            const auto* e = KAM_KindCast<KAM_ProgressInfoEvent>(event);
            if (!record || !e) return;
            std::lock_guard<std::mutex> lock(w->m);
            if (e->m_code == KAM_ProgressInfoEvent::TextChanged) w->texts.push_back(record->GetText().c_str());
            if (e->m_code == KAM_ProgressInfoEvent::ValueChanged) w->values.push_back(record->GetValue());
        }
    };
    auto watcher = KAM_Ptr<Watcher>::Adopt(new Watcher);
    PairingRun run;
    run.impl->GetProgress()->Subscribe(watcher.Get(), KAM_ProgressInfoEvent(), &Watcher::On);
    ASSERT_EQ(run.Pair(Set({gm::Base(), gm::Raised(0.05), gm::Flap(0.5), gm::Continuation()})), 5);
    run.impl->GetProgress()->Unsubscribe(watcher.Get());
    const std::vector<std::wstring> phases = {L"Analyzing Surface Neighborhood", L"Analyzing Edge Neighborhood",
                                              L"Removing Surplus Edge Pairs", L"Adding Inner Edge Pairs",
                                              L"Calculating Matching Data"};
    EXPECT_EQ(watcher->texts, phases);
    ASSERT_FALSE(watcher->values.empty());
    EXPECT_TRUE(std::is_sorted(watcher->values.begin(), watcher->values.end()));
    EXPECT_DOUBLE_EQ(watcher->values.back(), 1.0);
}

TEST(GlobalEdgePairing, AStopEndsALongRunWithinASecondInStateFour) {
    // 10^4 entries (a hundred small patches, each listed a hundred times, so that the set is cheap to
    // make): the first phase alone compares 5 * 10^7 boxes.
    KAM_FeatureList patches;
    for (int i = 0; i < 100; ++i) {
        const double x = 0.01 * i;
        patches.Append(gm::Wrap(gm::Patch({x, 0, 0}, {x + 0.01, 0, 0}, {x, 0.01, 0}, {x + 0.01, 0.01, 0})));
    }
    KAM_FeatureList set;
    for (int k = 0; k < 10000; ++k) set.Append(patches[k % 100]);
    PairingRun run;
    run.impl->m_matchingTolerance = 0.001;
    ASSERT_TRUE(run.impl->StartEdgePairing(set));
    while (run.impl->GetProgress()->GetValue() <= 0.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto asked = Clock::now();
    run.impl->GetProgress()->SetState(KAM_ThreadProgressInfo::StopRequested);
    while (run.impl->GetProgress()->GetState() == KAM_ThreadProgressInfo::StopRequested &&
           Clock::now() - asked < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(WaitForEnd(*run.impl), KAM_ThreadProgressInfo::Stopped);
    EXPECT_LT(run.impl->GetProgress()->GetValue(), 0.4) << "the later phases did not run";
}

TEST(GlobalEdgePairing, ReleasingTheImplementationWhileItRunsStopsAndJoinsTheWorker) {
    KAM_FeatureList set;
    for (int i = 0; i < 3000; ++i) {
        const double x = 0.01 * i;
        set.Append(gm::Wrap(gm::Patch({x, 0, 0}, {x + 0.01, 0, 0}, {x, 0.01, 0}, {x + 0.01, 0.01, 0})));
    }
    auto progress = KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("GMD_ProgressComputation"));
    {
        PairingRun run;
        run.impl->SetProgress(progress);
        ASSERT_TRUE(run.impl->StartEdgePairing(set));
        ASSERT_TRUE(run.impl->StartEdgePairing(set)) << "a second start stops and joins the first";
    }
    // The worker has ended: its last state is written and nothing writes after it.
    const int state = progress->GetState();
    EXPECT_TRUE(state == KAM_ThreadProgressInfo::Stopped || state == KAM_ThreadProgressInfo::Finished) << state;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(progress->GetState(), state);
}

TEST(GlobalMatchingImplementation, PairsAreClassedByTheFirstCheckedOrderReachingItsRange) {
    // Pairs made directly: a tapered gap, a small one, a crease, and a pair that was never computed.
    struct Case {
        const char* name;
        double gapStart, gapEnd, angle;
        int checked;
        int expected;
    };
    const Case cases[] = {
        {"G0 0.02 .. 0.3 in [0.1, 1]", 0.02, 0.3, 0.0, kMatchingPosition, kMatchingPosition},
        {"G0 0.02 .. 0.08 below it", 0.02, 0.08, 0.0, kMatchingPosition, 0},
        {"a crease, G0 and G1 checked", 0.0, 0.0, 0.5, kMatchingPosition | kMatchingTangency, kMatchingTangency},
        {"a gap and a crease: G0 first", 0.2, 0.2, 0.5, kMatchingPosition | kMatchingTangency, kMatchingPosition},
        {"nothing checked", 0.2, 0.2, 0.5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairingRun run;
        // The raised side x = 1 of a patch over [1, 2] x [0, 1], its edge lifted from gapStart to gapEnd
        // and turned down by the angle.
        const double ca = std::cos(c.angle), sa = std::sin(c.angle);
        ON_NurbsSurface* other =
            gm::Patch({1, 0, c.gapStart}, {1 + ca, 0, c.gapStart - sa}, {1, 1, c.gapEnd}, {1 + ca, 1, c.gapEnd - sa});
        KAM_FeatureList set = Set({gm::Base(), other});
        ASSERT_EQ(run.Pair(set, 0.31), 5);
        ASSERT_EQ(run.impl->Pairs().GetCount(), 1);
        run.impl->m_checkedOrders = c.checked;
        run.impl->UpdateResults();
        EXPECT_EQ(run.impl->GetPairClass(0), c.expected);
        EXPECT_EQ(run.impl->GetDefectiveCount(), c.expected != 0 ? 1 : 0);
        KAM_GlobalMatchingEdgePairResult r;
        EXPECT_TRUE(run.impl->GetEdgePairResult(0, r));
        // Measured from either edge: the vertical gap b, or from the base's edge to the tilted one,
        // b / sqrt(1 + (b - a)^2).
        const double a = c.gapStart, b = c.gapEnd;
        // (within a thousandth: the last sample stops short of the corner)
        EXPECT_GE(r.positionMax, b / std::sqrt(1.0 + (b - a) * (b - a)) - 1e-3);
        EXPECT_LE(r.positionMax, b + 1e-9);
        if (a == b) EXPECT_NEAR(r.tangencyMax, c.angle, 1e-6);
    }
    // A pair that computed nothing, and an index with no pair.
    PairingRun run;
    ON_SimpleArray<ON_Curve*> a, b;
    (void)CollectBoundaryCurves(1, gm::Wrap(gm::Base()), a);
    run.impl->Pairs().Append(KAM_ON_SurfaceMatchingDiagBase_ptr::Adopt(
        new KAM_ON_Surf2SurfMatchingDiag(ON_CurveOnSurface::Cast(a[1]), ON_CurveOnSurface::Cast(a[1]), true, false)));
    run.impl->Pairs().Append(KAM_ON_SurfaceMatchingDiagBase_ptr());
    run.impl->m_checkedOrders = kMatchingTangency;
    run.impl->UpdateResults();
    EXPECT_EQ(run.impl->GetPairClass(0), -kMatchingTangency);
    EXPECT_EQ(run.impl->GetPairClass(1), KAM_GlobalMatchingAnalysisDefinitionImpl::kNoPairClass);
    EXPECT_EQ(run.impl->GetPairClass(7), KAM_GlobalMatchingAnalysisDefinitionImpl::kNoPairClass);
    EXPECT_EQ(run.impl->GetDefectiveCount(), 2);
    EXPECT_EQ(run.impl->GetClassColor(-kMatchingTangency), KAM_GlobalMatchingAnalysisDefinitionImpl::kMagenta);
    const ON_3dPoint origin = run.impl->GetEdgePairMidPoint(9);
    EXPECT_EQ(origin.x, 0.0);
    ON_Polyline p1, p2;
    EXPECT_FALSE(run.impl->GetEdgePairPolylines(1, p1, p2));
    for (int k = 0; k < a.Count(); ++k)
        if (k != 1) delete a[k];
}

TEST(GlobalMatchingDisplay, LabelsAndPolylinesPerPairAndTheSelectionInYellow) {
    PairingRun run;
    ASSERT_EQ(run.Pair(Set({gm::Base(), gm::Raised(0.05), gm::Flap(0.5), gm::Continuation()})), 5);
    KAM_GlobalMatchingAnalysisDefinitionImpl& impl = *run.impl;
    impl.m_checkedOrders = kMatchingPosition;
    impl.m_positionMin = 0.01;
    impl.UpdateResults();
    ASSERT_EQ(impl.GetDefectiveCount(), 1);
    impl.SetDisplay(KAM_GlobalMatchingAnalysisDisplay_ptr::Adopt(new KAM_GlobalMatchingAnalysisDisplay(&impl)));
    KAM_GlobalMatchingAnalysisDisplay& display = *impl.GetDisplay();
    display.Build();
    EXPECT_TRUE(display.GetDefectiveId().IsInContainer());
    EXPECT_TRUE(display.GetNonDefectiveId().IsInContainer());
    EXPECT_EQ(display.GetContainer()->GetCount(true), 3 * 3) << "an anchor and two polylines per pair";
    for (int i = 0; i < 3; ++i) {
        int cls = 0;
        KAM_WString text;
        display.GetPairLabel(i, cls, text);
        EXPECT_EQ(std::wstring(text.c_str()), std::to_wstring(i) + (cls == kMatchingPosition ? L" (G0)" : L""));
    }
    impl.m_selectedPairs.Append(0);
    display.ShowSelectedPairs();
    const bool zeroDefective = impl.GetPairClass(0) != 0;
    EXPECT_EQ(
        (zeroDefective ? display.GetHighlightedDefectiveId() : display.GetHighlightedNonDefectiveId()).IsInContainer(),
        true);
    EXPECT_EQ(display.GetContainer()->GetCount(true), 3 * 3 + 3);
    impl.m_selectedPairs.SetCount(0);
    display.ShowSelectedPairs();
    EXPECT_EQ(display.GetContainer()->GetCount(true), 3 * 3) << "clearing the selection removes only the highlight";
    impl.m_showMatchedEdgePairs = false;
    display.Build();
    EXPECT_EQ(display.GetContainer()->GetCount(true), 3) << "labels only";
}

TEST(GlobalMatchingDefinition, SettingsReachTheImplementationAndANewRunDropsTheSelection) {
    auto d = KAM_GlobalMatchingAnalysisDefinition_ptr::Adopt(new KAM_GlobalMatchingAnalysisDefinition);
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "GlobalMatchingAnalysis");
    source->Invalidate();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    ASSERT_TRUE(list);
    // The operator adds the object list to the definition's list.
    const bool locked = list->IsLocked();
    list->SetLocked(false);
    KAM_ParFactory::CreateObjListParameter(list, KAM_String(KAM_GlobalMatchingAnalysisDefinition::kObjectSelection), 1);
    list->SetLocked(locked);
    d->ApplySelectAllOption();
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputObjectList);
    list->SetBoolValue(KAM_String("GMD_SelectAllOption"), true, false);
    d->ApplySelectAllOption();
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputDocument);
    EXPECT_EQ(d->GetInputGroup(0).m_typeFilter, 3);
    list->SetBoolValue(KAM_String("GMD_SelectAllOption"), false, false);
    d->ApplySelectAllOption();

    struct Case {
        bool position, tangent, curvature, torsion;
        int bits;
    };
    for (const Case& c :
         {Case{false, false, true, false, 8}, Case{true, true, false, false, 3}, Case{true, true, true, true, 27}}) {
        list->SetBoolValue(KAM_String("GMD_CheckPosition"), c.position, false);
        list->SetBoolValue(KAM_String("GMD_CheckTangent"), c.tangent, false);
        list->SetBoolValue(KAM_String("GMD_CheckCurvature"), c.curvature, false);
        list->SetBoolValue(KAM_String("GMD_CheckTorsion"), c.torsion, false);
        d->ApplyParameters(list);
        EXPECT_EQ(d->Impl().m_checkedOrders, c.bits);
    }
    list->SetDoubleValue(KAM_String("GMD_PositionMin"), 2.0, false);
    d->ApplyParameters(list);
    EXPECT_EQ(d->Impl().m_positionMin, 0.1) << "min 2 over max 1 keeps the previous range";
    EXPECT_EQ(d->Impl().m_positionMax, 1.0);
    list->SetDoubleValue(KAM_String("GMD_PositionMin"), 0.01, false);
    list->SetBoolValue(KAM_String("GMD_CheckTangent"), false, false);
    list->SetBoolValue(KAM_String("GMD_CheckCurvature"), false, false);
    list->SetBoolValue(KAM_String("GMD_CheckTorsion"), false, false);

    auto* objects = KAM_KindCast<KAM_ObjListParameter>(
        list->FindChild(KAM_String(KAM_GlobalMatchingAnalysisDefinition::kObjectSelection), false));
    ASSERT_TRUE(objects);
    (void)objects->AddObjects(Set({gm::Base(), gm::Raised(0.05), gm::Flap(0.5), gm::Continuation()}));
    d->Impl().SetProgress(KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("GMD_ProgressComputation")));
    d->SetActive(true);
    ASSERT_TRUE(d->Calculate(0));
    ASSERT_EQ(WaitForEnd(d->Impl()), 5);
    list->SetBoolValue(KAM_String("GMD_ShowDefectivesOnly"), true, false);
    d->RefreshDisplay();
    KAM_ParameterCustomListAccess table(KAM_ParameterBase_ptr(list->FindChild(KAM_String("GMD_ResultArray"), true)));
    ASSERT_EQ(table.GetRowCount(), 1) << "only the gap";
    const int gapIndex = table.GetRowIds()->GetIntListValue()[0];
    double g0 = 0;
    ASSERT_TRUE(table.GetColumn(1));
    g0 = table.GetColumn(1)->GetDoubleListValue()[0];
    EXPECT_NEAR(g0, 0.05, 1e-9);
    list->SetBoolValue(KAM_String("GMD_ShowDefectivesOnly"), false, false);
    d->RefreshDisplay();
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_NEAR(table.GetColumn(2)->GetDoubleListValue()[table.FindRow(gapIndex)], 0.0, 1e-6);

    // The user selects a row; a new run renumbers the pairs, so the selection goes.
    KAM_Array<int> selected;
    selected.Append(gapIndex);
    table.GetSelectedRowIds()->SetIntListValue(selected, false);
    d->ApplyResultSelection(list);
    EXPECT_EQ(d->Impl().m_selectedPairs.GetCount(), 1);
    ASSERT_TRUE(d->Calculate(0));
    EXPECT_EQ(d->Impl().m_selectedPairs.GetCount(), 0);
    EXPECT_EQ(table.GetSelectedRowIds()->GetListCount(), 0);
    EXPECT_EQ(WaitForEnd(d->Impl()), 5);

    // Mode 1 does nothing; inactive releases the pairing; a set of invalid objects only finishes at once.
    EXPECT_TRUE(d->Calculate(1));
    EXPECT_EQ(d->Impl().Pairs().GetCount(), 3);
    objects->Clear(false);
    (void)objects->AddObject(gm::Wrap(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))), false);
    d->Impl().GetProgress()->SetState(KAM_ThreadProgressInfo::Running);
    ASSERT_TRUE(d->Calculate(0));
    EXPECT_EQ(d->Impl().GetProgress()->GetState(), 5);
    EXPECT_EQ(d->Impl().GetInvalidObjectCount(), 1);
    EXPECT_EQ(d->Impl().Pairs().GetCount(), 0) << "no pairs of the last run are left to show";
    d->SetActive(false);
    EXPECT_TRUE(d->Calculate(0));
    d->Deactivate();
}
