// The multi-plane sections over host scenes: object records kept across calculations, the passes
// queueing only stale faces, sections of a sphere and a box against their closed forms, chaining
// across faces, the display, and the definition's plane families, curvature samples and calculations.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/sections/section_analysis_n_definition.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

using Impl = KAM_SectionAnalysisNDefinitionImpl;
using Def = KAM_SectionAnalysisNDefinition;
constexpr double kRadius = 2.0;

KAM_Plane PlaneAt(const KAM_Point3d& origin, const KAM_Point3d& normal) {
    KAM_Plane p;
    EXPECT_TRUE(p.CreateFromNormal(origin, normal));
    return p;
}

KAM_ObjectArray<KAM_Plane> ZPlanes(std::initializer_list<double> heights) {
    KAM_ObjectArray<KAM_Plane> out(10);
    for (double h : heights) out.Append(PlaneAt({0.1, -0.2, h}, {0, 0, 1}));
    return out;
}

// Every 3D polyline of a record, with the plane it belongs to.
struct Section {
    KAM_Plane plane;
    const KAM_Polyline3d* polyline;
};
std::vector<Section> Sections(const Impl::ObjectRecord& record) {
    std::vector<Section> out;
    for (const Impl::ResultVector& results : record.results)
        for (const Impl::PlaneResult& r : results)
            for (const KAM_Polyline3d_ptr& p : *r.polylines) out.push_back({r.plane, p.Get()});
    return out;
}

class MultiSectionsTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
    }
    void TearDown() override {
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    CRhinoObject* AddSphereBrep() {
        const auto sphere = on_test::Sphere(kRadius);
        std::unique_ptr<ON_Brep> b(ON_BrepFromSurface(*sphere));
        return doc->AddBrepObject(*b);
    }
    // The capped box [-1, 1] x [-1, 1] x [0, 3]: one side face around it and two caps.
    CRhinoObject* AddBox() { return AddPolysurface(); }
    KAM_FeatureObj_ptr Feature(CRhinoObject* o) { return KAM_FeatureObj_ptr(Wrap(o)); }
    static void Passes(Impl& impl, const KAM_ObjectArray<KAM_Plane>& planes) {
        impl.RunPrepareWorkers(planes);
        impl.RunSectionWorkers(planes);
    }
};

// ---- records and passes --------------------------------------------------------------------------

TEST_F(MultiSectionsTest, UnchangedPlanesQueueNoFaceAndOneChangedOffsetRecomputesEveryFace) {
    CRhinoObject* sphere = AddSphereBrep();
    CRhinoObject* box = AddBox();
    CRhinoObject* mesh = doc->AddMeshObject(wrapper_test::QuadMesh());
    auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new Impl);
    for (CRhinoObject* o : {sphere, box, mesh}) impl->AddObject(Feature(o));
    KAM_ObjectArray<KAM_Plane> planes = ZPlanes({0.05, 0.5, 1.5});
    Passes(*impl, planes);
    ASSERT_EQ(impl->GetActiveRecords().size(), 3u);
    const Impl::ObjectRecord& s = *impl->GetActiveRecords()[0];
    const Impl::ObjectRecord& b = *impl->GetActiveRecords()[1];
    const Impl::ObjectRecord& m = *impl->GetActiveRecords()[2];
    EXPECT_EQ(s.mode, Impl::kOwnKernel);
    EXPECT_EQ(b.mode, Impl::kOwnKernel);
    EXPECT_EQ(m.mode, Impl::kHostMesh);
    EXPECT_TRUE(s.prepared && b.prepared);
    EXPECT_FALSE(m.prepared);  // a mesh is prepared again every time, cheaply
    ASSERT_EQ(b.faces.GetCount(), 3);
    EXPECT_EQ(impl->GetLastPrepareItemCount(), 3);
    EXPECT_EQ(impl->GetLastFaceItemCount(), s.faces.GetCount() + 3);
    EXPECT_EQ(impl->GetLastMeshItemCount(), 1);
    EXPECT_FALSE(Sections(m).empty());  // the quad mesh rises from 0 to 0.4 across z = 0.05

    for (auto* r : impl->GetActiveRecords()) r->curvatureDone = true;
    Passes(*impl, planes);
    EXPECT_EQ(impl->GetLastPrepareItemCount(), 1);  // the mesh alone
    EXPECT_EQ(impl->GetLastFaceItemCount(), 0);
    EXPECT_EQ(impl->GetLastMeshItemCount(), 1);
    EXPECT_TRUE(s.curvatureDone && b.curvatureDone);

    // One offset changed: every face of every surface object again, their flags cleared.
    planes[1] = PlaneAt({0.1, -0.2, 0.6}, {0, 0, 1});
    Passes(*impl, planes);
    EXPECT_EQ(impl->GetLastFaceItemCount(), s.faces.GetCount() + 3);
    EXPECT_FALSE(s.curvatureDone || b.curvatureDone);
    for (const Impl::ResultVector& results : b.results) {
        ASSERT_EQ(results.size(), 3u);
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(results[static_cast<std::size_t>(j)].plane == planes[j]);
    }
}

