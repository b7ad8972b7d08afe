// The 3D component base, the tool registry, the routing of one event to one handle, the movable
// handle's drag steps and the drag constraints, on doubles of the tool and the environment.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <limits>
#include <random>

#include "core/ui_event_handler.h"
#include "document/conversions/on_mesh_adapter.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/strips/sphere.h"
#include "platform/opennurbs/on_mesh.h"
#include "tests/support/nurbs_builders.h"
#include "tests/ui/tools/tool_fakes.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_access.h"
#include "framework/parameters/parameter_array.h"
#include "ui/tools/component_array.h"
#include "ui/tools/plane_tool.h"
#include "ui/tools/point_tool.h"
#include "ui/tools/tool_registry.h"
#include "ui/tools/vector_display.h"
#include "ui/tools/vector_tool.h"

namespace {

using namespace tool_fakes;

// Installs the plain environment for a test and leaves none behind.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { KAM_SetGraphicalEnvironment(&m_environment); }
    void TearDown() override {
        for (auto& t : m_tools) t->Deactivate();
        KAM_SetGraphicalEnvironment(nullptr);
        EXPECT_EQ(KAM_3DUIToolRegistry_ptr()->GetToolCount(), 0);
    }
    SquareTool_ptr Tool(std::vector<KAM_Point3d> positions, const std::string& tag = "") {
        SquareTool_ptr t = SquareTool_ptr::Adopt(new SquareTool(&m_log, tag));
        t->m_positions = std::move(positions);
        t->Activate();
        t->SetVisible(true, false);
        m_tools.push_back(t);
        return t;
    }
    static void Publish(int kind, int x, int y, bool* consumed = nullptr) {
        KAM_UIToolEvent e(kind, x, y);
        KAM_UIEventHandler_ptr hub;
        hub->Publish(e);
        if (consumed) *consumed = e.m_consumed;
    }

    PlainEnvironment m_environment;
    std::vector<std::string> m_log;
    std::vector<SquareTool_ptr> m_tools;
};

TEST_F(ToolTest, UniqueIdsAreConsecutiveAndVisibilityCouplesEnabling) {
    SquareTool a, b;
    a.KAM_3DUIComponent::Activate();
    b.KAM_3DUIComponent::Activate();
    EXPECT_GE(a.GetUniqueId(), KAM_3DUIComponent::kFirstUniqueId);
    EXPECT_EQ(b.GetUniqueId(), a.GetUniqueId() + 1);
    EXPECT_EQ(a.GetId(), -1);
    EXPECT_EQ(a.GetFlags(), 0);
    // Showing a disabled component enables it first; showing again changes nothing.
    a.SetVisible(true);
    EXPECT_EQ(a.GetFlags(), KAM_3DUIComponent::kEnabled | KAM_3DUIComponent::kVisible);
    const int calls = a.m_handleStateCalls;
    a.SetVisible(true);
    a.SetEnabled(true);
    EXPECT_EQ(a.m_handleStateCalls, calls) << "an unchanged state calls nothing";
    // Disabling hides first and clears the hot and dragging bits.
    a.SetEnabled(false);
    EXPECT_EQ(a.GetFlags(), 0);
    // Hiding an enabled component leaves it enabled.
    a.SetVisible(true);
    a.SetVisible(false);
    EXPECT_EQ(a.GetFlags(), KAM_3DUIComponent::kEnabled);
    // BindWithId stores the id.
    a.BindWithId({}, {}, 7);
    EXPECT_EQ(a.GetId(), 7);
}

