// The point picker in the headless host: cursor sampling on the virtual clock, the stroke preview,
// point features of picks (on curves, free, moved onto a target mesh), the counts of point
// selections, strokes, and gets ended from inside by "!".
#include "framework/host/rhino_get_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/host_services.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/host/rhino_selector_impl.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";
constexpr double kExact = 1e-9;

// A test command whose body is a function; registered while it lives.
class BodyCommand : public CRhinoTestCommand {
public:
    BodyCommand(const wchar_t* name, const char* id, std::function<void()> body)
        : m_name(name), m_body(std::move(body)) {
        (void)ON_UuidFromString(id, m_id);
    }
    ON_UUID CommandUUID() const override { return m_id; }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override {
        m_body();
        return success;
    }

private:
    const wchar_t* m_name;
    ON_UUID m_id;
    std::function<void()> m_body;
};

// What the preview held after one rebuild.
struct PreviewShot {
    std::vector<std::vector<ON_3dPoint>> polylines;
    std::vector<ON_3dPoint> points;
};

class ProbeGetPosition : public KAM_RhinoGetPosition {
public:
    explicit ProbeGetPosition(std::vector<PreviewShot>& shots) : m_shots(shots) {}
    void OnPointsSampled(const ON_3dPoint* extra) override {
        KAM_RhinoGetPosition::OnPointsSampled(extra);
        PreviewShot shot;
        for (const KAM_Display::Polyline& p : GetPreview().m_polylines) {
            std::vector<ON_3dPoint> v;
            for (int i = 0; i < p.curve->PointCount(); ++i) v.push_back(p.curve->m_pline[i]);
            shot.polylines.push_back(v);
        }
        for (const KAM_Display::Point& p : GetPreview().m_points) shot.points.push_back(p.point);
        m_shots.push_back(shot);
    }

private:
    std::vector<PreviewShot>& m_shots;
};

class ProbedSelector : public KAM_RhinoSelectorImpl {
public:
    std::unique_ptr<KAM_GetPosition> CreateGetPosition() override { return std::make_unique<ProbeGetPosition>(shots); }
    std::vector<PreviewShot> shots;
};

// The Top view's window pixel of a world point (20 pixels a unit, the origin at the centre).
std::string At(double x, double y) {
    return std::to_string(std::lround(400 + 20 * x)) + "," + std::to_string(std::lround(300 - 20 * y));
}
std::string Pixel(double x, double y) {
    return std::to_string(std::lround(400 + 20 * x)) + " " + std::to_string(std::lround(300 - 20 * y));
}