TEST_F(MultiSectionsTest, RecordsComeBackAndReplacementsReturnTheirDisplayOnce) {
    CRhinoObject* sphere = AddSphereBrep();
    CRhinoObject* box = AddBox();
    auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new Impl);
    const KAM_ObjectArray<KAM_Plane> planes = ZPlanes({0.5});
    impl->AddObject(Feature(sphere));
    impl->AddObject(Feature(box));
    impl->AddObject(Feature(box));  // already active: nothing
    Passes(*impl, planes);
    ASSERT_EQ(impl->GetRecordCount(), 2);
    Impl::ObjectRecord* boxRecord = impl->GetActiveRecords()[1];
    boxRecord->displayId = 41;

    // Removed and added again: the same record with its faces, not prepared a second time.
    EXPECT_EQ(impl->RemoveObject(Feature(box)), 41);
    EXPECT_EQ(impl->RemoveObject(Feature(box)), -1);
    EXPECT_EQ(impl->GetInactiveRecords().size(), 1u);
    impl->AddObject(Feature(box));
    EXPECT_EQ(impl->GetActiveRecords().back(), boxRecord);
    EXPECT_TRUE(boxRecord->prepared);
    EXPECT_EQ(boxRecord->faces.GetCount(), 3);
    Passes(*impl, planes);
    EXPECT_EQ(impl->GetLastPrepareItemCount(), 0);
    EXPECT_EQ(impl->GetLastFaceItemCount(), 0);
    EXPECT_EQ(impl->GetRecordCount(), 2);

    // Clear then the same inputs: every record restored with its results.
    impl->Clear();
    EXPECT_TRUE(impl->GetActiveRecords().empty());
    impl->AddObject(Feature(sphere));
    impl->AddObject(Feature(box));
    Passes(*impl, planes);
    EXPECT_EQ(impl->GetLastFaceItemCount(), 0);

    // A modified object (same serial number) loses its faces and is prepared again; its old display
    // id comes back exactly once.
    boxRecord->displayId = 7;
    EXPECT_EQ(impl->ReplaceObject(Feature(box), Feature(box)), 7);
    EXPECT_EQ(impl->ReplaceObject(Feature(box), Feature(box)), -1);
    EXPECT_FALSE(boxRecord->prepared);
    EXPECT_EQ(boxRecord->faces.GetCount(), 0);
    Passes(*impl, planes);
    EXPECT_EQ(impl->GetLastPrepareItemCount(), 1);
    EXPECT_EQ(impl->GetLastFaceItemCount(), 3);
    EXPECT_EQ(impl->GetRecordCount(), 2);

    // Without a record: -1 and no change.
    CRhinoObject* other = AddDome();
    EXPECT_EQ(impl->ReplaceObject(Feature(other), Feature(other)), -1);
    EXPECT_EQ(impl->RemoveObject(Feature(other)), -1);
    EXPECT_EQ(impl->GetRecordCount(), 2);
}

TEST_F(MultiSectionsTest, BoxesAndEmptyInputs) {
    CRhinoObject* box = AddBox();
    auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new Impl);
    // No inputs: both passes run empty.
    Passes(*impl, ZPlanes({1}));
    EXPECT_TRUE(impl->GetBoundingBox().IsEmpty());
    impl->AddObject(Feature(box));
    const KAM_BoundingBox bb = impl->GetBoundingBox();
    // The wrapper's box holds the box.
    EXPECT_LE(bb.m_min.x, -1 + 1e-9);
    EXPECT_GE(bb.m_max.z, 3 - 1e-9);
    // No plane meets the box: not prepared, mode kept, nothing queued.
    Passes(*impl, ZPlanes({5}));
    EXPECT_FALSE(impl->GetActiveRecords()[0]->prepared);
    EXPECT_EQ(impl->GetActiveRecords()[0]->mode, Impl::kNotSectioned);
    EXPECT_EQ(impl->GetLastFaceItemCount(), 0);
    // An empty plane list prepares nothing either.
    Passes(*impl, KAM_ObjectArray<KAM_Plane>(1));
    EXPECT_FALSE(impl->GetActiveRecords()[0]->prepared);
}