TEST_F(ToolTest, ActivatingTwiceRegistersOnceAndTheRegistryRoutesByOrderAndBusyness) {
    SquareTool_ptr first = Tool({KAM_Point3d(1, -1, 0)}, "A ");
    SquareTool_ptr second = Tool({KAM_Point3d(1, -1, 0), KAM_Point3d(5, -5, 0)}, "B ");
    const int count = KAM_3DUIToolRegistry_ptr()->GetToolCount();
    first->Activate();
    EXPECT_EQ(KAM_3DUIToolRegistry_ptr()->GetToolCount(), count);
    m_log.clear();
    // Both tools have a handle at (10, 10): the first registered becomes hot and busy, the second
    // never sees the event.
    bool consumed = false;
    Publish(KAM_UIEvent::MouseMove, 10, 10, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(m_log, (std::vector<std::string>{"A event 11", "A report 1"}));
    EXPECT_EQ(first->Handle(0).GetState(), KAM_3DUIAbstractHandle::kHot);
    EXPECT_TRUE(KAM_3DUIToolRegistry_ptr()->GetCurrentTool() == first);
    // The busy tool gets the next event first: leaving its handle consumes the event and ends its
    // turn; the next move goes through the tools in order again.
    m_log.clear();
    Publish(KAM_UIEvent::MouseMove, 50, 50);
    EXPECT_EQ(m_log, (std::vector<std::string>{"A event 11", "A report 1"}));
    EXPECT_TRUE(KAM_3DUIToolRegistry_ptr()->GetCurrentTool().IsEmpty());
    Publish(KAM_UIEvent::MouseMove, 50, 50);
    EXPECT_EQ(m_log, (std::vector<std::string>{"A event 11", "A report 1", "A event 11", "B event 11", "B report 1"}));
    EXPECT_TRUE(KAM_3DUIToolRegistry_ptr()->GetCurrentTool() == second);
    // Key events reach the busy tool but no handle operation: nothing reported, nothing consumed,
    // and the busy tool keeps the turn.
    m_log.clear();
    Publish(KAM_UIEvent::KeyDown, 50, 50, &consumed);
    EXPECT_FALSE(consumed);
    EXPECT_EQ(m_log, (std::vector<std::string>{"B event 22"}));
    // A tool removed while current is no longer current.
    second->Deactivate();
    EXPECT_TRUE(KAM_3DUIToolRegistry_ptr()->GetCurrentTool().IsEmpty());
}

TEST_F(ToolTest, AHandleInStateZeroNeverReactsAndAnUnconsumedEventGoesOn) {
    SquareTool_ptr tool = Tool({KAM_Point3d(1, -1, 0)});
    tool->Handle(0).SetState(KAM_3DUIAbstractHandle::kInactive);
    m_log.clear();
    bool consumed = true;
    Publish(KAM_UIEvent::MouseMove, 10, 10, &consumed);
    EXPECT_FALSE(consumed);
    EXPECT_EQ(tool->Handle(0).GetState(), KAM_3DUIAbstractHandle::kInactive);
    EXPECT_EQ(m_log, (std::vector<std::string>{"event 11"}));
    Publish(KAM_UIEvent::LeftButtonDown, 10, 10, &consumed);
    EXPECT_FALSE(consumed) << "a left click no tool takes goes on to the selectors";
}

TEST_F(ToolTest, ADragKeepsTheGrabOffsetAndAFixedHandleNeverMoves) {
    SquareTool_ptr tool = Tool({KAM_Point3d(1, -1, 2)});
    KAM_3DUIMovableHandle& h = tool->Handle(0);
    Publish(KAM_UIEvent::MouseMove, 12, 9);  // hot, 0.2 right and 0.1 up of the handle's own point
    EXPECT_FALSE(h.IsGrabOffsetValid());
    Publish(KAM_UIEvent::LeftButtonDown, 12, 9);
    EXPECT_EQ(h.GetState(), KAM_3DUIAbstractHandle::kDragging);
    Publish(KAM_UIEvent::MouseMove, 12, 9);  // the first step: no jump to the cursor
    EXPECT_NEAR(Distance3d(h.GetPosition(), KAM_Point3d(1, -1, 2)), 0.0, 1e-12);
    Publish(KAM_UIEvent::MouseMove, 42, 19);  // 3 right, 1 down
    EXPECT_NEAR(Distance3d(h.GetPosition(), KAM_Point3d(4, -2, 2)), 0.0, 1e-12);
    // Outside every view the drag step moves nothing; the release still ends the drag.
    m_environment.m_view = false;
    Publish(KAM_UIEvent::MouseMove, 100, 100);
    EXPECT_NEAR(Distance3d(h.GetPosition(), KAM_Point3d(4, -2, 2)), 0.0, 1e-12);
    Publish(KAM_UIEvent::LeftButtonUp, 100, 100);
    EXPECT_EQ(h.GetState(), KAM_3DUIAbstractHandle::kIdle);
    m_environment.m_view = true;
    // A fixed handle turns hot and dragging but stays.
    h.GetConstraint().m_movable = false;
    Publish(KAM_UIEvent::MouseMove, 40, 20);
    Publish(KAM_UIEvent::LeftButtonDown, 40, 20);
    EXPECT_EQ(h.GetState(), KAM_3DUIAbstractHandle::kDragging);
    Publish(KAM_UIEvent::MouseMove, 90, 20);
    EXPECT_NEAR(Distance3d(h.GetPosition(), KAM_Point3d(4, -2, 2)), 0.0, 1e-12);
    Publish(KAM_UIEvent::LeftButtonUp, 40, 20);
    EXPECT_EQ(h.GetState(), KAM_3DUIAbstractHandle::kHot);
}

TEST_F(ToolTest, TheContextMenuGetsTheUniqueIdAsItsCodeAndADismissalSwallowsTheRelease) {
    SquareTool_ptr tool = Tool({KAM_Point3d(1, -1, 0)});
    tool->BindWithId({}, {}, 42);
    auto* menu = new RecordingMenu;
    tool->SetContextMenu(KAM_AbstractContextMenu_ptr::Adopt(menu));
    const std::string unique = std::to_string(tool->GetUniqueId());
    Publish(KAM_UIEvent::MouseMove, 10, 10);
    bool consumed = false;
    Publish(KAM_UIEvent::RightButtonDown, 10, 10, &consumed);
    EXPECT_TRUE(consumed);
    ASSERT_EQ(menu->calls.size(), 1u);
    EXPECT_EQ(menu->calls[0], "track 10 10 42 " + unique);
    EXPECT_EQ(tool->Handle(0).GetState(), KAM_3DUIAbstractHandle::kIdle);
    Publish(KAM_UIEvent::RightButtonUp, 10, 10, &consumed);
    EXPECT_TRUE(consumed) << "the dismissed menu's release is swallowed";
    // The next press away from the handle is swallowed too and clears the flag.
    Publish(KAM_UIEvent::RightButtonDown, 200, 200, &consumed);
    EXPECT_TRUE(consumed);
    Publish(KAM_UIEvent::RightButtonUp, 200, 200, &consumed);
    EXPECT_FALSE(consumed);
    // A double click sends the default entry with the same pair.
    tool->Handle(0).SetState(KAM_3DUIAbstractHandle::kIdle);
    Publish(KAM_UIEvent::LeftDoubleClick, 10, 10, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(menu->calls.back(), "default 42 " + unique);
}

// Constraints. Each case projects random targets and checks the result lies on the constraint and
// is no farther than the nearest point found by dense sampling of the geometry.
struct Projection {
    KAM_Point3d result;
    KAM_Point3d target;
};

std::vector<KAM_Point3d> Targets(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    std::vector<KAM_Point3d> out;
    for (int i = 0; i < n; ++i) out.emplace_back(u(rng), u(rng), u(rng));
    return out;
}

KAM_NurbsCurve3d_ptr Wave(int spans) {
    std::vector<KAM_Point3d> cvs;
    for (int i = 0; i < spans + 3; ++i)
        cvs.emplace_back(4.0 * i / (spans + 2) - 2.0, std::sin(0.9 * i), 0.3 * std::cos(1.7 * i));
    return Nurbs(3, ClampedKnots(3, spans), cvs);
}

TEST_F(ToolTest, ReferenceGeometriesHoldTheDraggedPointAgainstDenseSampling) {
    const KAM_NurbsCurve3d_ptr curve = Wave(12);
    KAM_NurbsSurface net = SmoothSurface(3, 3, ClampedKnots(3, 3), ClampedKnots(3, 2), false);
    const KAM_Surface_ptr surface = KAM_Surface_ptr::Adopt(new KAM_NurbsSurface(net));
    const KAM_Geometry3d_ptr sphere = KAM_Geometry3d_ptr::Adopt(new KAM_Sphere(KAM_Point3d(0.5, -0.2, 0.3), 1.5));
    ON_Mesh mesh;
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i)
            mesh.m_V.Append(ON_3fPoint(float(i * 0.4 - 2), float(j * 0.4 - 2), float(0.2 * std::sin(i + 0.5 * j))));
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            ON_MeshFace f;
            f.vi[0] = j * 11 + i, f.vi[1] = j * 11 + i + 1, f.vi[2] = f.vi[3] = (j + 1) * 11 + i + 1;
            mesh.m_F.Append(f);
            f.vi[0] = j * 11 + i, f.vi[1] = (j + 1) * 11 + i + 1, f.vi[2] = f.vi[3] = (j + 1) * 11 + i;
            mesh.m_F.Append(f);
        }
    const KAM_Geometry3d_ptr adapter = KAM_Geometry3d_ptr::Adopt(new KAM_ON_MeshAdapter(&mesh));
    // The brute-force nearest distance of each kind.
    auto dense = [&](const KAM_Geometry3d_ptr& g, const KAM_Point3d& p) {
        double best = std::numeric_limits<double>::max();
        if (g.Get() == curve.Get()) {
            for (int i = 0; i <= 20000; ++i) best = std::min(best, Distance3d(curve->PointAt(12.0 * i / 20000, 1), p));
        } else if (g.Get() == surface.Get()) {
            for (int i = 0; i <= 300; ++i)
                for (int j = 0; j <= 200; ++j)
                    best = std::min(best, Distance3d(surface->PointAt(3.0 * i / 300, 2.0 * j / 200, 1, 1), p));
        } else if (g.Get() == sphere.Get()) {
            best = std::fabs(Distance3d(p, KAM_Point3d(0.5, -0.2, 0.3)) - 1.5);
        } else {
            for (int f = 0; f < mesh.m_F.Count(); ++f) {
                auto v = [&](int k) {
                    const ON_3fPoint& q = mesh.m_V[mesh.m_F[f].vi[k]];
                    return KAM_Point3d(q.x, q.y, q.z);
                };
                KAM_Point3d q;
                double w[3], d = 0;
                ClosestPointOnTriangle(p, v(0), v(1), v(2), q, w, &d);
                best = std::min(best, Distance3d(q, p));
            }
        }
        return best;
    };
    struct Case {
        const char* name;
        KAM_Geometry3d_ptr geometry;
        double slack;  // what dense sampling may miss
    } cases[] = {{"curve", KAM_Geometry3d_ptr(curve), 1e-6},
                 {"surface", KAM_Geometry3d_ptr(surface), 1e-4},
                 {"sphere", sphere, 1e-12},
                 {"mesh", adapter, 1e-9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_HandleConstraint k;
        k.m_keepOnReferenceGeometry = true;
        k.m_referenceGeometries.Append(c.geometry);
        for (const KAM_Point3d& target : Targets(25, 3)) {
            KAM_Point3d result = target;
            (void)k.Apply(result, KAM_Point3d(0, 0, 0), target);
            ASSERT_EQ(k.m_usedReferenceIndex, 0);
            EXPECT_LE(Distance3d(result, target), dense(c.geometry, target) + c.slack);
            // On the geometry: at its parameters, or on the sphere, or on the mesh (distance 0).
            if (c.geometry.Get() == curve.Get())
                EXPECT_LE(Distance3d(curve->PointAt(k.m_usedParameters[0], 1), result), 1e-9);
            else if (c.geometry.Get() == surface.Get())
                EXPECT_LE(Distance3d(surface->PointAt(k.m_usedParameters[0], k.m_usedParameters[1], 1, 1), result),
                          1e-9);
            else if (c.geometry.Get() == sphere.Get())
                EXPECT_NEAR(Distance3d(result, KAM_Point3d(0.5, -0.2, 0.3)), 1.5, 1e-9);
            else
                EXPECT_LE(dense(c.geometry, result), 1e-9);
        }
    }
    // With no reference geometry the point stays; a geometry without a closest point is passed over.
    KAM_HandleConstraint none;
    none.m_keepOnReferenceGeometry = true;
    none.m_referenceGeometries.Append(KAM_Geometry3d_ptr::Adopt(new KAM_Sphere(KAM_Point3d(1, 1, 1), 1)));
    KAM_Point3d centre(1, 1, 1);
    (void)none.Apply(centre, centre, centre);
    EXPECT_EQ(centre, KAM_Point3d(1, 1, 1));
    EXPECT_EQ(none.m_usedReferenceIndex, -1);
}

TEST_F(ToolTest, LinesGridsAnglesSnappingAndArcLengthSteps) {
    const KAM_Point3d current(1, 2, 3), target(2.26, -0.74, 5.5);
    {  // Keep on line: on the line through current, the foot of the target.
        KAM_HandleConstraint k;
        k.m_keepOnLine = true;
        k.m_lineDirection = KAM_Point3d(0.6, 0.8, 0);
        KAM_Point3d r = target;
        (void)k.Apply(r, current, target);
        const KAM_Point3d off = r - current;
        EXPECT_LE(CrossProduct3d(off, k.m_lineDirection).Length(), 1e-12);
        EXPECT_NEAR(DotProduct3d(target - r, k.m_lineDirection), 0.0, 1e-12);
    }
    {  // Grid by the increment; an increment of 0 or below snaps nothing and writes no NaN.
        for (double increment : {0.25, 0.0, -1.0}) {
            KAM_HandleConstraint k;
            k.m_snapToIncrement = true;
            k.m_movementIncrement = increment;
            KAM_Point3d r = target;
            (void)k.Apply(r, current, target);
            ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
            if (increment > 0)
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::remainder(r[i], increment), 0.0, 1e-12);
            else
                EXPECT_EQ(r, target);
        }
    }
    {  // Angles: snapped to the increment, clamped to the limits; an increment of 0 does not snap.
        for (double increment : {0.7853981633974483, 0.0}) {
            KAM_HandleConstraint k;
            k.m_snapAngle = true;
            k.m_angleIncrement = increment;
            KAM_Point3d r(1.0, 0.9, 4.0);
            (void)k.Apply(r, current, KAM_Point3d(1.0, 0.9, 4.0));
            ASSERT_TRUE(std::isfinite(k.m_currentAngle));
            EXPECT_NEAR(k.m_currentAngle, increment > 0 ? 0.7853981633974483 : std::atan2(0.9, 1.0), 1e-12);
            EXPECT_EQ(r.z, 0.0) << "the normal component is dropped";
            EXPECT_NEAR(std::hypot(r.x, r.y), std::hypot(1.0, 0.9), 1e-12);
        }
        KAM_HandleConstraint k;
        k.m_limitAngle = true;
        k.m_minimumAngle = 0.0;
        k.m_maximumAngle = 1.0;
        KAM_Point3d r(-1, 0.1, 0);  // about 3.04: nearer the maximum than the minimum going round
        (void)k.Apply(r, current, r);
        EXPECT_NEAR(k.m_currentAngle, 1.0, 1e-12);
        r = KAM_Point3d(1, -0.1, 0);  // just below 0: the minimum
        (void)k.Apply(r, current, r);
        EXPECT_NEAR(k.m_currentAngle, 0.0, 1e-12);
    }
    {  // Snapping geometry: within 10 pixels (0.1 a pixel here) it snaps, beyond it does not; without
        // an environment nothing snaps.
        KAM_HandleConstraint k;
        k.m_snapToSnappingGeometry = true;
        k.m_snappingGeometries.Append(KAM_Geometry3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(1, 1, 1))));
        for (const auto& [t, snaps] :
             {std::pair{KAM_Point3d(1.5, 1.5, 1), true}, std::pair{KAM_Point3d(2, 1, 1.1), false}}) {
            KAM_Point3d r = t;
            (void)k.Apply(r, current, t);
            EXPECT_EQ(r == KAM_Point3d(1, 1, 1), snaps);
        }
        KAM_SetGraphicalEnvironment(nullptr);
        KAM_Point3d r(1.1, 1, 1);
        (void)k.Apply(r, current, r);
        EXPECT_EQ(r, KAM_Point3d(1.1, 1, 1));
        KAM_SetGraphicalEnvironment(&m_environment);
    }
    {  // Arc-length steps on a reference curve: the result is a sample at a multiple of the increment.
        const KAM_NurbsCurve3d_ptr curve = Wave(8);
        const double length = CurveLength3d(KAM_Curve3d_ptr(curve));
        KAM_HandleConstraint k;
        k.m_keepOnReferenceGeometry = true;
        k.m_snapToIncrement = true;
        k.m_movementIncrement = 0.5;
        k.m_referenceGeometries.Append(KAM_Geometry3d_ptr(curve));
        k.RebuildSamples();
        ASSERT_EQ(k.m_curveSamples.size(), 1u);
        EXPECT_EQ(static_cast<int>(k.m_curveSamples[0].size()), static_cast<int>(std::ceil(length / 0.5)) + 1);
        for (const KAM_Point3d& t : Targets(20, 5)) {
            KAM_Point3d r = t;
            (void)k.Apply(r, current, t);
            const double u = k.m_usedParameters[0];
            EXPECT_LE(Distance3d(curve->PointAt(u, 1), r), 1e-9);
            const KAM_Interval head(curve->Domain().Min(), u);
            const double along = CurveLength3d(KAM_Curve3d_ptr(curve), &head);
            const double steps = along / 0.5;
            // A step, or the end of the curve.
            EXPECT_TRUE(std::fabs(steps - std::round(steps)) < 0.01 || std::fabs(along - length) < 1e-6) << along;
        }
    }
}