// A session on the examples in the Top view, with a selection parameter of points whose selector
// runs inside the command TestSelect.
class PointPicking : public ::testing::Test {
protected:
    void SetUp() override {
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.gl = false;
        session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(session->Start(), kamhost::kExitOk);
        ASSERT_EQ(Run("@open scene.json\n@view Top\n"), kamhost::kExitOk) << Window();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        model = KAM_ParFactory::CreateRootParameterList("Run", 1);
        (void)KAM_ParFactory::CreateObjListParameter(model, "Points", 1);
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
        selection = KAM_SelectionParameter_ptr(ui->FindChild(KAM_String("Points"), true));
        ASSERT_TRUE(selection);
        info().m_kind = KAM_SelectionInfo::kPickPoints;
        request = KAM_SelectionRequest_ptr::Adopt(new KAM_SelectionRequest);
        request->Add(selection);
        impl = KAM_Ptr<ProbedSelector>::Adopt(new ProbedSelector);
        impl->SetRequest(request);
        impl->SetCurrentSelectionParameter(selection);
        command = std::make_unique<BodyCommand>(L"TestSelect", "3b6f1d2a-5c4e-4a71-8e90-00000000a001",
                                                [this] { impl->RunSelection(); });
    }
    void TearDown() override {
        command.reset();
        impl.Reset();
        request.Reset();
        selection.Reset();
        if (ui) ui->Invalidate();
        if (model) model->Invalidate();
        ui.Reset();
        model.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        EXPECT_EQ(session->Finish(), kamhost::kExitOk) << Window();
    }
    int Run(const std::string& lines) { return session->RunScriptText(lines, "t.kam", kExamples); }
    const std::string& Window() const { return session->CommandWindow(); }
    KAM_SelectionInfo& info() { return *selection->GetSelectionInfo(); }
    // Runs the selection with the lines as the user's input.
    void Select(const std::string& lines) {
        ASSERT_EQ(Run("TestSelect\n" + lines), kamhost::kExitOk) << Window();
        EXPECT_FALSE(impl->IsSelectionInProgress());
        EXPECT_FALSE(impl->m_running);
        EXPECT_EQ(CRhinoGet::OpenGetCount(), 0);
    }
    static CRhinoObject* Named(const char* name) {
        CRhinoObjectIterator it(*RhinoApp().ActiveDoc(), CRhinoObjectIterator::undeleted_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next())
            if (o->Attributes().m_name == ON_wString(ON_String(name).Array())) return o;
        return nullptr;
    }
    std::vector<ON_3dPoint> Points() const {
        std::vector<ON_3dPoint> out;
        for (const KAM_FeatureObj_ptr& f : selection->GetFeatures()) {
            const KAM_Rhino_Point_Object_ptr p(f);
            out.push_back(p ? p->GetLocation() : ON_3dPoint::UnsetPoint);
        }
        return out;
    }
    void HoldFreePoints(std::initializer_list<ON_3dPoint> points) {
        selection->Clear(false);
        for (const ON_3dPoint& p : points)
            ASSERT_TRUE(selection->AddObject(KAM_FeatureObj_ptr(MakePointWrapper(p)), false));
    }

    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
    KAM_ParameterList_ptr model;
    KAM_ParameterListUI_ptr ui;
    KAM_SelectionParameter_ptr selection;
    KAM_SelectionRequest_ptr request;
    KAM_Ptr<ProbedSelector> impl;
    std::unique_ptr<BodyCommand> command;
};

void ExpectPoint(const ON_3dPoint& got, const ON_3dPoint& expected, double tolerance = kExact) {
    EXPECT_LT(got.DistanceTo(expected), tolerance) << got.x << "," << got.y << "," << got.z;
}

TEST_F(PointPicking, TheCursorIsRecordedOnlyAfterMoreThanHalfAUnitAndTwentyMilliseconds) {
    struct Case {
        const char* what;
        int ms;
        double dx;
        int recorded;
    };
    const Case cases[] = {
        {"0.6 units after 10 ms", 10, 0.6, 1}, {"0.4 units after 30 ms", 30, 0.4, 1},
        {"0.6 units after 30 ms", 30, 0.6, 2}, {"exactly 20 ms", 20, 0.6, 1},
        {"exactly half a unit", 30, 0.5, 1},   {"a unit after 21 ms", 21, 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PreviewShot> shots;
        ProbeGetPosition get(shots);
        get.m_sampling = true;
        get.BindSelectionParameter(selection);
        info().m_showPreview = true;
        BodyCommand stroke(L"TestSampling", "3b6f1d2a-5c4e-4a71-8e90-00000000a002",
                           [&] { (void)get.GetPoint(nullptr, true); });
        ASSERT_EQ(Run("TestSampling\n@stroke 0:" + At(1, 1) + " " + std::to_string(c.ms) + ":" + At(1 + c.dx, 1) +
                      "\n@enter\n"),
                  kamhost::kExitOk)
            << Window();
        const ON_3dPointArray samples = get.GetSampledPoints();
        ASSERT_EQ(samples.Count(), c.recorded);
        ExpectPoint(samples[0], ON_3dPoint(1, 1, 0));
        if (c.recorded == 2) ExpectPoint(samples[1], ON_3dPoint(1 + c.dx, 1, 0));
        // One point shows nothing; the second draws the line with both ends marked.
        ASSERT_EQ(shots.size(), size_t(c.recorded - 1));
        if (c.recorded == 2) {
            ASSERT_EQ(shots[0].polylines.size(), 1u);
            ASSERT_EQ(shots[0].polylines[0].size(), 2u);
            ASSERT_EQ(shots[0].points.size(), 2u);
            ExpectPoint(shots[0].points[0], samples[0]);
            ExpectPoint(shots[0].points[1], samples[1]);
        }
    }
}

TEST_F(PointPicking, AStrokePreviewMarksOnlyItsEndsAndASmoothedOneIsTwentyPointsOnTheStroke) {
    // Five samples along y = 2, unevenly spaced.
    const double xs[] = {-3.0, -2.0, 0.5, 1.5, 4.0};
    std::string line = "@stroke";
    for (int i = 0; i < 5; ++i) line += " " + std::to_string(30 * i) + ":" + At(xs[i], 2);
    info().m_showPreview = true;
    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing ? "smoothed" : "plain");
        std::vector<PreviewShot> shots;
        ProbeGetPosition get(shots);
        get.m_sampling = true;
        get.m_smoothing = smoothing;
        get.BindSelectionParameter(selection);
        BodyCommand stroke(L"TestSampling", "3b6f1d2a-5c4e-4a71-8e90-00000000a003",
                           [&] { (void)get.GetPoint(nullptr, true); });
        ASSERT_EQ(Run("TestSampling\n" + line + "\n@enter\n"), kamhost::kExitOk) << Window();
        ASSERT_EQ(get.GetSampledPoints().Count(), 5);
        ASSERT_EQ(shots.size(), 4u);
        const PreviewShot& last = shots.back();
        ASSERT_EQ(last.polylines.size(), 1u);
        const std::vector<ON_3dPoint>& shown = last.polylines[0];
        ASSERT_EQ(shown.size(), smoothing ? 20u : 5u);
        ExpectPoint(shown.front(), ON_3dPoint(xs[0], 2, 0));
        ExpectPoint(shown.back(), ON_3dPoint(xs[4], 2, 0));
        for (const ON_3dPoint& p : shown) {
            EXPECT_NEAR(p.y, 2.0, kExact) << "a straight stroke stays straight";
            EXPECT_NEAR(p.z, 0.0, kExact);
            EXPECT_TRUE(p.x >= xs[0] - kExact && p.x <= xs[4] + kExact);
        }
        ASSERT_EQ(last.points.size(), 2u);
        ExpectPoint(last.points[0], shown.front());
        ExpectPoint(last.points[1], shown.back());
    }
}

