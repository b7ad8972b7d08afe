// The Surface Align operator on its own list, without the host: a patch in a frame of four exact pieces
// of one height field, its sides aligned to the frame's edges and measured by the continuity checker
// against the frame (gap, normals, curvature across), kept sides compared with the input by exact
// cross derivatives, corners, stored midpoints, and the failures that leave no result.
#include "commands/matching/surface_align_operator.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <string>

#include "document/wrappers/feature_converter.h"
#include "framework/parameters/parameter_list.h"
#include "kernel/fitting/surface_align_operator.h"
#include "platform/opennurbs/on_curve.h"
#include "tests/commands/matching/surface_align_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using namespace surface_align_fixture;

// The working tolerance without a document, and the test's margin over the alignment's acceptance.
constexpr double kT = 0.005;
const continuity::Tolerances kSeam{1.5 * kT, 1.5 * kT, 1.5 * 10 * kT};

struct ConverterScope {
    ConverterScope() { SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter)); }
    ~ConverterScope() { SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr()); }
};

struct AlignRun {
    ConverterScope converter;
    KAM_SurfaceAlignCmdOperator_ptr op = KAM_SurfaceAlignCmdOperator_ptr::Adopt(new KAM_SurfaceAlignCmdOperator);
    KAM_FeatureObj_ptr centre;
    KAM_FeatureObj_ptr neighbours[4];
    std::unique_ptr<ON_NurbsSurface> input, frame[4];

    explicit AlignRun(int spans = 3, std::unique_ptr<ON_NurbsSurface> patch = nullptr) {
        op->DefineParameters();
        input = patch ? std::move(patch) : CentrePatch(spans);
        centre = Wrap(std::make_unique<ON_NurbsSurface>(*input));
        for (int s = 0; s < 4; ++s) {
            frame[s] = Neighbour(s, spans);
            neighbours[s] = Wrap(std::make_unique<ON_NurbsSurface>(*frame[s]));
        }
        Objects("SelectedAlignSurface")->SetObject(centre, false);
    }
    ~AlignRun() { op->Close(); }
    KAM_ParameterBase_ptr Find(const std::string& key) const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key.c_str(), p, true);
        return p;
    }
    KAM_ObjListParameter_ptr Objects(const std::string& key) const { return KAM_ObjListParameter_ptr(Find(key)); }
    KAM_ValueParameter_ptr Value(const std::string& key) const { return KAM_ValueParameter_ptr(Find(key)); }
    static std::string N(const char* base, int s, const char* tail = "") { return base + std::to_string(s + 1) + tail; }
    void Mode(int s, int mode) { Value(N("SA_AlignMode", s))->SetIntValue(mode, false); }
    void Reference(int s) {
        Objects(N("SelectedReferenceEdge", s))->SetObject(EdgeOnSide(neighbours[s], NeighbourSide(s)), false);
    }
    // The corners of the square on the field, start and end of each side, as the control places them.
    void PlaceEnds() {
        const Field F;
        const double x[4][2] = {{0, 3}, {3, 3}, {0, 3}, {0, 0}}, y[4][2] = {{0, 0}, {0, 3}, {3, 3}, {0, 3}};
        for (int s = 0; s < 4; ++s)
            for (int e = 0; e < 2; ++e)
                Value("SA_Position" + std::string(e ? "Max" : "Min") + "Edge" + std::to_string(s + 1))
                    ->SetPointValue(KAM_Point3d(x[s][e], y[s][e], F(x[s][e], y[s][e]) + 0.02), false);
    }
    int Step() { return op->Execute(0); }
    std::unique_ptr<ON_NurbsSurface> Result() {
        KAM_Geometry3dList& out = op->GetOutputGeometry();
        return out.IsEmpty() ? nullptr : ToHost(out[0]);
    }
    KAM_Point3d Mid(int s) const {
        KAM_Point3d p;
        Value(N("SA_PositionMidEdge", s))->GetPointValue(p);
        return p;
    }
};