// An element tool of the array: it notes its updates by id.
class ElementTool : public SquareTool {
public:
    explicit ElementTool(std::vector<std::string>* log) : SquareTool(log), m_notes(log) {}
    KAM_3DUIComponent_ptr NewInstance() const override {
        return KAM_3DUIComponent_ptr::Adopt(new ElementTool(m_notes));
    }
    void UpdateDisplay() override { m_notes->push_back("display " + std::to_string(GetId())); }

private:
    std::vector<std::string>* m_notes;
};

TEST_F(ToolTest, TheArrayKeepsOneElementToolPerElementAndFollowsTheirAttributes) {
    KAM_ParameterList_ptr root = KAM_ParFactory::CreateRootParameterList("root", 1);
    KAM_ParameterArray_ptr model = KAM_ParFactory::CreatePointToolArrayParameter(root, "T");
    KAM_ParameterArrayUI_ptr ui(model->CreateUIParameter(KAM_EventSubscriber_ptr()));
    ASSERT_TRUE(ui);
    auto* prototype = new ElementTool(&m_log);
    prototype->SetContextMenu(KAM_AbstractContextMenu_ptr::Adopt(new RecordingMenu));
    const KAM_3DUIComponent_ptr held = KAM_3DUIComponent_ptr::Adopt(prototype);
    KAM_3DUIComponentArray array(held);
    array.KAM_3DUIComponent::Activate();
    array.Bind(KAM_ParameterBase_ptr(ui), {});
    const int registered = KAM_3DUIToolRegistry_ptr()->GetToolCount();
    // Two elements added in one change: two element tools, bound by id, with the prototype's menu.
    (void)ui->GetOrAddElement(4, -1, false);
    (void)ui->GetOrAddElement(9, -1, false);
    m_log.clear();
    array.UpdateFromParameters();
    ASSERT_EQ(array.GetElementCount(), 2);
    EXPECT_EQ(array.GetElement(0)->GetId(), 4);
    EXPECT_EQ(array.GetElement(1)->GetId(), 9);
    EXPECT_TRUE(array.GetElement(1)->GetContextMenu() == prototype->GetContextMenu());
    EXPECT_EQ(KAM_3DUIToolRegistry_ptr()->GetToolCount(), registered + 2);
    m_log.clear();
    array.UpdateDisplay();
    EXPECT_EQ(m_log, (std::vector<std::string>{"display 4", "display 9"})) << "in array order";
    // Visibility and enabling follow each element's "ItemSelectionFlag" UI attributes, whatever the
    // argument says.
    const KAM_ParameterToolArrayAccess access{KAM_ParameterBase_ptr(ui)};
    ASSERT_TRUE(access.GetItemSelectionFlagUI(0));
    EXPECT_STREQ(access.GetItemSelectionFlagUI(0)->GetKey().c_str(), "ItemSelectionFlag");
    access.GetItemSelectionFlagUI(1)->GetAttributes().m_visible = false;
    array.SetVisible(false, false);
    EXPECT_TRUE(array.GetElement(0)->IsVisible());
    EXPECT_FALSE(array.GetElement(1)->IsVisible());
    // Selecting an element marks its item; SyncSelection selects by the dragging flags.
    access.SelectElement(true, true, 0);
    EXPECT_TRUE(access.GetItemUI(0)->GetAttributes().m_selected);
    // Deleting an element removes exactly its tool, which leaves the registry.
    ui->RemoveElement(0, false);
    array.UpdateFromParameters();
    ASSERT_EQ(array.GetElementCount(), 1);
    EXPECT_EQ(array.GetElement(0)->GetId(), 9);
    EXPECT_EQ(KAM_3DUIToolRegistry_ptr()->GetToolCount(), registered + 1);
    array.Deactivate();
    EXPECT_EQ(array.GetElementCount(), 0);
    EXPECT_EQ(KAM_3DUIToolRegistry_ptr()->GetToolCount(), registered);
    ui->Invalidate();
    root->Invalidate();
}