TEST(MultiSectionsFailures, AFaceThatDoesNotConvertLeavesTheObjectUnpreparedAndIsTriedAgain) {
    // One good face and one without loops, which does not convert.
    auto* brep = ON_BrepFromSurface(*on_test::Plane(ON_3dPoint(0, 0, -1), ON_3dVector(2, 0, 0), ON_3dVector(0, 0, 2)));
    ASSERT_NE(brep, nullptr);
    (void)brep->NewFace(
        brep->AddSurface(on_test::Plane(ON_3dPoint(0, 1, -1), ON_3dVector(2, 0, 0), ON_3dVector(0, 0, 2)).release()));
    const KAM_FeatureObj_ptr object(CreateRhinoObjectFromONGeometry(brep).Get());
    ASSERT_TRUE(object);
    auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new Impl);
    impl->AddObject(object);
    const KAM_ObjectArray<KAM_Plane> planes = ZPlanes({0.0});
    for (int pass = 0; pass < 2; ++pass) {
        impl->RunPrepareWorkers(planes);
        impl->RunSectionWorkers(planes);
        EXPECT_EQ(impl->GetLastPrepareItemCount(), 1) << pass;
        const Impl::ObjectRecord& record = *impl->GetActiveRecords()[0];
        EXPECT_FALSE(record.prepared) << pass;
        EXPECT_EQ(record.faces.GetCount(), 0) << pass;
        EXPECT_TRUE(Sections(record).empty()) << pass;
    }
    KAM_FeatureList curves(10);
    impl->GetSectionCurves(curves);
    EXPECT_EQ(curves.GetCount(), 0);
}

// ---- geometry ------------------------------------------------------------------------------------

TEST_F(MultiSectionsTest, SphereSectionsLieOnTheSphereAndTheirCircle) {
    CRhinoObject* sphere = AddSphereBrep();
    auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new Impl);
    impl->AddObject(Feature(sphere));
    const std::vector<double> heights = {-1.7, -0.4, 0.0, 0.9, 1.95};
    KAM_ObjectArray<KAM_Plane> planes(10);
    // Tilted planes too: the circle's radius is sqrt(R^2 - h^2) with h the plane's distance.
    for (double h : heights) planes.Append(PlaneAt({0, 0, h}, {0, 0, 1}));
    const KAM_Point3d tilt{0.3, -0.4, 0.866};
    planes.Append(PlaneAt(0.8 / tilt.Length() * tilt, tilt));
    Passes(*impl, planes);
    const std::vector<Section> sections = Sections(*impl->GetActiveRecords()[0]);
    std::vector<int> perPlane(static_cast<std::size_t>(planes.GetCount()), 0);
    for (const Section& s : sections) {
        int j = 0;
        while (j < planes.GetCount() && !(planes[j] == s.plane)) ++j;
        ASSERT_LT(j, planes.GetCount());
        const KAM_Plane& p = planes[j];
        const double h = DotProduct3d(p.origin, p.zAxis) / p.zAxis.Length();
        const double r = std::sqrt(kRadius * kRadius - h * h);
        ASSERT_GE(s.polyline->PointCount(), 4);
        perPlane[static_cast<std::size_t>(j)] += s.polyline->PointCount();
        for (const KAM_Point3d& q : s.polyline->Points()) {
            EXPECT_NEAR(q.Length(), kRadius, 1e-6);
            const double off = DotProduct3d(q, p.zAxis) / p.zAxis.Length() - h;
            EXPECT_NEAR(off, 0.0, 1e-6) << j;
            const KAM_Point3d foot = q - (off + h) * (1.0 / p.zAxis.Length()) * p.zAxis;
            EXPECT_NEAR(foot.Length(), r, 1e-4) << j;
        }
    }
    for (std::size_t j = 0; j < perPlane.size(); ++j) EXPECT_GT(perPlane[j], 0) << j;
}