TEST(SurfaceAlignCmdOperator, CanExecuteNeedsASurfaceAndAReferenceForEveryAlignedSide) {
    struct Row {
        int modes[4];
        int referenced;  // bit s: side s has a reference
        bool surface;
        bool expected;
    };
    const Row rows[] = {
        {{-1, -1, -1, -1}, 0, true, true}, {{10, 11, 12, 14}, 0, true, true}, {{-1, 10, 13, -1}, 0, true, true},
        {{0, -1, -1, -1}, 0, true, false}, {{-1, -1, -1, 4}, 0, true, false}, {{1, -1, -1, -1}, 1, true, true},
        {{1, 2, 3, 0}, 7, true, false},    {{1, 2, 3, 0}, 15, true, true},    {{-1, -1, -1, -1}, 0, false, false},
        {{1, 1, 1, 1}, 15, false, false},  {{7, 20, -5, 15}, 0, true, true},  // other values count as kept
    };
    for (const Row& row : rows) {
        AlignRun run;
        if (!row.surface) run.Objects("SelectedAlignSurface")->Clear(false);
        for (int s = 0; s < 4; ++s) {
            run.Mode(s, row.modes[s]);
            if (row.referenced & (1 << s)) run.Reference(s);
        }
        EXPECT_EQ(run.op->CanExecute("Matching", 0), row.expected)
            << row.modes[0] << " " << row.modes[1] << " " << row.modes[2] << " " << row.modes[3] << " refs "
            << row.referenced << " surface " << row.surface;
    }
}

// Every side aligned to the frame at one continuity: each seam meets it by the checker's own measure,
// the corners sit on the frame's corners, and the midpoints stored are the result's.
class SurfaceAlignAtContinuity : public ::testing::TestWithParam<int> {};