// Counts the change events a parameter publishes.
class ChangeCount : public KAM_EventSubscriber {
public:
    static void On(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<ChangeCount*>(self)->count;
    }
    int count = 0;
};

// The point tool over a real UI tool list, without a display (no factory installed): change bits,
// hiding, bad values and silent writes.
TEST_F(ToolTest, ThePointToolReadsItsListKeepsValidStateAndWritesSilently) {
    KAM_ParameterList_ptr root = KAM_ParFactory::CreateRootParameterList("root", 1);
    KAM_ParameterList_ptr model = KAM_ParFactory::CreatePointToolParameter(root, "P", 1);
    KAM_ParameterList_ptr ui(model->CreateUIParameter(KAM_EventSubscriber_ptr()));
    ASSERT_TRUE(ui && ui->IsKindOf("KAM_ParameterListUI"));
    auto value = [&](const char* key) {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(ui->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    };
    value("PUiTool_Attributes")
        ->SetIntValue(1 | 2 | KAM_3DUIPointTool::kIncrementChanged | KAM_3DUIPointTool::kSnapToIncrement, false);
    value("PToolPosition")->SetPointValue(KAM_Point3d(1, 2, 3), false);
    KAM_3DUIPointTool_ptr tool = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
    tool->Activate();
    tool->Bind(KAM_ParameterBase_ptr(ui), {});
    ASSERT_TRUE(tool->GetAccess());
    tool->UpdateFromParameters();
    KAM_3DUIMovableHandle* h = tool->GetMovableHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetPosition(), KAM_Point3d(1, 2, 3));
    EXPECT_EQ(h->GetState(), KAM_3DUIAbstractHandle::kIdle);
    EXPECT_TRUE(tool->IsVisible() && tool->IsEnabled());
    EXPECT_TRUE(h->GetConstraint().m_snapToIncrement);
    // The change bit is cleared though the increment (0) did not change.
    EXPECT_EQ(value("PUiTool_Attributes")->GetIntValue() & KAM_3DUIPointTool::kIncrementChanged, 0);
    // Positions that are no finite point keep the last valid one.
    value("PToolPosition")->SetPointValue(KAM_Point3d(std::nan(""), 0, 0), false);
    tool->UpdateFromParameters();
    EXPECT_EQ(h->GetPosition(), KAM_Point3d(1, 2, 3));
    // A move writes the position without notification and announces the list once.
    auto* counter = new ChangeCount;
    const KAM_EventSubscriber_ptr keep = KAM_EventSubscriber_ptr::Adopt(counter);
    value("PToolPosition")->Subscribe(counter, KAM_ParameterChangeEvent(), &ChangeCount::On);
    h->SetPosition(KAM_Point3d(4, 5, 6));
    tool->OnHandleEvent(h, KAM_3DUIAbstractTool::kMoved);
    KAM_Point3d written;
    value("PToolPosition")->GetPointValue(written);
    EXPECT_EQ(written, KAM_Point3d(4, 5, 6));
    EXPECT_EQ(counter->count, 1) << "the silent write is announced once, by the list's dispatch";
    EXPECT_EQ(value("PUiTool_Event")->GetIntValue(), KAM_3DUIPointTool::kEventMoved);
    // A NaN handle position never reaches the parameter.
    h->SetPosition(KAM_Point3d(std::nan(""), 1, 1));
    tool->WriteToParameters();
    value("PToolPosition")->GetPointValue(written);
    EXPECT_EQ(written, KAM_Point3d(4, 5, 6));
    // Hiding through the attributes puts the handle in state 0: it ignores the mouse.
    value("PUiTool_Attributes")->SetIntValue(2, false);
    tool->UpdateFromParameters();
    EXPECT_FALSE(tool->IsVisible());
    EXPECT_EQ(h->GetState(), KAM_3DUIAbstractHandle::kInactive);
    value("PToolPosition")->Unsubscribe(counter);
    tool->Deactivate();
    ui->Invalidate();
    root->Invalidate();
}