TEST_F(PointPicking, TheRubberBandRunsFromTheLastPointOrTheFixedStartToTheCursor) {
    info().m_showPreview = true;
    info().m_rubberBand = true;
    info().m_maximumCount = 0;
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed start" : "from the click");
        info().m_fixedStart = fixed;
        info().m_fixedStartPoint = KAM_Point3d(-5, 5, 0);
        impl->shots.clear();
        selection->Clear(false);
        Select("@mouse down " + Pixel(2, 1) + "\n@mouse move " + Pixel(4, -1) + "\n@enter\n");
        ASSERT_EQ(Points().size(), 1u);
        ExpectPoint(Points()[0], ON_3dPoint(2, 1, 0));
        // The click's rebuild shows its point alone; the move draws the band.
        ASSERT_GE(impl->shots.size(), 2u);
        EXPECT_TRUE(impl->shots[0].polylines.empty());
        const PreviewShot& band = impl->shots[1];
        ASSERT_EQ(band.polylines.size(), 1u);
        ASSERT_EQ(band.polylines[0].size(), 2u);
        ExpectPoint(band.polylines[0][0], fixed ? ON_3dPoint(-5, 5, 0) : ON_3dPoint(2, 1, 0));
        ExpectPoint(band.polylines[0][1], ON_3dPoint(4, -1, 0));
        EXPECT_EQ(band.points.size(), 2u) << "points picked one by one are all marked";
    }
}