TEST_P(SurfaceAlignAtContinuity, FourAlignedSidesMeetTheFrame) {
    {
        const int c = GetParam();
        AlignRun run;
        for (int s = 0; s < 4; ++s) {
            run.Mode(s, c);
            run.Reference(s);
        }
        run.PlaceEnds();
        const int result = run.Step();
        if (c <= 2) ASSERT_EQ(result, kStepDone);
        if (result != kStepDone) {
            EXPECT_TRUE(run.op->GetOutputGeometry().IsEmpty());
            return;
        }
        const auto r = run.Result();
        ASSERT_TRUE(r);
        for (int s = 0; s < 4; ++s) {
            const continuity::SurfaceSeamReport seam = SeamAgainstNeighbour(*r, s, *run.frame[s]);
            ASSERT_TRUE(seam.valid) << seam.failure;
            EXPECT_EQ(continuity::Verdict(seam, std::min(c, 3), kSeam), "") << "side " << s;
            std::printf("[align seam] G%d side %d: gap %.3g angle %.3g curvature %.3g g3 %.3g\n", c, s, seam.gap.value,
                        seam.angle.value, seam.curvature.value, seam.g3.value);
        }
        // The corners lie where the frame's edges cross: on the field itself.
        const Field F;
        const double cx[4] = {0, 3, 3, 0}, cy[4] = {0, 0, 3, 3};
        for (int k = 0; k < 4; ++k) {
            ON_3dPoint p;
            ASSERT_TRUE(r->EvPoint(cx[k], cy[k], p));
            EXPECT_LE(p.DistanceTo(ON_3dPoint(cx[k], cy[k], F(cx[k], cy[k]))), 1.5 * kT) << "corner " << k;
        }
        const double mu[4] = {1.5, 3, 1.5, 0}, mv[4] = {0, 1.5, 3, 1.5};
        for (int s = 0; s < 4; ++s) {
            ON_3dPoint p;
            ASSERT_TRUE(r->EvPoint(mu[s], mv[s], p));
            const KAM_Point3d m = run.Mid(s);
            EXPECT_LE(p.DistanceTo(ON_3dPoint(m.x, m.y, m.z)), 1e-12) << "midpoint " << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SurfaceAlignAtContinuity, ::testing::Values(0, 1, 2, 3));

// A side aligned next to sides that are kept, at stations between the knots: every kept side keeps
// its position; without the blend the opposite kept side keeps its cross derivatives up to its order
// too. The patch is the field with a dent in the middle of side 0, so that the kept corners lie on
// the reference and keeping them asks nothing contradictory. (The neighbouring kept sides share the
// corner spans' control points with the aligned side's rows, and under the blend the alignment holds
// kept sides to its fit only, so their cross derivatives are not compared there.)
class SurfaceAlignKeptSides : public ::testing::TestWithParam<int> {};

TEST_P(SurfaceAlignKeptSides, KeepTheirBoundaryUpToTheirOrder) {
    const int kept = GetParam();

    for (bool blend : {false, true}) {
        SCOPED_TRACE("kept mode " + std::to_string(kept) + (blend ? " blended" : ""));
        AlignRun run(3, DentedPatch());
        run.Value("SA_BlendFlag")->SetBoolValue(blend, false);
        run.Mode(0, 1);
        run.Reference(0);
        for (int s = 1; s < 4; ++s) run.Mode(s, kept);
        run.PlaceEnds();
        ASSERT_EQ(run.Step(), kStepDone);
        const auto r = run.Result();
        ASSERT_TRUE(r);
        EXPECT_EQ(continuity::Verdict(SeamAgainstNeighbour(*r, 0, *run.frame[0]), 1, kSeam), "");
        for (int s : {1, 2, 3}) {
            const int order = s == 2 && !blend ? kept - 10 : 0;
            for (double t : Stations(*run.input, s % 2 == 0 ? 0 : 1)) {
                const std::vector<ON_3dVector> a = CrossDerivatives(*run.input, s, t, order);
                const std::vector<ON_3dVector> b = CrossDerivatives(*r, s, t, order);
                for (int k = 0; k <= order; ++k)
                    EXPECT_LE((a[k] - b[k]).Length() / std::max(1.0, a[k].Length()), 1e-9)
                        << "side " << s << " t " << t << " order " << k;
            }
        }
        // The dent itself is gone: side 0 now lies on the frame.
        ON_3dPoint p;
        ASSERT_TRUE(r->EvPoint(1.5, 0.0, p));
        EXPECT_LE(std::fabs(p.z - Field()(1.5, 0.0)), 1.5 * kT);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SurfaceAlignKeptSides, ::testing::Values(10, 11, 12, 13, 14));

// A side asked to align whose references do not chain fails the step instead of leaving it unmatched;
// so do a trimmed face, a missing surface, and the midpoints stay as they were.
TEST(SurfaceAlignCmdOperator, StepsThatCannotAlignFailAndKeepTheMidpoints) {
    {
        AlignRun run;
        run.Mode(0, 1);
        run.Mode(1, -1);
        run.Mode(2, -1);
        run.Mode(3, -1);
        // Two edges far apart: no chain.
        run.Objects("SelectedReferenceEdge1")->SetObject(EdgeOnSide(run.neighbours[0], 2), false);
        (void)run.Objects("SelectedReferenceEdge1")->AddObject(EdgeOnSide(run.neighbours[2], 0), false);
        EXPECT_FALSE(run.op->ReferenceStrip(0));
        const KAM_Point3d marker(7, 8, 9);
        run.Value("SA_PositionMidEdge1")->SetPointValue(marker, false);
        EXPECT_TRUE(run.op->CanExecute("Matching", 0));
        EXPECT_EQ(run.Step(), kStepNothingDone);
        EXPECT_TRUE(run.op->GetOutputGeometry().IsEmpty());
        EXPECT_EQ(run.Mid(0), marker);
    }
    {
        // A trimmed face of the same patch: even with every side free the step makes nothing.
        AlignRun run;
        for (int s = 0; s < 4; ++s) run.Mode(s, -1);
        auto brep = on_mesh_fixtures::FaceWithLoops(*run.input, {on_mesh_fixtures::Rectangle2d(0.5, 0.5, 2.5, 2.5)});
        ASSERT_TRUE(brep);
        run.Objects("SelectedAlignSurface")->SetObject(Wrap(std::move(brep)), false);
        ASSERT_TRUE(run.op->CanExecute("Matching", 0));
        EXPECT_EQ(run.Step(), kStepNothingDone);
        EXPECT_TRUE(run.op->GetOutputGeometry().IsEmpty());
    }
    {
        AlignRun run;
        for (int s = 0; s < 4; ++s) run.Mode(s, -1);
        run.Objects("SelectedAlignSurface")->Clear(false);
        EXPECT_EQ(run.Step(), kStepNothingDone);
    }
    // A factor typed as NaN makes no surface of NaN points.
    for (const char* key : {"SA_BlendFactor", "SA_SmoothFactor"}) {
        AlignRun run;
        for (int s = 0; s < 4; ++s) {
            run.Mode(s, 1);
            run.Reference(s);
        }
        run.PlaceEnds();
        run.Value("SA_SmoothFlag")->SetBoolValue(true, false);
        run.Value(key)->SetDoubleValue(std::nan(""), false);
        EXPECT_EQ(run.Step(), kStepNothingDone) << key;
        EXPECT_TRUE(run.op->GetOutputGeometry().IsEmpty()) << key;
    }
}

// The corner rules as the kernel operator receives them.
TEST(SurfaceAlignCmdOperator, CornersBetweenAlignedSidesTakeTheReferencesCrossingAndEndContinuity) {
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "not forced");
        AlignRun run;
        run.Mode(0, 2);
        run.Reference(0);
        run.Mode(1, 1);
        run.Reference(1);
        run.Mode(2, 12);
        run.Mode(3, -1);
        run.Value("SA_ForceEndContiFlag")->SetBoolValue(force, false);
        run.Value("SA_ContinuityMaxEdge3")->SetIntValue(2, false);
        run.op->CollectInputGeometry();
        KAM_SurfaceAlignOperator k;
        ASSERT_TRUE(run.op->ConfigureAlignment(k));
        const Field F;
        // Sides 0 and 1 meet at (3, 0), where the two frame edges cross.
        EXPECT_LE(Distance3d(k.EndPositions[0][1], KAM_Point3d(3, 0, F(3, 0))), 1e-9);
        EXPECT_LE(Distance3d(k.EndPositions[1][0], KAM_Point3d(3, 0, F(3, 0))), 1e-9);
        EXPECT_EQ(k.EndContinuity[0][1], force ? 4 : 0);
        EXPECT_EQ(k.EndContinuity[1][0], force ? 4 : 0);
        // Side 1 meets kept side 2 at (3, 3): the patch's own corner projected onto the reference
        // (3, y, F(3, y)), found here by a fine search over y.
        ON_3dPoint corner;
        ASSERT_TRUE(run.input->EvPoint(3, 3, corner));
        double best = 1e300;
        KAM_Point3d nearest;
        for (int i = 0; i <= 500000; ++i) {
            const double y = -1.0 + 5.0 * i / 500000;
            const KAM_Point3d p(3, y, F(3, y));
            const double d = Distance3d(p, KAM_Point3d(corner.x, corner.y, corner.z));
            if (d < best) best = d, nearest = p;
        }
        EXPECT_LE(Distance3d(k.EndPositions[1][1], nearest), 1e-4);
        EXPECT_EQ(k.EndContinuity[1][1], force ? 4 : 0);
        EXPECT_EQ(k.EndContinuity[2][1], 2) << "the kept side's end stays as set";
        // Side 0 next to free side 3: its start stays at the key's value (3 by default).
        EXPECT_EQ(k.EndContinuity[0][0], 3);
        EXPECT_EQ(k.Continuity[2], 2);
        EXPECT_EQ(k.Continuity[3], -1);
        EXPECT_TRUE(k.TargetStrips[0] && k.TargetStrips[1]);
        EXPECT_FALSE(k.TargetStrips[2] || k.TargetStrips[3]);
        EXPECT_TRUE(k.UseEndPositions[0] && k.UseEndPositions[1]);
        EXPECT_FALSE(k.UseEndPositions[2] || k.UseEndPositions[3]);
    }
}

// Settings by meaning: blend, smoothing by continuity, projection with its transfer order and fixed
// lengths, degree flags.
TEST(SurfaceAlignCmdOperator, SettingsReachTheAlignmentByMeaning) {
    struct Row {
        bool projection, blend, smooth;
    };
    for (const Row row : {Row{true, true, false}, Row{false, false, true}}) {
        AlignRun run(3, DentedPatch());
        run.Mode(0, 1);
        run.Reference(0);
        run.Mode(1, 10);
        run.Mode(2, 14);
        run.Mode(3, -1);
        run.Value("SA_ProjectionFlag")->SetBoolValue(row.projection, false);
        run.Value("SA_BlendFlag")->SetBoolValue(row.blend, false);
        run.Value("SA_SmoothFlag")->SetBoolValue(row.smooth, false);
        run.Value("SA_Adopt1Flag")->SetBoolValue(true, false);
        run.op->CollectInputGeometry();
        KAM_SurfaceAlignOperator k;
        ASSERT_TRUE(run.op->ConfigureAlignment(k));
        EXPECT_EQ(k.BlendFactor, row.blend ? 1.0 : 0.0);
        EXPECT_EQ(k.Tolerance, kT);
        EXPECT_EQ(k.SmoothingWeights[0], row.smooth ? 0.02 : 0.0);
        EXPECT_EQ(k.SmoothingWeights[1], 0.0) << "mode 10 keeps position only, unsmoothed";
        EXPECT_EQ(k.SmoothingWeights[2], row.smooth ? 0.02 : 0.0);
        EXPECT_EQ(k.Continuity[1], 0);
        EXPECT_EQ(k.Continuity[2], 4);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(k.TransferOrder[s], row.projection ? 0 : 4);
        // Fixed lengths at the ends of the aligned side, except where a free side without reference meets it.
        for (int e = 0; e < 2; ++e) EXPECT_EQ(k.ScaleFactors[0][0][e], row.projection ? 0.0 : 1.0);
        // Free side 3, without reference, has no fixed length where it meets side 0 or side 2.
        EXPECT_EQ(k.ScaleFactors[0][3][0], 0.0);
        EXPECT_EQ(k.ScaleFactors[0][3][1], 0.0);
        EXPECT_TRUE(k.Adopt[0]);
        EXPECT_FALSE(k.Adopt[1]);
        EXPECT_TRUE(k.AdaptDegree[0] && k.AdaptDegree[1]);
        EXPECT_TRUE(k.AlignPosition);
    }
}

TEST(SurfaceAlignCmdOperator, EdgesAndEdgePointsComeFromTheSelectedSurface) {
    AlignRun run;
    KAM_ObjListParameter_ptr lists[4];
    for (int s = 0; s < 4; ++s) lists[s] = run.Objects(AlignRun::N("AlignSurfaceEdge", s));
    run.op->AssignSurfaceEdges(lists);
    const double x[4][2] = {{0, 3}, {3, 3}, {0, 3}, {0, 0}}, y[4][2] = {{0, 0}, {0, 3}, {3, 3}, {0, 3}};
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(lists[s]->GetCount(), 1) << s;
        int side = -1;
        bool reversed = false;
        (void)GetEdgeSurface(lists[s]->GetObject(0), side, reversed);
        EXPECT_EQ(side, s);
        KAM_Point3d m(0, 0, 0), a(0, 0, 0), b(0, 0, 0);
        run.op->GetEdgePoints(s, m, a, b);
        ON_3dPoint pa, pb, pm;
        ASSERT_TRUE(run.input->EvPoint(x[s][0], y[s][0], pa));
        ASSERT_TRUE(run.input->EvPoint(x[s][1], y[s][1], pb));
        ASSERT_TRUE(run.input->EvPoint(0.5 * (x[s][0] + x[s][1]), 0.5 * (y[s][0] + y[s][1]), pm));
        EXPECT_LE(ON_3dPoint(a.x, a.y, a.z).DistanceTo(pa), 1e-12);
        EXPECT_LE(ON_3dPoint(b.x, b.y, b.z).DistanceTo(pb), 1e-12);
        EXPECT_LE(ON_3dPoint(m.x, m.y, m.z).DistanceTo(pm), 1e-12);
    }
    // Two selected surfaces: the lists stay as they were.
    for (int s = 0; s < 4; ++s) lists[s]->Clear(false);
    (void)run.Objects("SelectedAlignSurface")->AddObject(run.neighbours[0], false);
    run.op->AssignSurfaceEdges(lists);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(lists[s]->GetCount(), 0);
}