// A plane display whose axis handles are hit within 3 pixels of origin + axis (the normal handle at
// origin + 2 x), on the plain environment's screen.
class AxisDisplay : public KAM_AbstractPlaneToolDisplay {
public:
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void Redraw() override {}
    void SetTool(KAM_3DUIPlaneTool* tool) override { m_tool = tool; }
    bool HitTestXAxis(double x, double y) override { return Near(m_tool->GetPlane().xAxis, x, y); }
    bool HitTestYAxis(double x, double y) override { return Near(m_tool->GetPlane().yAxis, x, y); }
    bool HitTestZAxis(double x, double y) override { return Near(m_tool->GetPlane().zAxis * 0.5, x, y); }
    bool HitTestNormalHandle(double x, double y) override { return Near(m_tool->GetPlane().xAxis * 2.0, x, y); }

private:
    bool Near(const KAM_Point3d& offset, double x, double y) const {
        const KAM_Point3d p = m_tool->GetPlane().origin + offset;
        return std::fabs(p.x * 10 - x) <= 3 && std::fabs(-p.y * 10 - y) <= 3;
    }
    KAM_3DUIPlaneTool* m_tool = nullptr;
    bool m_visible = false;
};

class AxisFactory : public KAM_AbstractGraphicalToolDisplayFactory {
public:
    KAM_AbstractPlaneToolDisplay* CreatePlaneDisplay() override { return new AxisDisplay; }
    KAM_AbstractPointToolDisplay* CreatePointDisplay() override { return nullptr; }
    KAM_AbstractDirectionLightDisplay* CreateDirectionLightDisplay() override { return nullptr; }
    KAM_AbstractVectorToolDisplay* CreateVectorDisplay() override { return nullptr; }
};

void ExpectOrthonormal(const KAM_Plane& p) {
    EXPECT_NEAR(p.xAxis.Length(), 1.0, 1e-12);
    EXPECT_NEAR(p.yAxis.Length(), 1.0, 1e-12);
    EXPECT_NEAR(p.zAxis.Length(), 1.0, 1e-12);
    EXPECT_LT(std::fabs(DotProduct3d(p.xAxis, p.yAxis)), 1e-12);
    EXPECT_LT(std::fabs(DotProduct3d(p.yAxis, p.zAxis)), 1e-12);
    EXPECT_LT(std::fabs(DotProduct3d(p.zAxis, p.xAxis)), 1e-12);
}

