// The modelling getter in the headless host: drags of `@drag` in the parallel views move the picked
// control point of a scene curve or surface, and the others by the blend law. Expected positions are
// the test's own: the views' 20 pixels a unit, the laws' closed forms and the surface's product blend.
#include "commands/approximation/control_point_modeling_getter.h"

#include "commands/approximation/control_point_modeling_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/event_classes.h"
#include "display/displayables/display_options.h"
#include "display/host/display.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScenes = std::string(KAM_SOURCE_DIR) + "/tests/commands/approximation/scenes";

class BodyCommand : public CRhinoTestCommand {
public:
    BodyCommand(const wchar_t* name, const char* id, std::function<result()> body)
        : m_name(name), m_body(std::move(body)) {
        (void)ON_UuidFromString(id, m_id);
    }
    ON_UUID CommandUUID() const override { return m_id; }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override { return m_body(); }

private:
    const wchar_t* m_name;
    ON_UUID m_id;
    std::function<result()> m_body;
};

const CRhinoObject* Named(const char* name) {
    CRhinoObjectIterator it(*RhinoApp().ActiveDoc(), CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next())
        if (o->Attributes().m_name == ON_wString(ON_String(name).Array())) return o;
    return nullptr;
}

std::vector<ON_3dPoint> CurvePoints(const ON_NurbsCurve& c) {
    std::vector<ON_3dPoint> out(static_cast<size_t>(c.CVCount()));
    for (int i = 0; i < c.CVCount(); ++i) (void)c.GetCV(i, out[static_cast<size_t>(i)]);
    return out;
}

// The laws' weights by their closed forms: l runs from 0 at an end of the open chain to 1 at c.
double LawWeight(int law, int c, int i, int n) {
    const double l = i == c ? 1.0 : i < c ? double(i) / c : double(n - 1 - i) / (n - 1 - c);
    const double y = law == kBlendStrong ? 1.8 * l - 0.8 * l * l : law == kBlendWeak ? 0.6 * l + 0.4 * l * l : l;
    return y < 1e-5 ? 0.0 : std::min(1.0, y);
}

class ModelingGetter : public ::testing::Test {
protected:
    void SetUp() override {
        options.run_dir = folder.Sub("run");
        options.echo = false;
        session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(session->Start(), kamhost::kExitOk);
        ASSERT_EQ(Run("@open control_points.json\n"), kamhost::kExitOk) << session->CommandWindow();
    }
    void TearDown() override { EXPECT_EQ(session->Finish(), kamhost::kExitOk) << session->CommandWindow(); }
    int Run(const std::string& lines) { return session->RunScriptText(lines, "t.kam", kScenes); }

    // One drag of the getter on the named object: setup configures it, the script line drags, then
    // done reads the edited state before the edit ends (committed when commit is set).
    void Drag(const char* object, const std::string& lines, const std::function<void(KAM_RhinoDynamicModeling&)>& setup,
              const std::function<void(KAM_RhinoDynamicModeling&)>& done, bool commit = false) {
        BodyCommand command(L"TestModel", "5e1f3b0c-8d44-4c1e-9b2a-0000000000a1", [&] {
            KAM_RhinoDynamicModeling get;
            get.ConstrainToTargetPlane();
            get.m_display = display;
            if (!get.SetObject(Named(object))) return CRhinoCommand::failure;
            get.PushHistory();  // the loaded state, as the dialog makes it the first entry
            setup(get);
            const CRhinoGet::result r = get.GetPoint(nullptr, true);
            EXPECT_TRUE(r == CRhinoGet::point || r == CRhinoGet::custom_message) << r;
            get.PushHistory();
            done(get);
            get.ShowHostObject();  // outside the record, as the dialog does
            const unsigned int record = RhinoApp().ActiveDoc()->BeginUndoRecordEx(L"TQModeling");
            get.Finish(commit);
            RhinoApp().ActiveDoc()->EndUndoRecord(record);
            return CRhinoCommand::success;
        });
        ASSERT_EQ(Run("TestModel\n" + lines), kamhost::kExitOk) << session->CommandWindow();
    }

    KAM_TestFolder folder;
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
    KAM_Display* display = nullptr;  // the preview, when a test gives one
};

// What the document model heard: each modification's old and new wrappers and the new one's
// control point 3.
struct Heard {
    struct Entry {
        KAM_BaseUnknown* before;
        KAM_BaseUnknown* after;
        const CRhinoObject* host;
        ON_3dPoint cv3;
    };
    static std::vector<Entry>& Log() {
        static std::vector<Entry> log;
        return log;
    }
    // The wrappers stay alive while the log is read.
    static std::vector<KAM_BaseUnknown_ptr>& Kept() {
        static std::vector<KAM_BaseUnknown_ptr> kept;
        return kept;
    }
    static void OnModify(KAM_EventSubscriber*, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* modify = dynamic_cast<KAM_FeatureModifyEvent*>(event);
        if (!modify) return;
        for (const KAM_FeatureModificationInfo& info : modify->GetModifications()) {
            Entry e{info.oldObject.Get(), info.newObject.Get(), nullptr, ON_3dPoint::UnsetPoint};
            auto* wrapper = dynamic_cast<KAM_Rhino_Object*>(info.newObject.Get());
            const ON_Geometry* g = wrapper ? wrapper->GetONGeometry() : nullptr;
            e.host = wrapper ? wrapper->GetHostObject() : nullptr;
            ON_NurbsCurve c;
            if (const ON_Curve* curve = ON_Curve::Cast(g); curve && curve->GetNurbForm(c, 0.0) > 0)
                (void)c.GetCV(3, e.cv3);
            Log().push_back(e);
            Kept().push_back(info.oldObject);
            Kept().push_back(info.newObject);
        }
    }
};