TEST_F(MultiSectionsTest, FacesMeetingAlongEdgesChainIntoOneClosedPolylinePerCrossing) {
    CRhinoObject* box = AddBox();
    auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new Impl);
    impl->AddObject(Feature(box));
    // z = 1.5 cuts the side face all round; x = 0.25 the two caps and the side twice.
    KAM_ObjectArray<KAM_Plane> planes(10);
    planes.Append(PlaneAt({0, 0, 1.5}, {0, 0, 1}));
    planes.Append(PlaneAt({0.25, 0, 1}, {1, 0, 0}));
    Passes(*impl, planes);
    EXPECT_GE(Sections(*impl->GetActiveRecords()[0]).size(), 5u);
    KAM_FeatureList curves(10);
    impl->GetSectionCurves(curves);
    ASSERT_EQ(curves.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const ON_PolylineCurve* c = ON_PolylineCurve::Cast(GetFeatureONCurve(curves[i]));
        ASSERT_NE(c, nullptr);
        const ON_Polyline& p = c->m_pline;
        EXPECT_LE(p[0].DistanceTo(p[p.Count() - 1]), 1e-3) << i;
        const bool horizontal = std::fabs(p[0].z - 1.5) < 1e-6;
        double length = 0.0;
        for (int k = 0; k < p.Count(); ++k) {
            if (horizontal) {
                EXPECT_NEAR(p[k].z, 1.5, 1e-6);
                EXPECT_NEAR(std::max(std::fabs(p[k].x), std::fabs(p[k].y)), 1.0, 1e-6);
            } else {
                EXPECT_NEAR(p[k].x, 0.25, 1e-6);
                const double dz = std::min(std::fabs(p[k].z), std::fabs(p[k].z - 3.0));
                EXPECT_TRUE(std::fabs(std::fabs(p[k].y) - 1.0) < 1e-6 || dz < 1e-6) << p[k].y << " " << p[k].z;
            }
            if (k > 0) length += p[k].DistanceTo(p[k - 1]);
        }
        // Around the side face the chords cut its four kinks between grid points; across the caps
        // the pieces are straight.
        if (horizontal) {
            EXPECT_GT(length, 7.5);
            EXPECT_LE(length, 8.0 + 1e-9);
        } else {
            EXPECT_NEAR(length, 10.0, 1e-3);
        }
    }
}

TEST(ChainPolylines, LinksEndsWithinTheToleranceInEitherDirection) {
    auto line = [](std::initializer_list<KAM_Point3d> points) {
        KAM_Polyline3d p;
        for (const KAM_Point3d& q : points) (void)p.AppendPoint(q);
        return p;
    };
    // A triangle in three pieces, the middle one reversed and slightly off, and an isolated piece.
    const std::vector<KAM_Polyline3d> input = {
        line({{0, 0, 0}, {1, 0, 0}}), line({{0, 1, 0}, {0.5, 0.5, 0}, {1, 0, 1e-5}}),
        line({{7, 7, 7}, {8, 8, 8}}), line({{0, 1, 0}, {0, 0.5, 0}, {0, 0, 0}}),
        line({{5, 0, 0}, {6, 0, 0}}), line({{6, 0, 1e-4}, {6, 1, 0}}),
    };
    std::vector<KAM_Polyline3d> out;
    ChainPolylines(input, 1e-3, out);
    ASSERT_EQ(out.size(), 3u);
    // The isolated piece unchanged, in its place among the open chains.
    EXPECT_EQ(out[0].PointCount(), 2);
    EXPECT_EQ(out[0].Points()[0].x, 7.0);
    // The open chain of the last two pieces, from the free end of the first of them.
    ASSERT_EQ(out[1].PointCount(), 4);
    EXPECT_EQ(out[1].Points()[0].x, 5.0);
    EXPECT_EQ(out[1].Points()[3].y, 1.0);
    // The closed triangle: its shared points repeated, its last point on its first.
    const KAM_Polyline3d& loop = out[2];
    // Eight points less the two exact repeats at the joins.
    ASSERT_EQ(loop.PointCount(), 6);
    EXPECT_LE(Distance3d(loop.Points()[0], loop.Points()[5]), 1e-3);
    double length = 0.0;
    for (int k = 1; k < loop.PointCount(); ++k) length += Distance3d(loop.Points()[k], loop.Points()[k - 1]);
    EXPECT_NEAR(length, 2.0 + std::sqrt(2.0), 1e-4);

    // Pieces whose shared ends coincide exactly are thinned rather than dropped.
    const std::vector<KAM_Polyline3d> exact = {line({{0, 0, 0}, {1, 0, 0}}), line({{1, 0, 0}, {2, 0, 0}})};
    out.clear();
    ChainPolylines(exact, 1e-3, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].IsValid(1e-7));
    EXPECT_EQ(out[0].PointCount(), 3);
}

// ---- display ------------------------------------------------------------------------------------