TEST_F(PointPicking, APickOnACurveIsAPointOnItAndAClickInSpaceAFreePoint) {
    info().m_maximumCount = 1;
    CRhinoObject* arc = Named("arc");
    ASSERT_TRUE(arc);
    Select("@pick arc at 4.7,0.7,0\n");
    ASSERT_EQ(selection->GetCount(), 1);
    const KAM_Rhino_Point_Object_ptr on(selection->GetObject(0));
    ASSERT_TRUE(on);
    EXPECT_EQ(on->GetHostObject(), arc);
    EXPECT_EQ(on->GetPlacement(), KAM_Rhino_Point_Object::kPlacementCurve);
    // The point is the curve's at the stored parameter, and on the arc of radius 1 about (4, 0).
    const ON_Curve* curve = ON_Curve::Cast(arc->Geometry());
    ASSERT_TRUE(curve);
    ExpectPoint(on->GetLocation(), curve->PointAt(on->GetT()), 1e-7);
    EXPECT_NEAR(on->GetLocation().DistanceTo(ON_3dPoint(4, 0, 0)), 1.0, 1e-7);
    KAM_Point3d pick;
    ASSERT_TRUE(selection->GetPickPoint(pick));
    ExpectPoint(ON_3dPoint(pick.x, pick.y, pick.z), on->GetLocation(), 1e-7);

    Select("@mouse down " + Pixel(-6, 3) + "\n");
    ASSERT_EQ(selection->GetCount(), 1);
    const KAM_Rhino_Point_Object_ptr free(selection->GetObject(0));
    ASSERT_TRUE(free);
    EXPECT_EQ(free->GetHostObject(), nullptr);
    EXPECT_EQ(free->GetPlacement(), KAM_Rhino_Point_Object::kPlacementPoint);
    ExpectPoint(free->GetLocation(), ON_3dPoint(-6, 3, 0));
}