// Control point 3 of seven on a line, moved by d = (1, 1, 0) in Top: its neighbours follow by each
// law's weight, the ends stay; without the blend only the point moves.
TEST_F(ModelingGetter, BlendLawsSpreadAMoveByTheirWeights) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    const ON_3dVector d(1, 1, 0);
    struct Case {
        bool blend;
        int law;
        double w1, w2;  // the table: control points 1 and 5, 2 and 4
    } cases[] = {{true, kBlendLinear, 1.0 / 3, 2.0 / 3},
                 {true, kBlendStrong, 0.5111, 0.8444},
                 {true, kBlendWeak, 0.2444, 0.5778},
                 {false, kBlendLinear, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "law " << c.law << (c.blend ? " blended" : " alone"));
        std::vector<ON_3dPoint> before, after;
        Drag(
            "wave", "@drag 0:460,300 10:460,300 20:480,280\n",
            [&](KAM_RhinoDynamicModeling& g) {
                g.m_blend = c.blend;
                g.m_law = c.law;
                g.m_pick.curveCV = 3;
                g.m_pick.leg = 3;
                before = CurvePoints(*g.Curve());
            },
            [&](KAM_RhinoDynamicModeling& g) { after = CurvePoints(*g.Curve()); });
        ASSERT_EQ(after.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            const double w = i == 3 ? 1.0 : c.blend ? LawWeight(c.law, 3, i, 7) : 0.0;
            const ON_3dVector moved = after[size_t(i)] - before[size_t(i)];
            EXPECT_LT((moved - w * d).Length(), 1e-9) << "control point " << i;
        }
        if (c.blend) {
            EXPECT_NEAR((after[1] - before[1]).Length() / d.Length(), c.w1, 5e-5);
            EXPECT_NEAR((after[4] - before[4]).Length() / d.Length(), c.w2, 5e-5);
            EXPECT_NEAR((after[5] - before[5]).Length() / d.Length(), c.w1, 5e-5);
        }
    }
}

// The drag's own rules: the first move only measures, a free drag keeps the point's offset from the
// cursor's line, a scale divides the mouse travel from the press, locks keep coordinates.
TEST_F(ModelingGetter, DragsFollowTheCursorLineByTheirRules) {
    struct Case {
        const char* view;
        const char* drag;
        int scale;
        bool lockX, lockY;
        ON_3dPoint expected;  // control point 3 after the drag
    } cases[] = {
        {"Top", "@drag 0:460,300 10:470,310\n", 1, false, false, ON_3dPoint(3, 0, 0)},  // the first move only
        {"Top", "@drag 0:465,300 10:465,300 20:485,300\n", 1, false, false, ON_3dPoint(4, 0, 0)},  // offset kept
        {"Top", "@drag 0:460,300 10:460,300 20:560,300\n", 5, false, false, ON_3dPoint(4, 0, 0)},  // a fifth
        {"Top", "@drag 0:460,300 10:460,300 20:460,200\n", 5, false, false, ON_3dPoint(3, 1, 0)},
        {"Front", "@drag 0:460,300 10:460,300 20:480,260\n", 1, true, true, ON_3dPoint(3, 0, 2)},  // only z
        {"Front", "@drag 0:460,300 10:460,300 20:480,260\n", 1, false, false, ON_3dPoint(4, 0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.drag << " scale " << c.scale);
        ASSERT_EQ(Run(std::string("@view ") + c.view + "\n"), kamhost::kExitOk);
        std::vector<ON_3dPoint> after;
        Drag(
            "wave", c.drag,
            [&](KAM_RhinoDynamicModeling& g) {
                ASSERT_TRUE(g.SetMouseMoveScale(c.scale));
                g.m_flags.lockX = c.lockX;
                g.m_flags.lockY = c.lockY;
                g.m_pick.curveCV = 3;
            },
            [&](KAM_RhinoDynamicModeling& g) { after = CurvePoints(*g.Curve()); });
        ASSERT_EQ(after.size(), 7u);
        EXPECT_LT(after[3].DistanceTo(c.expected), 1e-9) << after[3].x << " " << after[3].y << " " << after[3].z;
        for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_LT(after[size_t(i)].DistanceTo(ON_3dPoint(i, 0, 0)), 1e-12) << i;
    }
    // A scale that is no whole number 1 to 50 is refused and the one in use stays.
    KAM_RhinoDynamicModeling g;
    ASSERT_TRUE(g.SetMouseMoveScale(7));
    for (int bad : {0, -3, 51}) {
        EXPECT_FALSE(g.SetMouseMoveScale(bad));
        EXPECT_EQ(g.MouseMoveScale(), 7);
    }
}

// A surface control point moved alone or blended: the blend is the product s t (s + t) / 2 of the two
// directions' linear weights.
TEST_F(ModelingGetter, ASurfaceBlendIsTheProductOfBothDirections) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    // Control point (3, 3) lies at (0, 7, 0): pixel (400, 160).
    ON_NurbsSurface before, after;
    Drag(
        "sheet", "@drag 0:400,160 10:400,160 20:440,160\n",
        [&](KAM_RhinoDynamicModeling& g) {
            g.m_blend = true;
            g.m_pick.surfaceCV = KAM_IndexPair(3, 3);
            before = *g.Surface();
        },
        [&](KAM_RhinoDynamicModeling& g) { after = *g.Surface(); });
    const ON_3dVector d(2, 0, 0);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            const double s = LawWeight(kBlendLinear, 3, i, 7), t = LawWeight(kBlendLinear, 3, j, 7);
            const double w = (i == 3 && j == 3) ? 1.0 : std::min(1.0, s * t * (s + t) / 2);
            ON_3dPoint p, q;
            ASSERT_TRUE(before.GetCV(i, j, p));
            ASSERT_TRUE(after.GetCV(i, j, q));
            EXPECT_LT(((q - p) - w * d).Length(), 1e-9) << i << "," << j;
        }
}

