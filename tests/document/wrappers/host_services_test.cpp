// Host services: the chord tolerance table, view projections against the frustum lines, pixel sizes
// against the host's scale, the option pickers answered by a script, and the integer unique-and-sort.
#include "document/wrappers/host_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/script_answers.h"

namespace {

using test_support::ScriptScope;

TEST(ChordTolerance, FollowsTheDocumentTolerance) {
    struct Case {
        const char* name;
        bool document;
        double tolerance;
        double chord;
    };
    const Case cases[] = {
        {"0.01", true, 0.01, 0.005},
        {"0.001", true, 0.001, 0.0005},
        {"at the cap", true, 0.1, 0.05},
        {"1.0 is capped", true, 1.0, 0.05},
        {"unset", true, ON_UNSET_VALUE, 0.005},
        {"negative unset", true, -ON_UNSET_VALUE, 0.005},
        {"no document", false, 0.5, 0.005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.document) {
            CRhinoDoc* doc = RhinoApp().NewDocument();
            ON_3dmSettings settings;
            settings.m_ModelAbsoluteTolerance = c.tolerance;
            doc->Properties().SetCurrentSettings(settings);
        }
        EXPECT_DOUBLE_EQ(GetActiveDocumentChordTolerance(), c.chord);
        RhinoApp().CloseDocument();
    }
}

class ViewServices : public ::testing::Test {
protected:
    void SetUp() override { RhinoAddStandardViews(RhinoApp()); }
    void TearDown() override { RhinoApp().RemoveAllViews(); }
};

double DistanceToInfiniteLine(const ON_Line& line, const ON_3dPoint& p) {
    double t = 0;
    EXPECT_TRUE(line.ClosestPointTo(p, &t));
    return line.PointAt(t).DistanceTo(p);
}

TEST_F(ViewServices, FrustumLinesPassThroughTheirPointsInEveryView) {
    const ON_3dPoint points[] = {{0, 0, 0}, {3, -2, 1}, {-7.5, 4, 12}, {0.25, 0.5, -3}};
    for (int v = 0; v < RhinoApp().ViewCount(); ++v) {
        CRhinoView* view = RhinoApp().View(v);
        RhinoApp().SetActiveView(view);
        SCOPED_TRACE(v);
        for (const ON_3dPoint& p : points) {
            const ON_Line line = GetActiveViewFrustumLine(&p);
            ASSERT_TRUE(line.IsValid());
            EXPECT_LE(DistanceToInfiniteLine(line, p), 1e-9 * (1 + p.DistanceTo(ON_3dPoint(0, 0, 0))));
            // Every point of the line lies under the same screen position as p.
            const ON_2dPoint q = WorldToScreen(*view, p);
            for (double t : {0.0, 0.5, 1.0}) {
                const ON_2dPoint r = WorldToScreenInViewport(view->ActiveViewport().VP(), line.PointAt(t));
                EXPECT_NEAR(r.x, q.x, 1e-6);
                EXPECT_NEAR(r.y, q.y, 1e-6);
            }
        }
        // Without a point, or with an invalid one, the line runs through the middle of the view.
        const ON_3dPoint unset(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
        for (const ON_3dPoint* p : {static_cast<const ON_3dPoint*>(nullptr), &unset}) {
            const ON_Line middle = GetActiveViewFrustumLine(p);
            const ON_2dPoint r = WorldToScreen(*view, middle.PointAt(0.3));
            EXPECT_NEAR(r.x, view->ClientWidth() / 2.0, 1e-6);
            EXPECT_NEAR(r.y, view->ClientHeight() / 2.0, 1e-6);
        }
    }
}

TEST_F(ViewServices, PixelSizesAgainstTheHostScale) {
    const CRhinoView* view = RhinoApp().ActiveView();
    ASSERT_TRUE(view);
    const ON_Viewport& vp = view->ActiveViewport().VP();
    const ON_3dPoint p(1, 2, 3);
    double scale = 0;
    ASSERT_TRUE(vp.GetWorldToScreenScale(p, &scale));
    ASSERT_GT(scale, 0);
    EXPECT_DOUBLE_EQ(GetActiveViewPixelSize(5, &p), 5 / scale);
    ASSERT_TRUE(vp.GetWorldToScreenScale(vp.TargetPoint(), &scale));
    EXPECT_DOUBLE_EQ(GetViewportPixelSize(vp, 3, nullptr), 3 / scale);
    // Measured on screen: the world length of n pixels at p spans n pixels across the view.
    ON_3dPoint cam_loc;
    ON_3dVector x, y, z;
    ASSERT_TRUE(vp.GetCameraFrame(cam_loc, x, y, z));
    const double w = GetActiveViewPixelSize(10, &p);
    const ON_2dPoint a = WorldToScreen(*view, p), b = WorldToScreen(*view, p + x * w);
    EXPECT_NEAR(a.DistanceTo(b), 10.0, 1e-6);
    EXPECT_EQ(GetActiveViewPixelSize(0, &p), 0.0);
    EXPECT_EQ(GetViewportPixelSize(vp, -2, &p), 0.0);
    RhinoApp().RemoveAllViews();
    EXPECT_EQ(GetActiveViewPixelSize(5, &p), 0.0);
    EXPECT_FALSE(GetActiveViewFrustumLine(&p).IsValid());
}

TEST(Pickers, ScaleModeAndCommandOptionsFromTheScript) {
    struct Case {
        const char* name;
        int largest;
        std::deque<std::vector<std::wstring>> answers;
        int result;
        int read;
    };
    const Case cases[] = {
        {"beyond the modes: no prompt", 5, {{L"Vertical"}}, 0, 0},
        {"Enter", 4, {{L"enter"}}, 1, 1},
        {"Vertical", 2, {{L"Vertical"}}, 2, 1},
        {"Equal is not offered below 3", 2, {{L"Equal"}}, 1, 1},
        {"Equal", 3, {{L"equal"}}, 3, 1},
        {"Window", 4, {{L"Window"}}, 4, 1},
        {"Window is not offered below 4", 3, {{L"Window"}, {L"escape"}}, 1, 2},
        {"escape", 4, {{L"escape"}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptScope script(c.answers);
        EXPECT_EQ(AskScaleMode(c.largest), c.result);
        EXPECT_EQ(script.source.read, c.read);
    }

    const wchar_t* const list[] = {L"First", nullptr, L"Third", L"Fourth"};
    struct OptionCase {
        const char* name;
        int count;
        std::deque<std::vector<std::wstring>> answers;
        int default_index;
        int result;
        int read;
    };
    const OptionCase options[] = {
        {"one entry: the default without asking", 1, {{L"First"}}, 1, 1, 0},
        {"a pick after a null entry keeps its list position", 4, {{L"Third"}}, 1, 3, 1},
        {"last entry", 4, {{L"fourth"}}, 2, 4, 1},
        {"Enter gives the default", 4, {{L"enter"}}, 2, 2, 1},
        {"the script ends: the default", 4, {}, 3, 3, 0},
    };
    for (const OptionCase& c : options) {
        SCOPED_TRACE(c.name);
        ScriptScope script(c.answers);
        EXPECT_EQ(AskCommandOption(L"Pick", c.count, list, c.default_index), c.result);
        EXPECT_EQ(script.source.read, c.read);
    }
    {
        // The null texts are dropped before asking: "Purge" is the second offered entry.
        ScriptScope script({{L"Purge"}});
        EXPECT_EQ(AskAnalysisAdminAction(L"Action", 3, 1, L"Show", static_cast<const wchar_t*>(nullptr), L"Purge"), 2);
    }
}

TEST(SortUniqueInts, DropsRepeatsThenSorts) {
    struct Case {
        std::vector<int> in;
        std::vector<int> out;
    };
    const Case cases[] = {
        {{3, 1, 3, 3, 2}, {1, 2, 3}}, {{5}, {5}}, {{}, {}}, {{2, 2, 2, 2}, {2}}, {{-1, 7, -1, 0, 7, 9}, {-1, 0, 7, 9}},
        {{4, 3, 2, 1}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<int> v = c.in;
        int n = static_cast<int>(v.size());
        EXPECT_TRUE(SortUniqueInts(v.data(), n));
        EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + n), c.out);
    }
}

}  // namespace