TEST_F(ToolTest, ThePlaneToolMovesByItsOriginAndAxesAndFlipsByItsNormalHandle) {
    AxisFactory factory;
    KAM_SetToolDisplayFactory(&factory);
    KAM_ParameterList_ptr root = KAM_ParFactory::CreateRootParameterList("root", 1);
    KAM_ParameterList_ptr model = KAM_ParFactory::CreatePlaneToolParameter(root, "Q");
    KAM_ParameterList_ptr ui(model->CreateUIParameter(KAM_EventSubscriber_ptr()));
    auto value = [&](const char* key) {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(ui->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    };
    KAM_Plane start;
    ASSERT_TRUE(start.CreateFromFrame(KAM_Point3d(1, -1, 0), KAM_Point3d(1, 0, 0), KAM_Point3d(0, 1, 0)));
    value("QPlaneToolPlane")->SetPlaneValue(start, false);
    value("QPlaneToolAttributes")->SetIntValue(1 | 2 | 4 | 8 | 0x20, false);
    value("QUiTool_Attributes")->SetIntValue(2, false);
    KAM_3DUIPlaneTool_ptr tool = KAM_3DUIPlaneTool_ptr::Adopt(new KAM_3DUIPlaneTool);
    tool->Activate();
    tool->Bind(KAM_ParameterBase_ptr(ui), {});
    ASSERT_TRUE(tool->GetAccess());
    tool->UpdateFromParameters();
    ASSERT_TRUE(tool->GetDisplay() && tool->GetDisplay()->IsVisible());
    auto plane = [&] { return tool->GetPlane(); };
    auto event = [&] { return static_cast<unsigned int>(value("QUiTool_Event")->GetIntValue()); };
    // Drag the origin by (3, -3): the plane translates, its frame unchanged.
    Publish(KAM_UIEvent::MouseMove, 10, 10);
    EXPECT_EQ(event(), 0x10000000u);
    Publish(KAM_UIEvent::LeftButtonDown, 10, 10);
    EXPECT_EQ(event(), 0x60000000u);
    Publish(KAM_UIEvent::MouseMove, 10, 10);
    Publish(KAM_UIEvent::MouseMove, 40, 40);
    EXPECT_EQ(event(), 0xb0000000u);
    Publish(KAM_UIEvent::LeftButtonUp, 40, 40);
    EXPECT_NEAR(Distance3d(plane().origin, KAM_Point3d(4, -4, 0)), 0.0, 1e-12);
    EXPECT_EQ(plane().xAxis, KAM_Point3d(1, 0, 0));
    ExpectOrthonormal(plane());
    tool->UpdateFromParameters();  // the other handles follow
    Publish(KAM_UIEvent::MouseMove, 500, 500);
    // Drag the x-axis handle (at origin + x: (50, 40)) across: only the x move counts.
    Publish(KAM_UIEvent::MouseMove, 50, 40);
    EXPECT_EQ(event(), 0x20000000u);
    Publish(KAM_UIEvent::LeftButtonDown, 50, 40);
    Publish(KAM_UIEvent::MouseMove, 50, 40);
    Publish(KAM_UIEvent::MouseMove, 70, 90);
    EXPECT_EQ(event(), 0xc0000000u);
    Publish(KAM_UIEvent::LeftButtonUp, 70, 90);
    EXPECT_NEAR(Distance3d(plane().origin, KAM_Point3d(6, -4, 0)), 0.0, 1e-12);
    ExpectOrthonormal(plane());
    tool->UpdateFromParameters();
    Publish(KAM_UIEvent::MouseMove, 500, 500);
    // Click the normal handle (origin + 2 x: (80, 40)): x and y swap, z turns over, bit 0x10 toggles.
    const KAM_Plane before = plane();
    Publish(KAM_UIEvent::MouseMove, 80, 40);
    EXPECT_EQ(event(), 0x50000000u);
    Publish(KAM_UIEvent::LeftButtonDown, 80, 40);
    EXPECT_EQ(event(), 0xa0000000u);
    const KAM_Plane flipped = plane();
    EXPECT_EQ(flipped.xAxis, before.yAxis);
    EXPECT_EQ(flipped.yAxis, before.xAxis);
    EXPECT_EQ(flipped.zAxis, -before.zAxis);
    EXPECT_EQ(value("QPlaneToolAttributes")->GetIntValue() & 0x10, 0x10);
    ExpectOrthonormal(flipped);
    // A hidden axis handle is also immovable; showing it again makes it movable.
    value("QPlaneToolAttributes")->SetIntValue(1 | 4 | 8 | 0x20 | 0x10, false);
    tool->UpdateFromParameters();
    EXPECT_EQ(tool->GetHandle(1)->GetState(), KAM_3DUIAbstractHandle::kInactive);
    EXPECT_FALSE(KAM_KindCast<KAM_3DUIMovableHandle>(tool->GetHandle(1).Get())->GetConstraint().m_movable);
    value("QPlaneToolAttributes")->SetIntValue(1 | 2 | 4 | 8 | 0x20 | 0x10, false);
    tool->UpdateFromParameters();
    EXPECT_TRUE(KAM_KindCast<KAM_3DUIMovableHandle>(tool->GetHandle(1).Get())->GetConstraint().m_movable);
    // A plane parameter of the wrong length reads as world XY and writes nothing unsound.
    value("QPlaneToolPlane")->SetDoubleListValue(KAM_Array<double>(), false);
    EXPECT_EQ(plane().origin, KAM_Point3d(0, 0, 0));
    tool->Deactivate();
    KAM_SetToolDisplayFactory(nullptr);
    ui->Invalidate();
    root->Invalidate();
}

// A vector display whose handles are hit within 3 pixels of their own points on the plain
// environment's screen; it keeps the last angle it was given.
class HandleDisplay : public KAM_AbstractVectorToolDisplay {
public:
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void Redraw() override {}
    void SetTool(KAM_3DUIVectorTool* tool) override { m_tool = tool; }
    void SetAngle(double angle) override { m_angle = angle; }
    bool HitTestBase(double x, double y) override { return Near(0, x, y); }
    bool HitTestTip(double x, double y) override { return Near(1, x, y); }
    bool HitTestRotationHandle(double x, double y) override { return Near(2, x, y); }
    bool HitTestClickHandle(double x, double y) override { return Near(3, x, y); }
    double m_angle = 0.0;

private:
    bool Near(int index, double x, double y) const {
        const KAM_Point3d p = m_tool->GetHandle(index)->GetPosition();
        return std::fabs(p.x * 10 - x) <= 3 && std::fabs(-p.y * 10 - y) <= 3;
    }
    KAM_3DUIVectorTool* m_tool = nullptr;
    bool m_visible = false;
};

class HandleFactory : public KAM_AbstractGraphicalToolDisplayFactory {
public:
    KAM_AbstractPlaneToolDisplay* CreatePlaneDisplay() override { return nullptr; }
    KAM_AbstractPointToolDisplay* CreatePointDisplay() override { return nullptr; }
    KAM_AbstractDirectionLightDisplay* CreateDirectionLightDisplay() override { return nullptr; }
    KAM_AbstractVectorToolDisplay* CreateVectorDisplay() override { return new HandleDisplay; }
};

// The arrow from the origin along (4, 0, 0): the tip lengthens it along its direction and never
// shortens it below 28 pixels (2.8 units here) nor reverses it; the direction handle turns it at
// fixed length, snapped to 90 degrees or limited to the angle range; the click marker only clicks;
// a hidden tool ignores the mouse.
TEST_F(ToolTest, TheVectorToolLengthensTurnsAndClicks) {
    HandleFactory factory;
    KAM_SetToolDisplayFactory(&factory);
    KAM_ParameterList_ptr root = KAM_ParFactory::CreateRootParameterList("root", 1);
    KAM_ParameterList_ptr model = KAM_ParFactory::CreateVectorToolParameter(root, "V", 1);
    KAM_ParameterList_ptr ui(model->CreateUIParameter(KAM_EventSubscriber_ptr()));
    auto value = [&](const char* key) {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(ui->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    };
    value("VVectorTool_OriginPosition")->SetPointValue(KAM_Point3d(0, 0, 0), false);
    value("VVectorTool_Direction")->SetVectorValue(KAM_Point3d(4, 0, 0), false);
    value("VUiTool_Attributes")->SetIntValue(1 | 2, false);
    KAM_3DUIVectorTool_ptr tool = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
    tool->Activate();
    tool->Bind(KAM_ParameterBase_ptr(ui), {});
    ASSERT_TRUE(tool->GetAccess());
    tool->UpdateFromParameters();
    ASSERT_TRUE(tool->GetDisplay() && tool->GetDisplay()->IsVisible());
    auto* display = static_cast<HandleDisplay*>(tool->GetDisplay());
    auto direction = [&] {
        KAM_Point3d d(0, 0, 0);
        value("VVectorTool_Direction")->GetPointValue(d);
        return d;
    };
    auto event = [&] { return static_cast<unsigned int>(value("VUiTool_Event")->GetIntValue()); };
    const double g = 0.3819660112501051;
    EXPECT_EQ(tool->GetHandle(1)->GetPosition(), KAM_Point3d(4, 0, 0));
    EXPECT_NEAR(Distance3d(tool->GetHandle(2)->GetPosition(), KAM_Point3d(4 * g, 0, 0)), 0.0, 1e-12);
    EXPECT_EQ(tool->GetHandle(3)->GetPosition(), KAM_Point3d(2, 0, 0));
    EXPECT_NEAR(tool->GetSphere()->Radius(), 4 * g, 1e-12);
    // The tip: dragged to (7, -2) it lengthens along x only.
    Publish(KAM_UIEvent::MouseMove, 40, 0);
    EXPECT_EQ(event(), 0x70000000u);
    EXPECT_TRUE(value("ItemSelectionFlag")->GetBoolValue());
    Publish(KAM_UIEvent::LeftButtonDown, 40, 0);
    EXPECT_EQ(event(), 0xa0000000u);
    Publish(KAM_UIEvent::MouseMove, 40, 0);
    Publish(KAM_UIEvent::MouseMove, 70, 20);
    EXPECT_EQ(event(), 0x30000000u);
    Publish(KAM_UIEvent::LeftButtonUp, 70, 20);
    EXPECT_NEAR(Distance3d(direction(), KAM_Point3d(7, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(Distance3d(tool->GetHandle(2)->GetPosition(), KAM_Point3d(7 * g, 0, 0)), 0.0, 1e-12);
    // Pulled back past the base it stops at 2.8 units, still along +x.
    Publish(KAM_UIEvent::MouseMove, 500, 500);
    EXPECT_FALSE(value("ItemSelectionFlag")->GetBoolValue());
    Publish(KAM_UIEvent::MouseMove, 70, 0);
    Publish(KAM_UIEvent::LeftButtonDown, 70, 0);
    Publish(KAM_UIEvent::MouseMove, 70, 0);
    Publish(KAM_UIEvent::MouseMove, -100, 0);
    Publish(KAM_UIEvent::LeftButtonUp, -100, 0);
    EXPECT_NEAR(Distance3d(direction(), KAM_Point3d(2.8, 0, 0)), 0.0, 1e-12);
    // The direction handle, snapped to 90 degrees (given in degrees): dragged up, the arrow turns to
    // +y and keeps its length; the display gets the angle in radians.
    value("VVectorTool_Direction")->SetVectorValue(KAM_Point3d(4, 0, 0), false);
    value("VVectorTool_MovementAngleIncrement")->SetDoubleValue(90, false);
    value("VVectorTool_Attributes")->SetIntValue(0x100, false);
    tool->UpdateFromParameters();
    Publish(KAM_UIEvent::MouseMove, 500, 500);
    Publish(KAM_UIEvent::MouseMove, 15, 0);
    EXPECT_EQ(event(), 0x60000000u);
    Publish(KAM_UIEvent::LeftButtonDown, 15, 0);
    EXPECT_EQ(event(), 0x90000000u);
    Publish(KAM_UIEvent::MouseMove, 15, 0);
    // While it drags, the tip under the cursor is not looked at.
    Publish(KAM_UIEvent::MouseMove, 40, 0);
    EXPECT_EQ(tool->GetHandle(1)->GetState(), KAM_3DUIAbstractHandle::kIdle);
    Publish(KAM_UIEvent::MouseMove, 2, -30);
    EXPECT_EQ(event(), 0x20000000u);
    Publish(KAM_UIEvent::LeftButtonUp, 2, -30);
    EXPECT_NEAR(Distance3d(direction(), KAM_Point3d(0, 4, 0)), 0.0, 1e-9);
    EXPECT_NEAR(display->m_angle, std::numbers::pi / 2, 1e-12);
    // Limited to [0, 45 degrees], without snapping: the same drag stops at 45 degrees.
    value("VVectorTool_Direction")->SetVectorValue(KAM_Point3d(4, 0, 0), false);
    value("VVectorTool_MovementAngleMaxValue")->SetDoubleValue(std::numbers::pi / 4, false);
    value("VVectorTool_MovementAngleMinValue")->SetDoubleValue(0, false);
    value("VVectorTool_Attributes")->SetIntValue(0x200, false);
    tool->UpdateFromParameters();
    EXPECT_FALSE(KAM_IsSet(display->m_angle));
    Publish(KAM_UIEvent::MouseMove, 500, 500);
    Publish(KAM_UIEvent::MouseMove, 15, 0);
    Publish(KAM_UIEvent::LeftButtonDown, 15, 0);
    Publish(KAM_UIEvent::MouseMove, 15, 0);
    Publish(KAM_UIEvent::MouseMove, 2, -30);
    Publish(KAM_UIEvent::LeftButtonUp, 2, -30);
    const double r = 4 / std::sqrt(2.0);
    EXPECT_NEAR(Distance3d(direction(), KAM_Point3d(r, r, 0)), 0.0, 1e-9);
    // The click marker at the middle of the arrow.
    Publish(KAM_UIEvent::MouseMove, 500, 500);
    const KAM_Point3d mid = tool->GetHandle(3)->GetPosition();
    EXPECT_NEAR(Distance3d(mid, KAM_Point3d(r / 2, r / 2, 0)), 0.0, 1e-9);
    Publish(KAM_UIEvent::MouseMove, int(std::lround(mid.x * 10)), int(std::lround(-mid.y * 10)));
    EXPECT_EQ(event(), 0x50000000u);
    Publish(KAM_UIEvent::LeftButtonDown, int(std::lround(mid.x * 10)), int(std::lround(-mid.y * 10)));
    EXPECT_EQ(event(), 0xb0000000u);
    EXPECT_NEAR(Distance3d(direction(), KAM_Point3d(r, r, 0)), 0.0, 1e-9);
    // A fixed tip does not move; a hidden tool ignores the mouse.
    Publish(KAM_UIEvent::MouseMove, 500, 500);
    value("VVectorTool_Attributes")->SetIntValue(1, false);
    tool->UpdateFromParameters();
    const KAM_Point3d tip = tool->GetHandle(1)->GetPosition();
    const int tx = int(std::lround(tip.x * 10)), ty = int(std::lround(-tip.y * 10));
    Publish(KAM_UIEvent::MouseMove, tx, ty);
    Publish(KAM_UIEvent::LeftButtonDown, tx, ty);
    Publish(KAM_UIEvent::MouseMove, tx, ty);
    Publish(KAM_UIEvent::MouseMove, tx + 50, ty);
    Publish(KAM_UIEvent::LeftButtonUp, tx + 50, ty);
    EXPECT_NEAR(Distance3d(direction(), KAM_Point3d(r, r, 0)), 0.0, 1e-9);
    Publish(KAM_UIEvent::MouseMove, 500, 500);
    value("VUiTool_Attributes")->SetIntValue(2, false);
    tool->UpdateFromParameters();
    EXPECT_FALSE(tool->GetDisplay()->IsVisible());
    Publish(KAM_UIEvent::MouseMove, 0, 0);
    EXPECT_EQ(tool->GetHandle(0)->GetState(), KAM_3DUIAbstractHandle::kIdle);
    tool->Deactivate();
    KAM_SetToolDisplayFactory(nullptr);
    ui->Invalidate();
    root->Invalidate();
}

// The vector display's hit tests on the plain environment's screen (10 pixels a unit, 28 pixels of
// head): the base within 60 squared pixels, the tip around the middle of its head only while the
// shaft is longer than 7.5 pixels on screen, the direction handle only when it lies on the shaft.
TEST_F(ToolTest, TheVectorDisplayHitsItsHandlesOnlyWhereTheyAreDrawn) {
    KAM_ParameterList_ptr root = KAM_ParFactory::CreateRootParameterList("root", 1);
    KAM_ParameterList_ptr model = KAM_ParFactory::CreateVectorToolParameter(root, "V", 1);
    KAM_ParameterList_ptr ui(model->CreateUIParameter(KAM_EventSubscriber_ptr()));
    auto value = [&](const char* key) {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(ui->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    };
    value("VVectorTool_Direction")->SetVectorValue(KAM_Point3d(4, 0, 0), false);
    value("VVectorTool_Attributes")->SetIntValue(0, false);
    KAM_3DUIVectorTool_ptr tool = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
    tool->Activate();
    tool->Bind(KAM_ParameterBase_ptr(ui), {});
    tool->UpdateFromParameters();
    KAM_3DUIVectorDisplay display;
    display.SetTool(tool.Get());
    EXPECT_TRUE(display.HitTestBase(5, 5));
    EXPECT_FALSE(display.HitTestBase(8, 0));
    // The head runs from 12 to 40 pixels: its middle at 26, hit within sqrt(6 x 28) pixels.
    EXPECT_TRUE(display.HitTestTip(26, 12));
    EXPECT_FALSE(display.HitTestTip(26, 13));
    // The direction handle at 4 x 0.382 = 1.53 units, on the 1.2-unit shaft's far side: not hit.
    EXPECT_FALSE(display.HitTestRotationHandle(15, 0));
    value("VVectorTool_Direction")->SetVectorValue(KAM_Point3d(8, 0, 0), false);
    tool->UpdateFromParameters();
    EXPECT_TRUE(display.HitTestRotationHandle(31, 0));
    EXPECT_TRUE(display.HitTestClickHandle(40, 0));
    value("VVectorTool_Attributes")->SetIntValue(0x20 | 0x1, false);
    EXPECT_FALSE(display.HitTestRotationHandle(31, 0));
    EXPECT_FALSE(display.HitTestTip(66, 0));
    // A shaft of 7 pixels on screen: the tip cannot be picked, the base still can.
    value("VVectorTool_Attributes")->SetIntValue(0, false);
    value("VVectorTool_Direction")->SetVectorValue(KAM_Point3d(3.5, 0, 0), false);
    tool->UpdateFromParameters();
    EXPECT_FALSE(display.HitTestTip(28, 0));
    EXPECT_TRUE(display.HitTestBase(0, 0));
    tool->Deactivate();
    ui->Invalidate();
    root->Invalidate();
}

}  // namespace