TEST(SurfaceAlignCmdOperator, CornerAdjustmentSnapsToNearReferencesOnly) {
    AlignRun run;
    run.Mode(0, 1);
    run.Reference(0);
    run.Mode(1, 1);
    run.Reference(1);
    run.Mode(2, 1);
    run.Reference(2);
    run.Mode(3, -1);
    const Field F;
    KAM_Point3d q[8];
    for (KAM_Point3d& p : q) p = KAM_Point3d(0.5, 0.5, 0.5);
    run.op->AdjustCornerPositions(0, q);
    // (3, 0): sides 0 and 1 both referenced, their crossing.
    EXPECT_LE(Distance3d(q[1], KAM_Point3d(3, 0, F(3, 0))), 1e-9);
    EXPECT_LE(Distance3d(q[2], KAM_Point3d(3, 0, F(3, 0))), 1e-9);
    // (0, 0): only side 0 referenced, the point projected onto its reference (y = 0).
    EXPECT_NEAR(q[0].y, 0.0, 1e-9);
    EXPECT_NEAR(q[0].x, 0.5, 0.05);
    // The opposite side's corners are never looked at.
    EXPECT_EQ(q[4], KAM_Point3d(0.5, 0.5, 0.5));
    EXPECT_EQ(q[5], KAM_Point3d(0.5, 0.5, 0.5));
    // References whose closest points are more than 1.0 apart are ignored: side 1 referenced to the
    // frame's top edge, three units from side 0's.
    run.Objects("SelectedReferenceEdge2")->SetObject(EdgeOnSide(run.neighbours[2], 0), false);
    for (KAM_Point3d& p : q) p = KAM_Point3d(0.5, 0.5, 0.5);
    run.op->AdjustCornerPositions(0, q);
    EXPECT_EQ(q[1], KAM_Point3d(0.5, 0.5, 0.5));
    EXPECT_EQ(q[2], KAM_Point3d(0.5, 0.5, 0.5));
    // An unset corner is not projected.
    KAM_Point3d r[8];
    for (KAM_Point3d& p : r) p = KAM_UNSET_POINT;
    run.op->AdjustCornerPositions(0, r);
    for (const KAM_Point3d& p : r) EXPECT_EQ(p, KAM_UNSET_POINT);
}