// Extrapolation lengthens the nearer end of an open curve to the cursor and leaves a closed one.
TEST_F(ModelingGetter, ExtrapolationLengthensTheNearerEndOfOpenCurvesOnly) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    ON_NurbsCurve open_after, closed_before, closed_after;
    Drag(
        "wave", "@drag 0:520,300 10:520,300 20:540,300\n",
        [&](KAM_RhinoDynamicModeling& g) {
            g.m_mode = kModelingExtrapolate;
            g.m_pick.curveCV = 6;
        },
        [&](KAM_RhinoDynamicModeling& g) { open_after = *g.Curve(); });
    EXPECT_LT(open_after.PointAtStart().DistanceTo(ON_3dPoint(0, 0, 0)), 1e-9) << "the far end stays";
    EXPECT_LT(open_after.PointAtEnd().DistanceTo(ON_3dPoint(7, 0, 0)), 1e-6) << "the end reaches the cursor";
    Drag(
        "loop", "@drag 0:640,300 10:640,300 20:700,300\n",
        [&](KAM_RhinoDynamicModeling& g) {
            g.m_mode = kModelingExtrapolate;
            g.m_pick.curveCV = 1;
            closed_before = *g.Curve();
        },
        [&](KAM_RhinoDynamicModeling& g) { closed_after = *g.Curve(); });
    ASSERT_EQ(closed_after.CVCount(), closed_before.CVCount());
    for (int i = 0; i < closed_before.CVCount(); ++i) {
        ON_3dPoint p, q;
        (void)closed_before.GetCV(i, p);
        (void)closed_after.GetCV(i, q);
        EXPECT_EQ(p, q) << i;
    }
}

// The run's history steps back and forth; a commit replaces the object inside one undo record that
// the host's undo reverts, and a discard leaves the object as it was, shown again.
TEST_F(ModelingGetter, HistoryCommitAndDiscard) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    const ON_UUID id = Named("wave")->ModelObjectId();
    Drag(
        "wave", "@drag 0:460,300 10:460,300 20:460,280\n", [&](KAM_RhinoDynamicModeling& g) { g.m_pick.curveCV = 3; },
        [&](KAM_RhinoDynamicModeling& g) {
            ASSERT_EQ(g.HistoryLength(), 2);
            ON_3dPoint p;
            g.Undo();
            (void)g.Curve()->GetCV(3, p);
            EXPECT_EQ(p, ON_3dPoint(3, 0, 0));
            EXPECT_EQ(g.HistoryPosition(), 0);
            g.Undo();  // at the first entry: nothing
            EXPECT_EQ(g.HistoryPosition(), 0);
            g.Redo();
            (void)g.Curve()->GetCV(3, p);
            EXPECT_LT(p.DistanceTo(ON_3dPoint(3, 1, 0)), 1e-9);
        });
    const CRhinoObject* kept = Named("wave");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->ModelObjectId() == id);
    EXPECT_TRUE(kept->IsVisible()) << "shown again";
    ON_NurbsCurve unchanged;
    ASSERT_GT(ON_Curve::Cast(kept->Geometry())->GetNurbForm(unchanged, 0.0), 0);
    ON_3dPoint p;
    (void)unchanged.GetCV(3, p);
    EXPECT_EQ(p, ON_3dPoint(3, 0, 0)) << "a discard writes nothing";

    Drag(
        "wave", "@drag 0:460,300 10:460,300 20:460,280\n", [&](KAM_RhinoDynamicModeling& g) { g.m_pick.curveCV = 3; },
        [](KAM_RhinoDynamicModeling&) {}, true);
    auto cv3 = [] {
        const CRhinoObject* o = Named("wave");
        ON_NurbsCurve c;
        ON_3dPoint q(0, 0, 0);
        if (o && ON_Curve::Cast(o->Geometry())->GetNurbForm(c, 0.0) > 0) (void)c.GetCV(3, q);
        return q;
    };
    EXPECT_LT(cv3().DistanceTo(ON_3dPoint(3, 1, 0)), 1e-9) << "committed";
    ASSERT_EQ(Run("@expect undo \"TQModeling\"\n@undo\n"), kamhost::kExitOk) << session->CommandWindow();
    EXPECT_EQ(cv3(), ON_3dPoint(3, 0, 0)) << "one undo step restores it";
    EXPECT_TRUE(Named("wave")->IsVisible()) << "and leaves it shown";
}

