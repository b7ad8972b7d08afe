// The export dialog's counting pass of the active viewport: the wire counts it keeps for the objects
// of the last pass are those a pass without any kept counts finds, after edits (which make new
// objects), deletions and additions alike.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Rhino_WebGLPlugIn/active_viewport_display.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/temp_folder.h"

namespace {

// A cubic of `points` control points wavering along x from (x, y).
ON_NurbsCurve Wave(int points, double x, double y) {
    ON_NurbsCurve c(3, false, 4, points);
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < points; ++i) (void)c.SetCV(i, ON_3dPoint(x + 0.3 * i, y + 0.4 * std::sin(1.3 * i + x), 0.0));
    return c;
}

struct Counts {
    int curves, points, meshes, triangles;
    bool operator==(const Counts& o) const {
        return curves == o.curves && points == o.points && meshes == o.meshes && triangles == o.triangles;
    }
};

Counts Pass(KAM_ActiveViewportDisplay& display, CRhinoDisplayPipeline& dp) {
    bool terminate = false;
    (void)display.ExecConduit(dp, CRhinoDisplayConduit::channel_overlay, terminate);
    return {display.m_curves, display.m_points, display.m_meshes, display.m_triangles};
}

TEST(ActiveViewportDisplay, KeptWireCountsFollowEditsDeletionsAndAdditions) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.gl = false;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    {
        CRhinoDoc& doc = *RhinoApp().ActiveDoc();
        std::vector<const CRhinoObject*> added;
        for (int k = 0; k < 12; ++k) added.push_back(doc.AddCurveObject(Wave(5 + k % 4, 2.0 * k, 0.5 * k)));
        CRhinoDisplayPipeline& dp = RhinoApp().ActiveView()->DisplayPipeline();
        dp.Attributes().m_bShadeSurface = false;  // wires counted whatever the mode shows
        auto list = [&]() {
            dp.ObjectList().clear();
            CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects);
            for (CRhinoObject* o = it.First(); o; o = it.Next()) dp.ObjectList().push_back(o);
        };
        KAM_ActiveViewportDisplay kept;
        kept.m_armed = true;
        auto fresh = [&]() {
            KAM_ActiveViewportDisplay none;
            none.m_armed = true;
            return Pass(none, dp);
        };
        list();
        const Counts first = Pass(kept, dp);
        EXPECT_EQ(first.curves, 12);
        EXPECT_GT(first.points, 12 * 2);
        EXPECT_TRUE(Pass(kept, dp) == first);
        EXPECT_TRUE(fresh() == first);
        struct Step {
            const char* name;
            void (*edit)(CRhinoDoc&, std::vector<const CRhinoObject*>&);
        };
        const Step steps[] = {
            {"a curve made longer",
             [](CRhinoDoc& d, std::vector<const CRhinoObject*>& a) {
                 a[3] = d.ReplaceObject(CRhinoObjRef(a[3]), Wave(40, 6.0, 9.0));
             }},
            {"a curve deleted",
             [](CRhinoDoc& d, std::vector<const CRhinoObject*>& a) { (void)d.DeleteObject(CRhinoObjRef(a[5])); }},
            {"a curve added",
             [](CRhinoDoc& d, std::vector<const CRhinoObject*>& a) {
                 a.push_back(d.AddCurveObject(Wave(30, -4.0, 2.0)));
             }},
        };
        Counts before = first;
        for (const Step& s : steps) {
            s.edit(doc, added);
            list();
            const Counts now = Pass(kept, dp);
            EXPECT_TRUE(now == fresh()) << s.name << ": " << now.curves << " curves, " << now.points << " points";
            EXPECT_FALSE(now == before) << s.name;
            before = now;
        }
        dp.ObjectList().clear();
    }
    EXPECT_EQ(session.Finish(), 0);
}

// Every kind the page draws counts towards the estimate: a single surface and an extrusion as the same
// shape held as a polysurface, shaded and as wires.
TEST(ActiveViewportDisplay, SurfacesAndExtrusionsCountAsTheirPolysurfaces) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.gl = false;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    {
        CRhinoDoc& doc = *RhinoApp().ActiveDoc();
        ON_NurbsSurface patch;
        ASSERT_TRUE(patch.Create(3, false, 4, 4, 5, 6));
        ASSERT_TRUE(patch.MakeClampedUniformKnotVector(0) && patch.MakeClampedUniformKnotVector(1));
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 6; ++j)
                ASSERT_TRUE(patch.SetCV(i, j, ON_3dPoint(i, j, 0.3 * std::sin(1.1 * i + 0.7 * j))));
        const ON_ArcCurve arc(ON_Arc(ON_Circle(ON_Plane(), 1.5), ON_Interval(0.2, 2.9)));
        ON_NurbsCurve profile;
        ASSERT_NE(arc.GetNurbForm(profile), 0);
        ON_Extrusion extrusion;
        ASSERT_TRUE(extrusion.Create(profile, ON_Line(ON_3dPoint(1, 2, 3), ON_3dPoint(1.5, 2, 7))));
        CRhinoDisplayPipeline& dp = RhinoApp().ActiveView()->DisplayPipeline();
        auto counts = [&](const ON_Surface& surface, bool asBrep, bool shade) {
            const CRhinoObject* o = nullptr;
            std::unique_ptr<ON_Brep> brep;
            if (asBrep) {
                brep.reset(surface.BrepForm());
                o = brep ? doc.AddBrepObject(*brep) : nullptr;
            } else if (const ON_Extrusion* e = ON_Extrusion::Cast(&surface)) {
                o = doc.AddExtrusionObject(*e);
            } else {
                o = doc.AddSurfaceObject(surface);
            }
            EXPECT_NE(o, nullptr);
            dp.Attributes().m_bShadeSurface = shade;
            dp.ObjectList().clear();
            if (o) dp.ObjectList().push_back(const_cast<CRhinoObject*>(o));
            KAM_ActiveViewportDisplay display;
            display.m_armed = true;
            const Counts c = Pass(display, dp);
            dp.ObjectList().clear();
            if (o) (void)doc.DeleteObject(CRhinoObjRef(o));
            return c;
        };
        const struct {
            const char* name;
            const ON_Surface* surface;
        } kinds[] = {{"surface", &patch}, {"extrusion", &extrusion}};
        for (const auto& kind : kinds)
            for (bool shade : {true, false}) {
                const Counts alone = counts(*kind.surface, false, shade), held = counts(*kind.surface, true, shade);
                EXPECT_TRUE(alone == held)
                    << kind.name << (shade ? " shaded: " : " wires: ") << alone.meshes << " meshes, " << alone.triangles
                    << " triangles, " << alone.curves << " curves against " << held.meshes << ", " << held.triangles
                    << ", " << held.curves;
                EXPECT_GT(shade ? held.triangles : held.curves, 0);
            }
    }
    EXPECT_EQ(session.Finish(), 0);
}

}  // namespace