TEST_F(MultiSectionsTest, DisplayBuildsOneCompositePerRecordWithoutOne) {
    CRhinoObject* box = AddBox();
    CRhinoObject* far = AddDome();
    auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new Impl);
    impl->AddObject(Feature(box));
    impl->AddObject(Feature(far));
    Passes(*impl, ZPlanes({1.5}));
    KAM_SectionAnalysisNDisplay display;
    display.records = &impl->GetActiveRecords();
    display.sectionColor = 0x00FF00;
    display.showCurvatureGraphs = true;
    // One contour's samples, to check comb direction.
    Impl::PlaneResult& r = impl->GetActiveRecords()[0]->results[0][0];
    r.samples.assign(
        1, {Impl::CurvatureSample{{1, 0, 0}, {0, 0, 1}, 2.0}, Impl::CurvatureSample{{2, 0, 0}, {0, 0, 1}, 1.0}});
    display.graphScale = 0.5;
    display.Build();
    const auto& shown = display.container->GetDisplayables();
    ASSERT_EQ(shown.size(), 2u);
    for (const Impl::ObjectRecord* record : impl->GetActiveRecords()) EXPECT_GT(record->displayId, 0);
    const auto* composite = KAM_KindCast<KAM_DisplayableComposite>(shown.begin()->second.Get());
    ASSERT_NE(composite, nullptr);
    // Combs: P - s c D.
    std::vector<const KAM_DisplayableLine*> combs;
    int sectionLines = 0;
    for (int i = 0; i < composite->GetChildCount(); ++i) {
        const KAM_Displayable* child = composite->GetChild(i).Get();
        if (const auto* l = KAM_KindCast<KAM_DisplayableLine>(child)) combs.push_back(l);
        if (KAM_KindCast<KAM_DisplayablePolyline>(child)) ++sectionLines;
    }
    ASSERT_EQ(combs.size(), 2u);
    EXPECT_EQ(combs[0]->m_end.z, -1.0);
    EXPECT_EQ(combs[1]->m_end.z, -0.5);
    EXPECT_EQ(sectionLines, 2);  // the side's contour and the hull
    // A second build adds nothing.
    display.Build();
    EXPECT_EQ(display.container->GetDisplayables().size(), 2u);
    // Inverted graphs mirror about their base points.
    impl->GetActiveRecords()[0]->displayId = -1;
    display.container->RemoveByName(nullptr);
    display.invertGraphDirection = true;
    display.Build();
    const auto* again =
        KAM_KindCast<KAM_DisplayableComposite>(display.container->GetDisplayables().begin()->second.Get());
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < again->GetChildCount(); ++i)
        if (const auto* l = KAM_KindCast<KAM_DisplayableLine>(again->GetChild(i).Get())) EXPECT_GT(l->m_end.z, 0.0);
}

// ---- the definition -----------------------------------------------------------------------------

KAM_BoundingBox Box(KAM_Point3d lo, KAM_Point3d hi) { return KAM_BoundingBox(lo, hi); }