// Mode All with Normal on a planar arch: every control point moves by the same distance, each
// across the arch (perpendicular to its tangent at the arch point nearest the control point, found
// by dense sampling and a central difference).
TEST_F(ModelingGetter, AllWithNormalMovesEveryPointTheSameDistanceAcrossTheCurve) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    // Control point 3 at (-5, -6.5, 0): pixel (300, 430).
    ON_NurbsCurve before, after;
    Drag(
        "arch", "@drag 0:300,430 10:300,430 20:300,410\n",
        [&](KAM_RhinoDynamicModeling& g) {
            g.m_mode = kModelingAll;
            g.m_flags.normal = true;
            g.m_pick.curveCV = 3;
            before = *g.Curve();
        },
        [&](KAM_RhinoDynamicModeling& g) { after = *g.Curve(); });
    ASSERT_EQ(after.CVCount(), before.CVCount());
    ON_3dPoint p3, q3;
    (void)before.GetCV(3, p3);
    (void)after.GetCV(3, q3);
    const double distance = p3.DistanceTo(q3);
    EXPECT_GT(distance, 0.5);
    const ON_Interval dom = before.Domain();
    for (int i = 0; i < before.CVCount(); ++i) {
        ON_3dPoint p, q;
        (void)before.GetCV(i, p);
        (void)after.GetCV(i, q);
        EXPECT_NEAR(p.DistanceTo(q), distance, 1e-9) << i;
        double best = dom[0], nearest = 1e300;
        for (int k = 0; k <= 20000; ++k) {
            const double t = dom.ParameterAt(k / 20000.0);
            const double d = before.PointAt(t).DistanceTo(p);
            if (d < nearest) nearest = d, best = t;
        }
        const double h = 1e-6 * dom.Length();
        const double t0 = std::max(dom[0], best - h), t1 = std::min(dom[1], best + h);
        ON_3dVector tangent = before.PointAt(t1) - before.PointAt(t0);
        ASSERT_TRUE(tangent.Unitize());
        const ON_3dVector moved = (q - p) / p.DistanceTo(q);
        EXPECT_LT(std::fabs(ON_DotProduct(moved, tangent)), 2e-3) << "across the arch at " << i;
    }
}

// Degrees outside 1 to 32 change nothing; raising the degree keeps the shape exactly.
TEST_F(ModelingGetter, DegreeChangesKeepTheShapeAndRefuseBadDegrees) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    BodyCommand command(L"TestDegree", "5e1f3b0c-8d44-4c1e-9b2a-0000000000a2", [&] {
        KAM_RhinoDynamicModeling get;
        EXPECT_TRUE(get.SetObject(Named("arch")));
        get.PushHistory();
        const ON_NurbsCurve original = *get.Curve();
        for (int bad : {0, -1, 33}) {
            get.SetDegree(bad, bad);
            EXPECT_EQ(get.Curve()->Degree(), 3) << bad;
            EXPECT_EQ(get.HistoryLength(), 1) << "no entry for a refused degree";
        }
        get.SetDegree(3, 3);
        EXPECT_EQ(get.HistoryLength(), 1) << "the same degree is no change";
        get.SetDegree(5, 5);
        EXPECT_EQ(get.Curve()->Degree(), 5);
        EXPECT_EQ(get.HistoryLength(), 2);
        const ON_Interval a = original.Domain(), b = get.Curve()->Domain();
        double worst = 0.0;
        for (int k = 0; k <= 400; ++k)
            worst = std::max(
                worst,
                original.PointAt(a.ParameterAt(k / 400.0)).DistanceTo(get.Curve()->PointAt(b.ParameterAt(k / 400.0))));
        EXPECT_LT(worst, 1e-9) << "degree elevation is exact";
        get.Undo();
        EXPECT_EQ(get.Curve()->Degree(), 3);
        get.Finish(false);
        return CRhinoCommand::success;
    });
    ASSERT_EQ(Run("TestDegree\n"), kamhost::kExitOk) << session->CommandWindow();
}