// A quad over [-5, 5] x [-5, 5] in the plane z = slope x + height.
ON_Mesh Sheet(double slope, double height) {
    ON_Mesh m;
    const double xy[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    for (int i = 0; i < 4; ++i) (void)m.SetVertex(i, ON_3dPoint(xy[i][0], xy[i][1], slope * xy[i][0] + height));
    (void)m.SetQuad(0, 0, 1, 2, 3);
    return m;
}

TEST_F(PointPicking, ATargetMeshTakesThePointAlongTheLineOfSightAndAMissLeavesIt) {
    const ON_Mesh tilted = Sheet(1.0, 0.0);
    std::vector<PreviewShot> shots;
    ProbeGetPosition get(shots);
    impl->m_targetMesh = &tilted;
    struct Case {
        const char* what;
        ON_3dPoint picked, expected;
    };
    const Case cases[] = {
        {"over the mesh", ON_3dPoint(1, 2, 0), ON_3dPoint(1, 2, 1)},
        {"over the mesh, below the plane", ON_3dPoint(-3, -4, 0), ON_3dPoint(-3, -4, -3)},
        {"beside the mesh", ON_3dPoint(7, 0, 0), ON_3dPoint(7, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ON_3dPoint p = c.picked;
        const KAM_Rhino_Point_Object_ptr f(impl->CreatePointFeature(get, p));
        ASSERT_TRUE(f);
        ExpectPoint(p, c.expected, 1e-7);
        ExpectPoint(f->GetLocation(), c.expected, 1e-7);
        EXPECT_EQ(f->GetHostObject(), nullptr);
    }

    // Two sheets under the cursor: the upper one, which the Top view shows, takes the point.
    ON_Mesh layers = Sheet(0.0, 1.0);
    const double xy[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    for (int i = 0; i < 4; ++i) (void)layers.SetVertex(4 + i, ON_3dPoint(xy[i][0], xy[i][1], 3.0));
    (void)layers.SetQuad(1, 4, 5, 6, 7);
    impl->m_targetMesh = &layers;
    ON_3dPoint p(2, -1, 0);
    (void)impl->CreatePointFeature(get, p);
    ExpectPoint(p, ON_3dPoint(2, -1, 3), 1e-7);
    impl->m_targetMesh = nullptr;
}

TEST_F(PointPicking, ConstraintObjectsHoldThePicksAndAMeshBecomesTheTarget) {
    CRhinoObject* mesh = RhinoApp().ActiveDoc()->AddMeshObject(Sheet(0.5, 1.0));
    CRhinoObject* arc = Named("arc");
    ASSERT_TRUE(mesh && arc);
    info().m_maximumCount = 2;
    info().m_minimumCount = 2;
    const std::string clicks = "@mouse down " + Pixel(2, 1) + "\n@mouse down " + Pixel(-2, 3) + "\n";

    KAM_FeatureList constraints{10};
    constraints.Append(KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(mesh, nullptr, nullptr, 0, nullptr, false)));
    selection->SetConstraintFeatures(constraints);
    Select(clicks);
    ASSERT_EQ(Points().size(), 2u);
    for (const ON_3dPoint& p : Points()) EXPECT_NEAR(p.z, 0.5 * p.x + 1.0, 1e-7) << "on the mesh";
    EXPECT_GT(Points()[0].x, 0.0);
    EXPECT_LT(Points()[1].x, 0.0);

    // A stroke over the mesh: the cursor follows the mesh, so every sample lies on it.
    info().m_kind = KAM_SelectionInfo::kPickStroke;
    Select("@drag 0:" + At(-3, 0) + " 30:" + At(-2, 1) + " 60:" + At(0, 2) + " 90:" + At(2, 1) + "\n");
    ASSERT_EQ(Points().size(), 3u);
    for (const ON_3dPoint& p : Points()) EXPECT_NEAR(p.z, 0.5 * p.x + 1.0, 1e-7) << "on the mesh";
    info().m_kind = KAM_SelectionInfo::kPickPoints;

    // A curve constraint puts every click on the curve, as a point of the curve.
    constraints.Clear();
    constraints.Append(KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(arc, nullptr, nullptr, 0, nullptr, false)));
    selection->SetConstraintFeatures(constraints);
    Select(clicks);
    ASSERT_EQ(selection->GetCount(), 2);
    for (const KAM_FeatureObj_ptr& f : selection->GetFeatures()) {
        const KAM_Rhino_Point_Object_ptr p(f);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetHostObject(), arc);
        EXPECT_EQ(p->GetPlacement(), KAM_Rhino_Point_Object::kPlacementCurve);
        EXPECT_NEAR(p->GetLocation().DistanceTo(ON_3dPoint(4, 0, 0)), 1.0, 1e-7);
    }
}

TEST_F(PointPicking, ACompleteSelectionIsReplacedAndAFullOneClearedBeforeTheNextPoint) {
    struct Case {
        const char* what;
        int min, max;
        std::vector<ON_3dPoint> held;
        int clicks;
        int expected;  // points held afterwards, all new
    };
    const ON_3dPoint a(-8, -8, 0), b(-8, 8, 0), c(8, 8, 0);
    const Case cases[] = {
        {"maximum 2, holding 2", 2, 2, {a, b}, 2, 2},
        {"maximum 2 and minimum 1, holding 2", 1, 2, {a, b}, 1, 1},
        {"maximum 2, holding 3", 1, 2, {a, b, c}, 1, 1},
        {"no maximum, holding 1", 1, 0, {a}, 3, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        info().m_minimumCount = k.min;
        info().m_maximumCount = k.max;
        selection->Clear(false);
        for (const ON_3dPoint& p : k.held)
            ASSERT_TRUE(selection->AddObject(KAM_FeatureObj_ptr(MakePointWrapper(p)), false));
        std::string lines;
        for (int i = 0; i < k.clicks; ++i) lines += "@mouse down " + Pixel(i, 1) + "\n";
        if (k.max == 0) lines += "@enter\n";  // a maximum ends the get by itself
        Select(lines);
        const std::vector<ON_3dPoint> got = Points();
        ASSERT_EQ(got.size(), size_t(k.expected));
        for (int i = 0; i < k.expected; ++i) ExpectPoint(got[i], ON_3dPoint(i, 1, 0));
    }
}

TEST_F(PointPicking, AStrokeReplacesThePreviousOneWithItsSamples) {
    info().m_kind = KAM_SelectionInfo::kPickStroke;
    HoldFreePoints({ON_3dPoint(-8, -8, 0)});
    // A press, then moves a unit and 30 ms apart: each move is a sample.
    Select("@drag 0:" + At(0, 0) + " 30:" + At(1, 0) + " 60:" + At(2, 0) + " 90:" + At(3, 0) + "\n" + "@drag 0:" +
           At(0, 4) + " 30:" + At(-1, 4) + " 60:" + At(-2, 4) + " 90:" + At(-3, 4) + " 120:" + At(-4, 4) + "\n");
    const std::vector<ON_3dPoint> got = Points();
    ASSERT_EQ(got.size(), 4u) << "only the second stroke stays";
    for (int i = 0; i < 4; ++i) ExpectPoint(got[i], ON_3dPoint(-1 - i, 4, 0));

    // One sample gives one point; a press without a drag leaves the stroke held.
    Select("@drag 0:" + At(5, 5) + " 30:" + At(6, 5) + "\n");
    ASSERT_EQ(Points().size(), 1u);
    ExpectPoint(Points()[0], ON_3dPoint(6, 5, 0));
    Select("@mouse down " + Pixel(2, 2) + "\n@mouse up " + Pixel(2, 2) + "\n");
    ASSERT_EQ(Points().size(), 1u);
    ExpectPoint(Points()[0], ON_3dPoint(6, 5, 0));
}

// Cancels the selection from inside the open get when an object is hidden.
class CancelOnHide : public CRhinoEventWatcher {
public:
    explicit CancelOnHide(KAM_RhinoSelectorImpl& impl) : m_impl(impl) {}
    void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject&, const CRhinoObjectAttributes&) override {
        cancelled = m_impl.CancelSelection();
    }
    bool cancelled = false;

private:
    KAM_RhinoSelectorImpl& m_impl;
};

TEST_F(PointPicking, ACancelFromInsideAPointOrStrokeGetEndsItAndKeepsWhatWasHeld) {
    CancelOnHide watcher(*impl);
    watcher.Register();
    struct Case {
        const char* what;
        int kind;
        std::string lines;
        std::vector<ON_3dPoint> expected;
    };
    const ON_3dPoint held(-8, -8, 0);
    const Case cases[] = {
        {"before the first point",
         KAM_SelectionInfo::kPickPoints,
         "@hide arc\n@mouse down " + Pixel(1, 1) + "\n",
         {held}},
        {"after a point",
         KAM_SelectionInfo::kPickPoints,
         "@mouse down " + Pixel(1, 1) + "\n@show arc\n@mouse down " + Pixel(2, 1) + "\n",
         {ON_3dPoint(1, 1, 0)}},
        {"during a drag",
         KAM_SelectionInfo::kPickStroke,
         "@mouse down " + Pixel(1, 1) + "\n@stroke 30:" + At(2, 1) + "\n@hide arc\n@stroke 60:" + At(3, 1) +
             "\n@mouse up " + Pixel(3, 1) + "\n",
         {held}},
        {"before the press",
         KAM_SelectionInfo::kPickStroke,
         "@show arc\n@drag 0:" + At(1, 1) + " 30:" + At(2, 1) + "\n",
         {held}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info().m_kind = c.kind;
        info().m_maximumCount = 0;
        HoldFreePoints({held});
        watcher.cancelled = false;
        Select(c.lines);
        EXPECT_TRUE(watcher.cancelled);
        const std::vector<ON_3dPoint> got = Points();
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) ExpectPoint(got[i], c.expected[i]);
    }
    watcher.UnRegister();
}

}  // namespace