// A surface of revolution about the line parallel to x through (0, 0, -drop): meridian control points
// (x, radius, weight) in u, the angle in v from a0 to a1 (0 at the top, negative towards -y) as one
// rational quadratic arc per span.
std::unique_ptr<ON_NurbsSurface> Revolved(const std::vector<ON_3dPoint>& meridian, const std::vector<double>& knotsU,
                                          int orderU, double a0, double a1, double drop) {
    const int nu = int(meridian.size());
    auto s = std::make_unique<ON_NurbsSurface>(3, true, orderU, 3, nu, 3);
    for (int i = 0; i < int(knotsU.size()); ++i) (void)s->SetKnot(0, i, knotsU[i]);
    const double v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) (void)s->SetKnot(1, i, v[i]);
    const double h = 0.5 * (a1 - a0);
    for (int j = 0; j < 3; ++j) {
        const double a = a0 + h * j, w = j == 1 ? std::cos(h) : 1.0, r = j == 1 ? 1.0 / std::cos(h) : 1.0;
        for (int i = 0; i < nu; ++i) {
            const ON_3dPoint& m = meridian[i];
            const double ww = w * m.z;
            (void)s->SetCV(i, j,
                           ON_4dPoint(m.x * ww, m.y * std::sin(a) * r * ww, (m.y * std::cos(a) * r - drop) * ww, ww));
        }
    }
    EXPECT_TRUE(s->IsValid());
    return s;
}