// A trimmed one-face polysurface keeps its face's trims: the edited surface replaces the face's, the
// edges are rebuilt on it, and each edge lies on the new surface along its trim (measured by dense
// samples of the trim against dense samples of the edge).
TEST_F(ModelingGetter, ATrimmedFaceKeepsItsTrimsAndItsEdgesLieOnTheEditedSurface) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    Drag(
        "patch", "@drag 0:600,260 10:600,260 20:620,240\n",
        [&](KAM_RhinoDynamicModeling& g) { g.m_pick.surfaceCV = KAM_IndexPair(1, 1); },
        [](KAM_RhinoDynamicModeling&) {}, true);
    const CRhinoObject* patch = Named("patch");
    ASSERT_NE(patch, nullptr);
    const ON_Brep* brep = ON_Brep::Cast(patch->Geometry());
    ASSERT_NE(brep, nullptr) << "still a polysurface";
    EXPECT_TRUE(brep->IsValid());
    ASSERT_EQ(brep->m_F.Count(), 1);
    ASSERT_EQ(brep->m_T.Count(), 4) << "the four trims stay";
    const ON_Surface* surface = brep->m_F[0].SurfaceOf();
    ASSERT_NE(surface, nullptr);
    ON_NurbsSurface nurbs;
    ASSERT_GT(surface->GetNurbForm(nurbs, 0.0), 0);
    ON_3dPoint centre;
    ASSERT_TRUE(nurbs.GetCV(1, 1, centre));
    EXPECT_LT(centre.DistanceTo(ON_3dPoint(11, 3, 0)), 1e-9) << "the face shows the edited surface";
    double worst = 0.0;
    for (int k = 0; k < brep->m_T.Count(); ++k) {
        const ON_BrepTrim& trim = brep->m_T[k];
        const ON_BrepEdge* edge = trim.Edge();
        ASSERT_NE(edge, nullptr);
        const ON_Interval td = trim.Domain(), ed = edge->Domain();
        for (int i = 0; i <= 50; ++i) {
            const ON_3dPoint uv = trim.PointAt(td.ParameterAt(i / 50.0));
            const ON_3dPoint on = surface->PointAt(uv.x, uv.y);
            double nearest = 1e300;
            for (int j = 0; j <= 2000; ++j)
                nearest = std::min(nearest, on.DistanceTo(edge->PointAt(ed.ParameterAt(j / 2000.0))));
            worst = std::max(worst, nearest);
        }
    }
    EXPECT_LT(worst, 2e-3) << "edges within the document's tolerance of their trims (and the sampling's)";
}

// With a preview, every edited state is announced to the document model as a chain of
// modifications (each one's old wrapper the previous one's new), ending with the object as the
// document holds it.
TEST_F(ModelingGetter, EditedStatesAreAnnouncedAsAChainEndingWithTheDocumentsObject) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    KAM_Display preview;
    display = &preview;
    auto listener = KAM_EventSubscriber_ptr::Adopt(new KAM_EventSubscriber);
    KAM_ModelEventHandler::Instance()->Subscribe(listener.Get(), KAM_FeatureModifyEvent(), &Heard::OnModify);
    Heard::Log().clear();
    Drag(
        "wave", "@drag 0:460,300 10:460,300 20:460,290 30:460,280\n",
        [&](KAM_RhinoDynamicModeling& g) { g.m_pick.curveCV = 3; }, [](KAM_RhinoDynamicModeling&) {}, true);
    KAM_ModelEventHandler::Instance()->Unsubscribe(listener.Get());
    display = nullptr;
    const std::vector<Heard::Entry> log = Heard::Log();
    Heard::Kept().clear();
    ASSERT_GE(log.size(), 4u);
    for (size_t k = 1; k < log.size(); ++k) EXPECT_EQ(log[k].before, log[k - 1].after) << "a chain at " << k;
    // The drag's last state carries the moved point; the final one is the document's object itself.
    bool reached = false;
    for (const Heard::Entry& e : log) reached = reached || e.cv3.DistanceTo(ON_3dPoint(3, 1, 0)) < 1e-9;
    EXPECT_TRUE(reached);
    EXPECT_EQ(log.back().host, Named("wave")) << "the final state is the replacing object";
    EXPECT_LT(log.back().cv3.DistanceTo(ON_3dPoint(3, 1, 0)), 1e-9) << "as committed";
}

ON_NurbsCurve CurveThrough(const std::vector<ON_3dPoint>& points, int degree) {
    ON_NurbsCurve c(3, false, degree + 1, static_cast<int>(points.size()));
    for (int i = 0; i < c.KnotCount(); ++i)
        c.SetKnot(i, std::clamp(i - degree + 1, 0, static_cast<int>(points.size()) - degree));
    for (int i = 0; i < static_cast<int>(points.size()); ++i) (void)c.SetCV(i, points[static_cast<size_t>(i)]);
    return c;
}

// The neighbours a highlight draws lines to: along an open curve, across the seam of a closed one,
// and the direct ones of a surface net, with the seam of a closed direction.
TEST(ModelingNeighbours, AlongTheNetAndAcrossSeams) {
    std::vector<ON_3dPoint> line;
    for (int i = 0; i < 7; ++i) line.emplace_back(i, 0, 0);
    const ON_NurbsCurve open = CurveThrough(line, 3);
    const ON_NurbsCurve closed =
        CurveThrough({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, 3);  // the last repeats the first
    ASSERT_TRUE(closed.IsClosed());
    const struct {
        const char* name;
        const ON_NurbsCurve* curve;
        int cv;
        std::vector<int> expected;
    } curves[] = {
        {"open start", &open, 0, {1}}, {"open middle", &open, 3, {2, 4}},    {"open end", &open, 6, {5}},
        {"outside", &open, 7, {}},     {"closed start", &closed, 0, {3, 1}},
    };
    for (const auto& c : curves) EXPECT_EQ(GetCurveCVNeighbours(*c.curve, c.cv), c.expected) << c.name;

    // A 4 x 3 net; closed in u when its last u row repeats the first.
    auto net = [](bool closedU) {
        ON_NurbsSurface s(3, false, 2, 2, 4, 3);
        for (int i = 0; i < s.KnotCount(0); ++i) s.SetKnot(0, i, std::clamp(i, 0, 3));
        for (int j = 0; j < s.KnotCount(1); ++j) s.SetKnot(1, j, std::clamp(j, 0, 2));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                const int u = closedU && i == 3 ? 0 : i;
                const double a = u * ON_PI / 1.5;
                (void)s.SetCV(i, j, closedU ? ON_3dPoint(std::cos(a), std::sin(a), j) : ON_3dPoint(i, j, 0));
            }
        return s;
    };
    const ON_NurbsSurface flat = net(false), tube = net(true);
    using Pairs = std::vector<KAM_IndexPair>;
    const struct {
        const char* name;
        const ON_NurbsSurface* surface;
        int u, v;
        Pairs expected;
    } surfaces[] = {
        {"corner", &flat, 0, 0, Pairs{{1, 0}, {0, 1}}},
        {"inside", &flat, 1, 1, Pairs{{0, 1}, {2, 1}, {1, 0}, {1, 2}}},
        {"outside", &flat, 4, 0, Pairs{}},
        {"across the seam", &tube, 0, 1, Pairs{{1, 1}, {0, 0}, {0, 2}, {2, 1}}},
    };
    for (const auto& c : surfaces) EXPECT_EQ(GetSurfaceCVNeighbours(*c.surface, c.u, c.v), c.expected) << c.name;
}