namespace {

// Asks for the selection again from inside the open get, as a dialog button does.
class RestartOnHide : public CRhinoEventWatcher {
public:
    explicit RestartOnHide(KAM_RhinoSelectorImpl& impl) : m_impl(impl) {}
    void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject&, const CRhinoObjectAttributes&) override {
        const KAM_ValueParameter_ptr start = m_impl.GetCurrentSelectionParameter()->GetStartParameter();
        startWhileOpen = start && start->GetBoolValue();
        m_impl.RunSelection();
        ++restarts;
    }
    int restarts = 0;
    bool startWhileOpen = false;

private:
    KAM_RhinoSelectorImpl& m_impl;
};

TEST_F(PointPicking, ARestartFromInsideTheGetRunsThePickOnceMore) {
    // The start parameter, which a dialog button shows, mirrors the open get.
    (void)KAM_ParFactory::CreateBoolParameter(model, "Start", false, 1);
    selection->BindStartParameter(model, "Start");
    const KAM_ValueParameter_ptr start = selection->GetStartParameter();
    ASSERT_TRUE(start);
    RestartOnHide watcher(*impl);
    watcher.Register();
    info().m_maximumCount = 1;
    HoldFreePoints({ON_3dPoint(-8, -8, 0)});
    Select("@hide arc\n@mouse down " + Pixel(3, 2) + "\n");
    watcher.UnRegister();
    EXPECT_EQ(watcher.restarts, 1);
    EXPECT_TRUE(watcher.startWhileOpen);
    EXPECT_FALSE(start->GetBoolValue());
    ASSERT_EQ(Points().size(), 1u);
    ExpectPoint(Points()[0], ON_3dPoint(3, 2, 0));
}

}  // namespace