TEST(MultiPlaneFamilies, AxisParallelAndRadialPlanes) {
    KAM_ObjectArray<KAM_Plane> planes(10);
    struct AxisCase {
        const char* name;
        double lo, hi;
        int mode, count;
        double step;
        std::vector<double> expected;
    };
    const AxisCase cases[] = {
        {"a fixed step from the grid", 0.5, 3.2, kSectionByOffset, 0, 1.0, {0, 1, 2, 3}},
        {"negative box, floor of the top", -5.5, -0.5, kSectionByOffset, 0, 1.0, {-5, -4, -3, -2, -1}},
        {"by number, centred cells", 0.0, 4.0, kSectionByNumber, 4, 0.0, {0.5, 1.5, 2.5, 3.5}},
        {"discrete", 0.0, 4.0, kSectionDiscreteMode, 9, 0.0, {1.25}},
        {"a step below 2^-52", 0.0, 4.0, kSectionByOffset, 0, 1e-17, {}},
        {"a count of zero", 0.0, 4.0, kSectionByNumber, 0, 0.0, {}},
    };
    for (const AxisCase& c : cases)
        for (int axis = 1; axis <= 3; ++axis) {
            KAM_Point3d lo{-1, -1, -1}, hi{1, 1, 1};
            lo[axis - 1] = c.lo;
            hi[axis - 1] = c.hi;
            EXPECT_TRUE(ComputeAxisSectionPlanes(planes, axis, Box(lo, hi), c.mode, c.count, c.step, 1.25)) << c.name;
            ASSERT_EQ(planes.GetCount(), static_cast<int>(c.expected.size())) << c.name;
            for (int i = 0; i < planes.GetCount(); ++i) {
                EXPECT_NEAR(planes[i].origin[axis - 1], c.expected[static_cast<std::size_t>(i)], 1e-12) << c.name;
                EXPECT_EQ(planes[i].zAxis[axis - 1], 1.0);
                EXPECT_EQ(planes[i].origin[axis % 3], 0.0);  // the box centre
            }
        }
    // 10^10 planes asked for: none, and the step refused.
    EXPECT_FALSE(ComputeAxisSectionPlanes(planes, 1, Box({0, 0, 0}, {1000, 1, 1}), kSectionByOffset, 0, 1e-7, 0));
    EXPECT_EQ(planes.GetCount(), 0);
    EXPECT_TRUE(ComputeAxisSectionPlanes(planes, 1, Box({0, 0, 0}, {999, 1, 1}), kSectionByOffset, 0, 1e-3, 0));
    EXPECT_EQ(planes.GetCount(), 999001);

    // Parallel to a plane z = 0 through (0, 0, 0): the box's extremes along z at -5 and 5.
    const KAM_Plane base = PlaneAt({0, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(ComputeParallelSectionPlanes(planes, Box({-1, -1, -5}, {1, 1, 5}), kSectionByNumber, 4, 0, 0, base));
    const double offsets[] = {-3.375, -1.125, 1.125, 3.375};
    ASSERT_EQ(planes.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(planes[i].origin.z, offsets[i], 1e-12);
    EXPECT_TRUE(
        ComputeParallelSectionPlanes(planes, Box({-1, -1, -2.5}, {1, 1, 2.5}), kSectionByOffset, 0, 1, 0, base));
    ASSERT_EQ(planes.GetCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(planes[i].origin.z, -2 + i, 1e-12);
    EXPECT_FALSE(
        ComputeParallelSectionPlanes(planes, Box({-1, -1, 0}, {1, 1, 1000}), kSectionByOffset, 0, 1e-7, 0, base));
    EXPECT_EQ(planes.GetCount(), 0);

    // Radial along a line from (0, 0, 0) to (4, 0, 0): planes normal to it.
    KAM_NurbsCurve3d line(1, 2, false);
    ASSERT_TRUE(line.Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    ASSERT_TRUE(line.SetCV(0, KAM_Point3d(0, 0, 0)));
    ASSERT_TRUE(line.SetCV(1, KAM_Point3d(4, 0, 0)));
    EXPECT_TRUE(ComputeRadialSectionPlanes(planes, kSectionPlaneRadial, kSectionByNumber, 3, 0, line));
    ASSERT_EQ(planes.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(planes[i].origin.x, 2.0 * i, 1e-12);
        EXPECT_NEAR(planes[i].zAxis.x, 1.0, 1e-12);
    }
    // Count 1: the one plane at the start.
    EXPECT_TRUE(ComputeRadialSectionPlanes(planes, kSectionPlaneRadial, kSectionByNumber, 1, 0, line));
    ASSERT_EQ(planes.GetCount(), 1);
    EXPECT_EQ(planes[0].origin.x, 0.0);
    EXPECT_TRUE(ComputeRadialSectionPlanes(planes, kSectionPlaneRadial, kSectionByOffset, 5, 0, line));
    EXPECT_EQ(planes.GetCount(), 0);
    EXPECT_TRUE(ComputeRadialSectionPlanes(planes, kSectionPlaneRadial, kSectionDiscreteMode, 5, 0.25, line));
    ASSERT_EQ(planes.GetCount(), 1);
    EXPECT_NEAR(planes[0].origin.x, 1.0, 1e-12);
}

TEST(MultiPlaneCurvature, PolylineSamplesFollowTheCircleThroughEachTriple) {
    const KAM_Plane xy = PlaneAt({0, 0, 0}, {0, 0, 1});
    Impl::PlaneResult entry;
    entry.plane = xy;
    // A circle of radius 3 in nine points over half a turn: every value 1/3, directions to the centre.
    KAM_Polyline3d arc;
    for (int i = 0; i <= 8; ++i) {
        const double a = KAM_PI * i / 8;
        (void)arc.AppendPoint({3 * std::cos(a), 3 * std::sin(a), 0});
    }
    KAM_SectionSamples samples;
    double lo = 0, hi = 0;
    SamplePolylineCurvature(arc, entry, samples, lo, hi, ReciprocalValue);
    ASSERT_EQ(samples.size(), 9u);
    for (const auto& s : samples) {
        EXPECT_NEAR(s.value, 1.0 / 3.0, 1e-12);
        const double r = std::hypot(s.point[0], s.point[1]);
        EXPECT_NEAR(s.direction[0], -s.point[0] / r, 1e-9);
        EXPECT_NEAR(s.direction[1], -s.point[1] / r, 1e-9);
    }
    EXPECT_NEAR(lo, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(hi, 1.0 / 3.0, 1e-12);
    // A spiral whose radius grows: curvature falls steadily, both extremes found.
    KAM_Polyline3d spiral;
    for (int i = 0; i <= 20; ++i) {
        const double a = 0.2 * i, r = 1.0 + 0.3 * a;
        (void)spiral.AppendPoint({r * std::cos(a), r * std::sin(a), 0});
    }
    SamplePolylineCurvature(spiral, entry, samples, lo, hi, ReciprocalValue);
    EXPECT_GT(hi, lo);
    EXPECT_NEAR(hi, samples.front().value, 1e-12);
    EXPECT_NEAR(lo, samples.back().value, 1e-12);
    // Straight: degenerate triples give 0. Two points: no samples, extremes at the largest double.
    KAM_Polyline3d straight;
    for (int i = 0; i < 4; ++i) (void)straight.AppendPoint({double(i), 0, 0});
    SamplePolylineCurvature(straight, entry, samples, lo, hi, ReciprocalValue);
    EXPECT_EQ(samples.size(), 4u);
    EXPECT_EQ(hi, 0.0);
    KAM_Polyline3d two;
    (void)two.AppendPoint({0, 0, 0});
    (void)two.AppendPoint({1, 0, 0});
    SamplePolylineCurvature(two, entry, samples, lo, hi, ReciprocalValue);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(lo, DBL_MAX);
    // A direction along the plane's normal stays the normal; another is projected and made unit.
    KAM_Point3d d;
    ProjectDirectionIntoPlane(d, {0, 0, -2}, xy);
    EXPECT_EQ(d.z, 1.0);
    ProjectDirectionIntoPlane(d, {3, 4, 7}, xy);
    EXPECT_NEAR(d.x, 0.6, 1e-12);
    EXPECT_NEAR(d.z, 0.0, 1e-12);
}

void AddCommandKeys(const KAM_ParameterList_ptr& list, bool suggest) {
    list->SetLocked(false);
    KAM_ParFactory::CreateBoolParameter(list, kSectionSuggestScale, suggest, 0);
    list->SetLocked(true);
}

KAM_SectionAnalysisNDefinition_ptr Built() {
    auto d = KAM_SectionAnalysisNDefinition_ptr::Adopt(new Def);
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMSectionAnalysisDef");
    source->Invalidate();
    d->ApplySelectAllOption(0);
    return d;
}

TEST_F(MultiSectionsTest, DefinitionCalculatesKeepsRecordsAndSuggestsAScale) {
    CRhinoObject* sphere = AddSphereBrep();
    CRhinoObject* box = AddBox();
    const auto d = Built();
    KAM_ParameterList& list = *d->GetParameterList();
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputDocument);
    list.SetIntValue(kSectionPlane, kSectionPlaneZ);
    list.SetIntValue(kSectionNbOfPlanes, 5);
    list.SetBoolValue(kSectionCheckCurvature, true, false);
    AddCommandKeys(d->GetParameterList(), true);

    EXPECT_TRUE(d->Calculate(0));  // inactive: nothing
    EXPECT_EQ(d->GetImpl().GetRecordCount(), 0);
    d->SetActive(true);
    EXPECT_TRUE(d->Calculate(0));
    Impl& impl = d->GetImpl();
    ASSERT_EQ(impl.GetActiveRecords().size(), 2u);
    // Box z -2 .. 3 in five cells.
    ASSERT_EQ(d->GetPlanes().GetCount(), 5);
    EXPECT_NEAR(d->GetPlanes()[0].origin.z, -1.5, 1e-9);
    EXPECT_EQ(d->GetDisplay().container->GetDisplayables().size(), 2u);
    // Curvature on a sphere of radius 2: normal curvature 1/2 (sign by the normal), the box's sides 0.
    EXPECT_NEAR(d->GetLargestCurvature(), 0.5, 1e-3);
    EXPECT_FALSE(list.GetBoolValue(kSectionSuggestScale));
    const double diagonal = Distance3d(d->GetBox().m_min, d->GetBox().m_max);
    EXPECT_NEAR(list.GetDoubleValue(kSectionCurvatureScalingFactor), 0.1 * diagonal / d->GetLargestCurvature(), 1e-9);

    // Again: no face is sectioned a second time, records kept, displays rebuilt.
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_EQ(impl.GetLastFaceItemCount(), 0);
    EXPECT_EQ(impl.GetRecordCount(), 2);
    EXPECT_EQ(d->GetDisplay().container->GetDisplayables().size(), 2u);

    // The sphere deleted, then created again: its display goes and comes back with its old record.
    const int before = impl.GetRecordCount();
    KAM_ObjectArray<KAM_FeatureModificationInfo> infos(10);
    KAM_FeatureModificationInfo removed;
    removed.m_type = KAM_FeatureModificationInfo::Deleted;
    removed.oldObject = KAM_BaseUnknown_ptr(Feature(sphere));
    infos.Append(removed);
    EXPECT_TRUE(d->CalculateIncremental(0, infos));
    EXPECT_EQ(impl.GetActiveRecords().size(), 1u);
    EXPECT_EQ(d->GetDisplay().container->GetDisplayables().size(), 1u);
    EXPECT_NEAR(d->GetLargestCurvature(), 0.0, 1e-9);
    KAM_ObjectArray<KAM_FeatureModificationInfo> added(10);
    KAM_FeatureModificationInfo create;
    create.m_type = KAM_FeatureModificationInfo::Created;
    create.newObject = KAM_BaseUnknown_ptr(Feature(sphere));
    added.Append(create);
    EXPECT_TRUE(d->CalculateIncremental(0, added));
    EXPECT_EQ(impl.GetRecordCount(), before);
    EXPECT_EQ(impl.GetLastPrepareItemCount(), 0);
    EXPECT_EQ(impl.GetLastFaceItemCount(), 0);
    EXPECT_EQ(d->GetDisplay().container->GetDisplayables().size(), 2u);

    // Result features: the chained section curves.
    KAM_FeatureList curves(10);
    d->GetResultFeatures(curves);
    EXPECT_GE(curves.GetCount(), 5);
    (void)box;

    // A refused step: no planes, the old records keep nothing new.
    list.SetIntValue(kSectionOffsetMode, kSectionByOffset);
    list.SetDoubleValue(kSectionOffset, 1e-7, false);
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_EQ(d->GetPlanes().GetCount(), 0);
    EXPECT_TRUE(d->IsStepRefused());

    // Letting go of the document's objects empties the display.
    d->ReleaseObjects();
    EXPECT_EQ(impl.GetRecordCount(), 0);
    EXPECT_TRUE(d->GetDisplay().container->GetDisplayables().empty());
}

TEST(MultiPlaneSuggestedScale, KeepsTheFactorWithoutCurvatureAndSkipsShortPolylines) {
    const auto d = Built();
    KAM_ParameterList& list = *d->GetParameterList();
    list.SetDoubleValue(kSectionCurvatureScalingFactor, 2.5, false);
    d->BindDisplayParameters();
    d->SetBox(Box({0, 0, 0}, {10, 0, 0}));
    d->ComputeSectionCurvatures();
    // No records: the largest curvature stays below 0, the factor is kept.
    EXPECT_EQ(d->GetSuggestedScale(), 2.5);
    // A mesh record holding a two-point polyline: no samples, nothing reaches the scale.
    Impl& impl = d->GetImpl();
    Impl::ObjectRecord fake;
    fake.mode = Impl::kHostMesh;
    fake.results.assign(1, Impl::ResultVector(1));
    auto two = KAM_Polyline3d_ptr::Adopt(new KAM_Polyline3d);
    (void)two->AppendPoint({0, 0, 0});
    (void)two->AppendPoint({1, 0, 0});
    fake.results[0][0].polylines->Append(two);
    impl.GetActiveRecords().push_back(&fake);
    d->ComputeSectionCurvatures();
    EXPECT_EQ(d->GetSuggestedScale(), 2.5);
    EXPECT_LT(d->GetLargestCurvature(), 1e300);
    // A circle of radius 4 beside it: 0.1 * 10 / 0.25 = 4, and 0.3 times that for radius display.
    auto circle = KAM_Polyline3d_ptr::Adopt(new KAM_Polyline3d);
    for (int i = 0; i <= 16; ++i)
        (void)circle->AppendPoint({4 * std::cos(KAM_PI * i / 16), 4 * std::sin(KAM_PI * i / 16), 0});
    fake.results[0][0].polylines->Append(circle);
    fake.curvatureDone = false;
    d->ComputeSectionCurvatures();
    EXPECT_NEAR(d->GetLargestCurvature(), 0.25, 1e-12);
    EXPECT_NEAR(d->GetSuggestedScale(), 4.0, 1e-12);
    list.SetIntValue(kSectionCurvatureDisplayMode, 1);
    EXPECT_NEAR(d->GetSuggestedScale(), 1.2, 1e-12);
    impl.GetActiveRecords().clear();
}

}  // namespace