// What each mode highlights of a pick on a straight curve of seven control points: the points (at
// the control points, yellow while hovering, red for the drag) and the lines.
TEST(ModelingHighlights, EachModeMarksWhatItMoves) {
    std::vector<ON_3dPoint> line;
    for (int i = 0; i < 7; ++i) line.emplace_back(i, 0, 0);
    const ON_NurbsCurve curve = CurveThrough(line, 3);
    const ON_NurbsCurve loop = CurveThrough({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, 3);
    const ON_NurbsCurve five = CurveThrough({line.begin(), line.begin() + 6}, 3);  // five legs
    constexpr int kYellow = 0x00FFFF, kRed = 0x0000FF;
    struct Segment {
        int a, b, colour, width;
    };
    const struct {
        const char* name;
        const ON_NurbsCurve* curve;
        int mode, cv, leg;
        bool tangent, hover;
        std::vector<int> points;
        int pointColour;
        std::vector<Segment> segments;
    } cases[] = {
        {"single", &curve, kModelingSingle, 3, 3, false, true, {3}, kYellow, {{3, 2, kYellow, 3}, {3, 4, kYellow, 3}}},
        {"single dragged",
         &curve,
         kModelingSingle,
         3,
         3,
         false,
         false,
         {3},
         kRed,
         {{3, 2, kYellow, 3}, {3, 4, kYellow, 3}}},
        {"single along the leg", &curve, kModelingSingle, 3, 3, true, true, {3}, kYellow, {{3, 4, kYellow, 4}}},
        {"row", &curve, kModelingRow, 3, 3, false, true, {3, 4}, kRed, {{3, 4, kRed, 6}}},
        {"row along the leg, dragged", &curve, kModelingRow, 3, 3, true, false, {}, kRed, {{3, 4, kRed, 4}}},
        {"all", &curve, kModelingAll, 3, 3, false, true, {0, 1, 2, 3, 4, 5, 6}, kYellow, {}},
        {"extrapolate the start", &curve, kModelingExtrapolate, 1, 1, false, true, {0}, kYellow, {{0, 1, kYellow, 3}}},
        {"extrapolate the end", &curve, kModelingExtrapolate, 5, 4, false, true, {6}, kYellow, {{6, 5, kYellow, 3}}},
        {"middle leg: the point decides",
         &five,
         kModelingExtrapolate,
         3,
         2,
         false,
         true,
         {5},
         kYellow,
         {{5, 4, kYellow, 3}}},
        {"a closed curve is not extrapolated", &loop, kModelingExtrapolate, 1, 1, false, true, {}, kYellow, {}},
        {"no pick", &curve, kModelingSingle, -1, -1, false, true, {}, kYellow, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Display display;
        display.m_points.push_back({ON_3dPoint(9, 9, 9), 0, 1, false});  // cleared first
        KAM_ControlPointPick pick;
        pick.curveCV = c.cv;
        pick.leg = c.leg;
        KAM_CVEditConstraints flags;
        flags.tangent = c.tangent;
        DrawCurveControlHighlight(display, *c.curve, pick, c.mode, flags, c.hover);
        ASSERT_EQ(display.m_points.size(), c.points.size());
        for (size_t k = 0; k < c.points.size(); ++k) {
            ON_3dPoint cv;
            (void)c.curve->GetCV(c.points[k], cv);
            EXPECT_EQ(display.m_points[k].point, cv) << k;
            EXPECT_EQ(display.m_points[k].colour, c.pointColour) << k;
        }
        ASSERT_EQ(display.m_polylines.size(), c.segments.size());
        for (size_t k = 0; k < c.segments.size(); ++k) {
            const KAM_Display::Polyline& p = display.m_polylines[k];
            ON_3dPoint a, b;
            (void)c.curve->GetCV(c.segments[k].a, a);
            (void)c.curve->GetCV(c.segments[k].b, b);
            ASSERT_EQ(p.curve->PointCount(), 2);
            EXPECT_EQ(p.curve->m_pline[0], a) << k;
            EXPECT_EQ(p.curve->m_pline[1], b) << k;
            EXPECT_EQ(p.style.colour, c.segments[k].colour) << k;
            EXPECT_EQ(p.style.width, c.segments[k].width) << k;
        }
    }
}

// The same for a flat 4 x 3 net, picked at control point (1, 1) on row (0, 1) (the control points
// with u index 1), leg 0 of that row.
TEST(ModelingHighlights, EachModeMarksWhatItMovesOnASurface) {
    ON_NurbsSurface s(3, false, 2, 2, 4, 3);
    for (int i = 0; i < s.KnotCount(0); ++i) s.SetKnot(0, i, std::clamp(i, 0, 3));
    for (int j = 0; j < s.KnotCount(1); ++j) s.SetKnot(1, j, std::clamp(j, 0, 2));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) (void)s.SetCV(i, j, ON_3dPoint(i, j, 0));
    constexpr int kYellow = 0x00FFFF, kRed = 0x0000FF;
    using Cvs = std::vector<std::pair<int, int>>;
    const struct {
        const char* name;
        int mode;
        bool tangent;
        Cvs points;
        int pointColour;
        std::vector<Cvs> polylines;  // each as its control points
    } cases[] = {
        {"single",
         kModelingSingle,
         false,
         {{1, 1}},
         kYellow,
         {{{1, 1}, {0, 1}}, {{1, 1}, {2, 1}}, {{1, 1}, {1, 0}}, {{1, 1}, {1, 2}}}},
        {"single along the leg", kModelingSingle, true, {{1, 1}}, kYellow, {{{1, 0}, {1, 1}}}},
        {"row", kModelingRow, false, {{1, 0}, {1, 1}, {1, 2}}, kRed, {{{1, 0}, {1, 1}, {1, 2}}}},
        {"all",
         kModelingAll,
         false,
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}},
         kYellow,
         {}},
        {"extrapolate the nearer boundary",
         kModelingExtrapolate,
         false,
         {{0, 0}, {0, 1}, {0, 2}},
         kRed,
         {{{0, 0}, {0, 1}, {0, 2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Display display;
        KAM_ControlPointPick pick;
        pick.surfaceCV = {1, 1};
        pick.row = {0, 1};
        pick.leg = 0;
        KAM_CVEditConstraints flags;
        flags.tangent = c.tangent;
        DrawSurfaceControlHighlight(display, s, pick, c.mode, flags, true);
        ASSERT_EQ(display.m_points.size(), c.points.size());
        for (size_t k = 0; k < c.points.size(); ++k) {
            ON_3dPoint cv;
            (void)s.GetCV(c.points[k].first, c.points[k].second, cv);
            EXPECT_EQ(display.m_points[k].point, cv) << k;
            EXPECT_EQ(display.m_points[k].colour, c.pointColour) << k;
        }
        ASSERT_EQ(display.m_polylines.size(), c.polylines.size());
        for (size_t k = 0; k < c.polylines.size(); ++k) {
            const ON_PolylineCurve& p = *display.m_polylines[k].curve;
            ASSERT_EQ(p.PointCount(), static_cast<int>(c.polylines[k].size())) << k;
            for (int m = 0; m < p.PointCount(); ++m) {
                ON_3dPoint cv;
                (void)s.GetCV(c.polylines[k][static_cast<size_t>(m)].first,
                              c.polylines[k][static_cast<size_t>(m)].second, cv);
                EXPECT_EQ(p.m_pline[m], cv) << k << ", " << m;
            }
        }
    }
}

// The plug-in's display switches reach the preview: each switch on its own, and the transparency of
// "ShadingTransparent"; nothing changes while the options are not loaded.
TEST_F(ModelingGetter, TheDisplayOptionsReachThePreview) {
    const KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance();
    ASSERT_TRUE(options);
    const bool wasLoaded = options->m_loaded;
    int kept[KAM_OptCount];
    std::copy(std::begin(options->m_options), std::end(options->m_options), kept);
    KAM_Display preview;
    KAM_RhinoDynamicModeling get;
    get.m_display = &preview;
    options->m_loaded = false;
    preview.m_seeThrough = true;
    get.ApplyDisplayOptions();
    EXPECT_TRUE(preview.m_seeThrough) << "not loaded: left alone";
    options->m_loaded = true;
    const struct {
        int option;
        std::function<bool()> shown;
    } cases[] = {
        {KAM_OptUseShading, [&] { return preview.m_surfaceStyle.shaded; }},
        {KAM_OptSurfaceControlPoints, [&] { return preview.m_surfaceStyle.showControlPoints; }},
        {KAM_OptSurfaceSegments, [&] { return preview.m_surfaceStyle.showSegments; }},
        {KAM_OptSurfaceShowUV, [&] { return preview.m_surfaceStyle.showUV; }},
        {KAM_OptCurveControlPoints, [&] { return preview.m_curveShowControlPoints; }},
        {KAM_OptCurveSegments, [&] { return preview.m_curveShowKnots; }},
        {KAM_OptShineThrough, [&] { return preview.m_seeThrough; }},
        {KAM_OptShadingTransparent, [&] { return preview.m_surfaceStyle.transparency == 0.7; }},
    };
    for (const auto& c : cases) {
        for (const bool on : {true, false}) {
            for (int& o : options->m_options) o = on ? 0 : 1;  // every other switch the other way
            options->m_options[c.option] = on ? 1 : 0;
            get.ApplyDisplayOptions();
            EXPECT_EQ(c.shown(), on) << "option " << c.option << (on ? " on" : " off");
        }
    }
    options->m_loaded = wasLoaded;
    std::copy(std::begin(kept), std::end(kept), options->m_options);
}

// The distance from p to the curve: dense samples, then a golden-section search in the bracket.
double DistanceToCurve(const ON_NurbsCurve& c, const ON_3dPoint& p) {
    const ON_Interval d = c.Domain();
    constexpr int kSamples = 500;
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i <= kSamples; ++i) {
        const double e = c.PointAt(d.ParameterAt(double(i) / kSamples)).DistanceTo(p);
        if (e < bestD) bestD = e, best = i;
    }
    double lo = d.ParameterAt(std::max(0, best - 1) / double(kSamples));
    double hi = d.ParameterAt(std::min(kSamples, best + 1) / double(kSamples));
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 80; ++k) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        if (c.PointAt(m1).DistanceTo(p) < c.PointAt(m2).DistanceTo(p))
            hi = m2;
        else
            lo = m1;
    }
    return c.PointAt(0.5 * (lo + hi)).DistanceTo(p);
}