// A meridian circle arc about (cx, cr) of radius rr from angle b0 to b1 (0 towards +radius), in two
// rational quadratic spans.
std::vector<ON_3dPoint> ArcMeridian(double cx, double cr, double rr, double b0, double b1) {
    const double h = 0.25 * (b1 - b0);
    std::vector<ON_3dPoint> m;
    for (int j = 0; j < 5; ++j) {
        const double a = b0 + h * j, r = j % 2 ? rr / std::cos(h) : rr;
        m.emplace_back(cx + r * std::sin(a), cr + r * std::cos(a), j % 2 ? std::cos(h) : 1.0);
    }
    return m;
}

// Neighbours below the square's side y = 0 whose side there runs over x in [-1, 4] or wider (the
// top line of each, z = 0): a cylinder of radius 2 (a straight side), a cone (a straight side along
// which the cross curvature changes threefold), a sphere of radius 3 and a torus (tube radius 2,
// 4 from the axis at the top; circle sides, rational along them, the torus's cross curvature
// changing along it). The side lies at v-max, or at v-min when `across` is reversed; `along`
// reverses the side's direction.
std::unique_ptr<ON_NurbsSurface> CurvedNeighbour(int shape, bool across, bool along) {
    const double a0 = across ? 0.0 : -0.8, a1 = across ? -0.8 : 0.0;
    auto line = [&](double r0, double r1) {
        return along ? std::vector<ON_3dPoint>{{4, r1, 1}, {-1, r0, 1}}
                     : std::vector<ON_3dPoint>{{-1, r0, 1}, {4, r1, 1}};
    };
    const double s = along ? -1.0 : 1.0;
    switch (shape) {
        case 0: return Revolved(line(2, 2), {-1, 4}, 2, a0, a1, 2);
        case 1: return Revolved(line(1, 3.5), {-1, 4}, 2, a0, a1, 1.5);
        case 2: return Revolved(ArcMeridian(1.5, 0, 3, -0.75 * s, 0.75 * s), {0, 0, 1, 1, 2, 2}, 3, a0, a1, 3);
        default: return Revolved(ArcMeridian(1.5, 2, 2, -1.1 * s, 1.1 * s), {0, 0, 1, 1, 2, 2}, 3, a0, a1, 4);
    }
}