// A smoothing and a degree change each show how far they moved the curve: the label's maximum is
// the test's own brute-force deviation of the new curve from the state before (within its 20
// samples), at three decimals; the next move takes the label away.
TEST_F(ModelingGetter, SmoothingAndDegreeChangesShowTheirStepDeviation) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    KAM_Display preview;
    display = &preview;
    auto labelOf = [&]() -> std::wstring { return preview.m_labels.empty() ? L"" : preview.m_labels.back().text; };
    Drag(
        "arch", "@drag 0:300,430 10:300,430 20:300,410\n",
        [&](KAM_RhinoDynamicModeling& g) {
            const struct {
                const char* name;
                std::function<void()> step;
            } steps[] = {{"smooth", [&] { g.Smooth(0.8); }}, {"degree 2", [&] { g.SetDegree(2, 2); }}};
            for (const auto& s : steps) {
                SCOPED_TRACE(s.name);
                const ON_NurbsCurve before(*g.Curve());
                s.step();
                ASSERT_TRUE(g.IsStepDeviationShown());
                // The largest distance of the new curve from the old: dense samples, refined around the
                // largest by a golden-section search.
                const ON_NurbsCurve& now = *g.Curve();
                auto at = [&](double t) { return DistanceToCurve(before, now.PointAt(now.Domain().ParameterAt(t))); };
                int best = 0;
                double largest = -1;
                for (int i = 0; i <= 400; ++i)
                    if (const double d = at(i / 400.0); d > largest) largest = d, best = i;
                double lo = std::max(0, best - 1) / 400.0, hi = std::min(400, best + 1) / 400.0;
                const double gr = (std::sqrt(5.0) - 1) / 2;
                for (int k = 0; k < 40; ++k) {
                    const double m1 = hi - gr * (hi - lo), m2 = lo + gr * (hi - lo);
                    if (at(m1) > at(m2))
                        hi = m2;
                    else
                        lo = m1;
                }
                const double worst = std::max(largest, at(0.5 * (lo + hi)));
                EXPECT_GT(worst, 1e-3) << "the step moved the curve";
                EXPECT_LE(g.StepDeviation(), worst + 1e-9);
                EXPECT_GE(g.StepDeviation(), 0.9 * worst);
                wchar_t text[40];
                (void)std::swprintf(text, 40, L"%.3f", g.StepDeviation());
                EXPECT_EQ(labelOf(), text);
            }
            g.ResetDrag();
        },
        [&](KAM_RhinoDynamicModeling& g) {
            EXPECT_FALSE(g.IsStepDeviationShown()) << "a drag ends the label";
            EXPECT_EQ(labelOf(), L"");
        });
    display = nullptr;
}

// With the projection base on, every change lands on it: after the drag the whole curve lies on the
// plane z = 2 (its points measured here).
TEST_F(ModelingGetter, TheProjectionBaseReceivesEveryChange) {
    ASSERT_EQ(Run("@view Top\n"), kamhost::kExitOk);
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) {
        plane.SetKnot(d, 0, 0.0);
        plane.SetKnot(d, 1, 1.0);
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)plane.SetCV(i, j, ON_3dPoint(-20 + 40 * i, -20 + 40 * j, 2));
    Drag(
        "wave", "@drag 0:460,300 10:460,300 20:460,280\n",
        [&](KAM_RhinoDynamicModeling& g) {
            g.m_pick.curveCV = 3;
            g.SetProjectionSurface(&plane);
            g.m_projection = true;
            ASSERT_TRUE(g.HasProjectionBase());
        },
        [&](KAM_RhinoDynamicModeling& g) {
            const ON_NurbsCurve& c = *g.Curve();
            for (int i = 0; i <= 50; ++i) {
                const ON_3dPoint p = c.PointAt(c.Domain().ParameterAt(i / 50.0));
                EXPECT_NEAR(p.z, 2.0, 1e-3) << i;
            }
            EXPECT_NEAR(c.PointAt(c.Domain()[0]).x, 0.0, 1e-3) << "the start stays in plan";
        });
}

}  // namespace