// Side 1 aligned at curvature, without Adopt, to curved neighbours: both directions of the edge,
// rational sides, one and three spans along, the other sides free or kept in position (no blend).
// The order the result check records is measured here from the host's exact normals and normal
// curvatures across the edge: a side recorded at G2 is within 5 % relative curvature (a tenth more
// for the stations' places), a side off by more is recorded below G2. The torus beside kept sides,
// 7.7 % off at mid-side and recorded G2 before, is now refined until it meets the 5 %.
TEST(SurfaceAlignCmdOperator, CurvatureToCurvedNeighboursIsMetOrRecordedMissed) {
    const char* const shapes[4] = {"cylinder", "cone", "sphere", "torus"};
    for (int shape = 0; shape < 4; ++shape)
        for (int spans : {1, 3})
            for (int others : {-1, 10})
                for (int direction = 0; direction < 3; ++direction) {
                    SCOPED_TRACE(testing::Message() << shapes[shape] << ", " << spans << " spans, others " << others
                                                    << ", direction " << direction);
                    const auto next = CurvedNeighbour(shape, direction == 1, direction == 2);
                    const int nextSide = direction == 1 ? 0 : 2;
                    AlignRun run(spans);
                    run.neighbours[0] = Wrap(std::make_unique<ON_NurbsSurface>(*next));
                    run.Value("SA_BlendFlag")->SetBoolValue(others == -1, false);
                    run.Mode(0, 2);
                    run.Objects("SelectedReferenceEdge1")->SetObject(EdgeOnSide(run.neighbours[0], nextSide), false);
                    for (int s = 1; s < 4; ++s) run.Mode(s, others);
                    run.op->GetResultCheck().Reset();
                    ASSERT_EQ(run.Step(), kStepDone);
                    const auto r = run.Result();
                    ASSERT_TRUE(r);
                    const StationSeam m = MeasureAtStations(*r, 0, *next, nextSide);
                    const auto& items = run.op->GetResultCheck().GetItems();
                    ASSERT_EQ(items.size(), 1u);
                    std::printf(
                        "[align curved] %s spans %d others %d direction %d: gap %.2e angle %.2e curvature "
                        "%.4f, recorded G%g\n",
                        shapes[shape], spans, others, direction, m.gap, m.angle, m.curvature, items[0].achieved);
                    EXPECT_GE(m.stations, 3);
                    EXPECT_LE(m.gap, 1.5 * kT);
                    EXPECT_LE(m.angle, 1.5 * kT);
                    if (items[0].achieved >= 2) EXPECT_LE(m.curvature, 1.1 * 0.05);
                    if (shape == 3 && spans == 3 && others == 10) {
                        EXPECT_EQ(items[0].achieved, 2.0) << "the torus beside kept sides is mended";
                        EXPECT_LE(m.curvature, 0.05);
                    }
                }
}

}  // namespace
