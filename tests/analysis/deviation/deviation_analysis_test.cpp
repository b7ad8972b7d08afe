// The deviation analysis: closed forms of offset pairs, the measuring directions against a tilted
// plane, every pair of test and reference kinds against a brute-force distance, the merging of
// extremes, the labels and their formats, the pairing of lists, the clamps of stored counts and the
// keys of a local analysis.
#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_operator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "analysis/geometry/curve_deviation.h"
#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "document/events/model_event_handler.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/framework/analysis/analysis_definition_fixtures.h"

namespace {

using Def = KAM_DeviationAnalysisDefinition;
using Element = KAM_AnalysisResultElement;
constexpr double kPi = 3.14159265358979323846;

KAM_DeviationAnalysisDefinition_ptr Built() {
    auto d = KAM_DeviationAnalysisDefinition_ptr::Adopt(new Def);
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMDeviationAnalysisDef");
    source->Invalidate();
    return d;
}

KAM_ValueParameter* Value(const KAM_AnalysisDefinition& d, const char* key) {
    return KAM_KindCast<KAM_ValueParameter>(d.GetParameterList()->FindChild(key, true));
}

ON_ArcCurve Circle(double r) { return ON_ArcCurve(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)), r)); }

std::unique_ptr<ON_RevSurface> Sphere(double r) {
    ON_Plane xz(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    ON_Arc half;
    EXPECT_TRUE(half.Create(ON_Circle(xz, r), ON_Interval(-kPi / 2, kPi / 2)));
    auto s = std::make_unique<ON_RevSurface>();
    EXPECT_TRUE(
        s->Create(ON_ArcCurve(half), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0, 2 * kPi)));
    return s;
}

// The bilinear patch over [x0, x1] x [y0, y1] on the plane z = a + b x + c y.
std::unique_ptr<ON_NurbsSurface> TiltedPatch(double x0, double y0, double x1, double y1, double a, double b, double c) {
    auto s = analysis_fixtures::FlatPatch(x0, y0, x1, y1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double x = i ? x1 : x0, y = j ? y1 : y0;
            (void)s->SetCV(i, j, ON_3dPoint(x, y, a + b * x + c * y));
        }
    return s;
}

struct Tooth {
    ON_3dPoint base, foot;
    double Length() const { return (foot - base).Length(); }
};

// The teeth of every graph that is not being removed.
std::vector<Tooth> Teeth(const KAM_AnalysisResult& r) {
    std::vector<Tooth> out;
    for (const KAM_AnalysisResultElement_ptr& e : r.Elements()) {
        auto* g = KAM_KindCast<KAM_AnalysisResultGraphOnCurve>(e);
        if (!g || g->GetState() == Element::kStateToRemove) continue;
        for (int i = 0; i < g->BasePoints().Count() && i < g->GraphPoints().Count(); ++i)
            out.push_back({g->BasePoints()[i], g->GraphPoints()[i]});
    }
    return out;
}

int LiveGraphs(const KAM_AnalysisResult& r) {
    int n = 0;
    for (const KAM_AnalysisResultElement_ptr& e : r.Elements())
        if (KAM_KindCast<KAM_AnalysisResultGraphOnCurve>(e) && e->GetState() != Element::kStateToRemove) ++n;
    return n;
}

const KAM_AnalysisResultLabel* Label(const KAM_AnalysisResult& r, int i) {
    return r.GetElementCount() > i ? KAM_KindCast<KAM_AnalysisResultLabel>(r.Elements()[i]) : nullptr;
}

std::string Text(const KAM_AnalysisResultLabel* l) {
    if (!l) return "<none>";
    std::string s;
    for (const wchar_t* p = l->GetText().c_str(); *p; ++p) s += static_cast<char>(*p);
    return s;
}

// Brute-force distances: a grid over the domain, refined around its best cell; dense curve samples
// refined likewise; exact point-triangle distances for meshes.
using Distance = std::function<double(const ON_3dPoint&)>;

// The nearest parameters by a grid refined around its best cell.
double ClosestOnSurface(const ON_Surface* s, const ON_3dPoint& p, double& bu, double& bv) {
    const ON_Interval U = s->Domain(0), V = s->Domain(1);
    double u0 = U.Min(), u1 = U.Max(), v0 = V.Min(), v1 = V.Max(), best = INFINITY;
    bu = u0, bv = v0;
    for (int pass = 0; pass < 8; ++pass) {
        const int n = pass == 0 ? 30 : 12;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
                const double d = (s->PointAt(u, v) - p).Length();
                if (d < best) best = d, bu = u, bv = v;
            }
        const double hu = 1.5 * (u1 - u0) / n, hv = 1.5 * (v1 - v0) / n;
        u0 = std::max(U.Min(), bu - hu), u1 = std::min(U.Max(), bu + hu);
        v0 = std::max(V.Min(), bv - hv), v1 = std::min(V.Max(), bv + hv);
    }
    return best;
}

Distance ToSurface(const ON_Surface* s) {
    return [s](const ON_3dPoint& p) {
        double u, v;
        return ClosestOnSurface(s, p, u, v);
    };
}

// The unit normal by central differences at the surface point nearest p.
ON_3dVector NormalNear(const ON_Surface* s, const ON_3dPoint& p) {
    double u, v;
    (void)ClosestOnSurface(s, p, u, v);
    const double h = 1e-5 * (s->Domain(0).Length() + s->Domain(1).Length());
    const ON_3dVector su = s->PointAt(u + h, v) - s->PointAt(u - h, v);
    const ON_3dVector sv = s->PointAt(u, v + h) - s->PointAt(u, v - h);
    ON_3dVector n = ON_CrossProduct(su, sv);
    n = n * (1.0 / n.Length());
    return n;
}

Distance ToCurve(const ON_Curve* c) {
    return [c](const ON_3dPoint& p) {
        const ON_Interval T = c->Domain();
        double t0 = T.Min(), t1 = T.Max(), best = INFINITY;
        for (int pass = 0; pass < 6; ++pass) {
            const int n = pass == 0 ? 2000 : 40;
            double bt = t0;
            for (int i = 0; i <= n; ++i) {
                const double t = t0 + (t1 - t0) * i / n;
                const double d = (c->PointAt(t) - p).Length();
                if (d < best) best = d, bt = t;
            }
            const double h = 1.5 * (t1 - t0) / n;
            t0 = std::max(T.Min(), bt - h), t1 = std::min(T.Max(), bt + h);
        }
        return best;
    };
}

double PointTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    // Inside the prism over the triangle: the plane distance; otherwise the nearest edge.
    const ON_3dVector n = ON_CrossProduct(b - a, c - a);
    const double len = n.Length();
    auto seg = [&](const ON_3dPoint& x, const ON_3dPoint& y) {
        const ON_3dVector d = y - x;
        double t = ((p - x) * d) / (d * d);
        t = std::clamp(t, 0.0, 1.0);
        return (x + d * t - p).Length();
    };
    if (len > 0) {
        const ON_3dVector u = n * (1.0 / len);
        const ON_3dPoint q = p - u * ((p - a) * u);
        const double s0 = ON_CrossProduct(b - a, q - a) * u, s1 = ON_CrossProduct(c - b, q - b) * u,
                     s2 = ON_CrossProduct(a - c, q - c) * u;
        if (s0 >= 0 && s1 >= 0 && s2 >= 0) return (q - p).Length();
    }
    return std::min({seg(a, b), seg(b, c), seg(c, a)});
}

Distance ToMesh(const ON_Mesh* m) {
    return [m](const ON_3dPoint& p) {
        double best = INFINITY;
        for (int f = 0; f < m->FaceCount(); ++f) {
            const ON_MeshFace& face = m->m_F[f];
            auto v = [&](int i) { return ON_3dPoint(m->m_V[face.vi[i]]); };
            best = std::min(best, PointTriangle(p, v(0), v(1), v(2)));
            if (face.IsQuad()) best = std::min(best, PointTriangle(p, v(0), v(2), v(3)));
        }
        return best;
    };
}

Distance ToPoints(std::vector<ON_3dPoint> points) {
    return [points](const ON_3dPoint& p) {
        double best = INFINITY;
        for (const ON_3dPoint& q : points) best = std::min(best, (q - p).Length());
        return best;
    };
}

Distance Nearest(std::vector<Distance> parts) {
    return [parts](const ON_3dPoint& p) {
        double best = INFINITY;
        for (const Distance& d : parts) best = std::min(best, d(p));
        return best;
    };
}

class DeviationTest : public wrapper_test::WrapperTest {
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
    void Add(const KAM_AnalysisDefinition& d, const char* key, const KAM_FeatureObj_ptr& f) {
        auto* list = KAM_KindCast<KAM_ObjListParameter>(d.GetParameterList()->FindChild(key, true));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->AddObject(f, false));
    }
    void Test(const KAM_AnalysisDefinition& d, CRhinoObject* o) { Add(d, "SelectedObjects", Feature(o)); }
    void Reference(const KAM_AnalysisDefinition& d, CRhinoObject* o) { Add(d, "SelectedReferences", Feature(o)); }
    KAM_FeatureObj_ptr Feature(CRhinoObject* o) { return KAM_FeatureObj_ptr(Wrap(o)); }
    KAM_FeatureObj_ptr Edge(CRhinoObject* o, int index) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, index);
        return KAM_FeatureObj_ptr(Wrap(o, ON::edge_filter, &ci));
    }
    // An active stand-alone analysis of one test object against one reference.
    KAM_DeviationAnalysisDefinition_ptr Between(CRhinoObject* test, CRhinoObject* reference, int mode = 0) {
        KAM_DeviationAnalysisDefinition_ptr d = Built();
        Test(*d, test);
        Reference(*d, reference);
        d->SetActive(true);
        Value(*d, "ProjectionMode")->SetIntValue(mode, false);
        return d;
    }
};

}  // namespace

TEST(DeviationDefinition, KindsIdsAndParameterTable) {
    auto d = KAM_DeviationAnalysisDefinition_ptr::Adopt(new Def);
    EXPECT_STREQ(d->GetClassName(), "KAM_DeviationAnalysisDefinition");
    EXPECT_TRUE(d->IsKindOf("KAM_Rhino_AnalysisDefinition"));
    EXPECT_TRUE(d->IsKindOf("KAM_Serializable"));
    EXPECT_EQ(d->GetClassId(), 1501);
    EXPECT_EQ(d->GetVersion(), 1);
    EXPECT_STREQ(d->GetActivityFlagKey().c_str(), "DeviationActivityFlag");
    KAM_String key;
    Def::ActivityFlagKey(key, "_3");
    EXPECT_STREQ(key.c_str(), "DeviationActivityFlag_3");
    EXPECT_FALSE(KAM_DeviationAnalysisDefinition_ptr(analysis_test::NewProbe()));

    const struct {
        const char* key;
        int type;
        double value;
    } table[] = {
        {"ProjectionMode", ParTypeIntValue, 0},
        {"DeviationNbOfPoints", ParTypeIntValue, 20},
        {"DeviationNbOfGraphs", ParTypeIntValue, 10},
        {"DeviationScalingFactor", ParTypeDoubleValue, 1.0},
        {"DeviationTakeSurfaceEdges", ParTypeBoolValue, 0},
        {"DeviationDirectionPlane", ParTypePlane, 0},
        {"DeviationInvertUV", ParTypeBoolValue, 0},
        {"DeviationMinFilter", ParTypeBoolValue, 0},
        {"DeviationMinFilterValue", ParTypeDoubleValue, 0.0},
        {"DeviationMaxFilter", ParTypeBoolValue, 0},
        {"DeviationMaxFilterValue", ParTypeDoubleValue, 100000.0},
        {"DeviationResultMaxDev", ParTypeDoubleValue, KAM_UNSET_VALUE},
        {"DeviationResultMinDev", ParTypeDoubleValue, KAM_UNSET_VALUE},
        {"DeviationShowMin", ParTypeBoolValue, 1},
        {"DeviationShowMax", ParTypeBoolValue, 1},
        {"SelectedObjects", ParTypeObjectList, 0},
        {"SelectedReferences", ParTypeObjectList, 0},
    };
    // Created with an instance string: the keys still carry none.
    d->SetInstanceString("_3");
    KAM_ParameterList_ptr list = d->CreateParameters(KAM_ParameterList_ptr(), "own", true);
    EXPECT_TRUE(list->IsLocked());
    ASSERT_EQ(list->GetCount(), 17);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(table[i].key);
        const KAM_ParameterBase_ptr p = list->GetChild(i);
        EXPECT_STREQ(p->GetKey().c_str(), table[i].key);
        EXPECT_EQ(p->GetTypeCode(), table[i].type);
        EXPECT_TRUE(p->IsPersistent());
        auto* v = KAM_KindCast<KAM_ValueParameter>(p);
        if (!v || table[i].type == ParTypePlane || table[i].type == ParTypeObjectList) continue;
        const double got = table[i].type == ParTypeIntValue    ? v->GetIntValue()
                           : table[i].type == ParTypeBoolValue ? v->GetBoolValue()
                                                               : v->GetDoubleValue();
        EXPECT_EQ(got, table[i].value);
    }
    list->Invalidate();
    d->InitInputGroups();
    EXPECT_STREQ(d->GetInputGroup(0).m_key.c_str(), "SelectedObjects");
    EXPECT_STREQ(d->GetInputGroup(1).m_key.c_str(), "SelectedReferences");
    EXPECT_EQ(d->GetInputGroup(1).m_mode, kInputObjectList);

    // Recalculation keys carry the instance string; the plane, the results and the lists never ask.
    for (const char* k : {"DeviationActivityFlag_3", "DeviationNbOfPoints_3", "DeviationNbOfGraphs_3",
                          "DeviationScalingFactor_3", "DeviationTakeSurfaceEdges_3", "DeviationInvertUV_3",
                          "DeviationMinFilter_3", "DeviationMinFilterValue_3", "DeviationMaxFilter_3",
                          "DeviationMaxFilterValue_3", "DeviationShowMin_3", "DeviationShowMax_3", "ProjectionMode_3"})
        EXPECT_TRUE(d->NeedsRecalculation(k)) << k;
    for (const char* k : {"DeviationNbOfPoints", "DeviationDirectionPlane", "DeviationDirectionPlane_3",
                          "DeviationResultMaxDev_3", "SelectedObjects", "SelectedReferences_3", ""})
        EXPECT_FALSE(d->NeedsRecalculation(k)) << k;
}

TEST_F(DeviationTest, OffsetPairsGiveTheOffsetAtEveryTooth) {
    const auto plane = analysis_fixtures::FlatPatch(0, 0, 4, 3);
    const auto offset = analysis_fixtures::FlatPatch(0, 0, 4, 3, 0.5);
    const auto inner = Sphere(5.0), outer = Sphere(5.5);
    const ON_ArcCurve c2 = Circle(2.0), c225 = Circle(2.25);
    const struct {
        const char* name;
        CRhinoObject* test;
        CRhinoObject* reference;
        double offset;
        const char* min;
        const char* max;
        int graphs;
    } cases[] = {
        {"plane and offset", doc->AddSurfaceObject(*plane), doc->AddSurfaceObject(*offset), 0.5, "Min 0.5000",
         "Max 0.5000", 10},
        {"offset and plane", doc->AddSurfaceObject(*offset), doc->AddSurfaceObject(*plane), 0.5, "Min 0.5000",
         "Max 0.5000", 10},
        {"concentric spheres", doc->AddSurfaceObject(*inner), doc->AddSurfaceObject(*outer), 0.5, "Min 0.5000",
         "Max 0.5000", 10},
        {"concentric circles", doc->AddCurveObject(c2), doc->AddCurveObject(c225), 0.25, "Min 0.2500", "Max 0.2500", 1},
    };
    // Test and reference the same object: every tooth vanishes and the labels read zero.
    {
        CRhinoObject* same = doc->AddSurfaceObject(*plane);
        KAM_DeviationAnalysisDefinition_ptr d = Between(same, same);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        EXPECT_FALSE(Teeth(d->Result()).empty());
        for (const Tooth& t : Teeth(d->Result())) ASSERT_NEAR(t.Length(), 0.0, 1e-9);
        EXPECT_EQ(Text(Label(d->Result(), 1)), "Max 0.0000");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_DeviationAnalysisDefinition_ptr d = Between(c.test, c.reference);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        const KAM_AnalysisResult& r = d->Result();
        EXPECT_TRUE(r.IsActive());
        EXPECT_EQ(r.GetScale(), 1.0);
        EXPECT_EQ(LiveGraphs(r), c.graphs);
        const std::vector<Tooth> teeth = Teeth(r);
        ASSERT_GE(teeth.size(), 20u);
        for (const Tooth& t : teeth) ASSERT_NEAR(t.Length(), c.offset, 1e-6) << t.base.x << ' ' << t.base.y;
        EXPECT_EQ(Text(Label(r, 0)), c.min);
        EXPECT_EQ(Text(Label(r, 1)), c.max);
        EXPECT_TRUE(Label(r, 0)->IsVisible());
        EXPECT_TRUE(Label(r, 1)->IsVisible());
        EXPECT_NEAR(Value(*d, "DeviationResultMaxDev")->GetDoubleValue(), c.offset, 1e-6);
        EXPECT_NEAR(Value(*d, "DeviationResultMinDev")->GetDoubleValue(), c.offset, 1e-6);
    }
}

TEST_F(DeviationTest, MeasuringDirectionsAgainstATiltedPlane) {
    // Test z = 0 over [0, 4] x [0, 3]; reference z = 0.5 + 0.1 x, wide enough that every line along
    // z or the normal meets it.
    CRhinoObject* test = doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(0, 0, 4, 3));
    CRhinoObject* tilted = doc->AddSurfaceObject(*TiltedPatch(-10, -10, 14, 13, 0.5, 0.1, 0.0));
    // A line in z = 0 measures by closest point; the surface's iso-lines in closest-point mode
    // measure along the surface's own normal.
    CRhinoObject* line = doc->AddCurveObject(ON_LineCurve(ON_3dPoint(0, 1, 0), ON_3dPoint(4, 1, 0)));
    const double s = std::sqrt(1.01);
    auto alongZ = [](const ON_3dPoint& p) { return 0.5 + 0.1 * p.x; };
    auto closest = [s](const ON_3dPoint& p) { return (0.5 + 0.1 * p.x) / s; };
    const struct {
        CRhinoObject* test;
        int mode;
        ON_3dVector plane;  // normal of "DeviationDirectionPlane"
        std::function<double(const ON_3dPoint&)> expected;
        size_t teeth;
    } cases[] = {
        {test, 0, {0, 0, 1}, alongZ, 200},
        {test, 3, {0, 0, 1}, alongZ, 200},
        {test, 4, {0, 0, 1}, alongZ, 200},
        {test, 5, {0, 0, 1}, alongZ, 200},
        // Along the tilted plane's own normal: the closest point.
        {test, 5, {-0.1, 0, 1}, closest, 200},
        {test, 6, {1, 0, 0}, alongZ, 200},
        {line, 0, {0, 0, 1}, closest, 20},
        {line, 3, {0, 0, 1}, alongZ, 20},
        {line, 5, {-0.1, 0, 1}, closest, 20},
        {line, 7, {1, 0, 0}, closest, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " normal " << c.plane.x << " teeth " << c.teeth);
        KAM_DeviationAnalysisDefinition_ptr d = Between(c.test, tilted, c.mode);
        KAM_Plane plane;
        ASSERT_TRUE(plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(c.plane.x, c.plane.y, c.plane.z)));
        Value(*d, "DeviationDirectionPlane")->SetPlaneValue(plane, false);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        const std::vector<Tooth> teeth = Teeth(d->Result());
        ASSERT_EQ(teeth.size(), c.teeth);
        double lo = INFINITY, hi = -INFINITY;
        for (const Tooth& t : teeth) {
            EXPECT_NEAR(t.base.z, 0.0, 1e-12);
            ASSERT_NEAR(t.Length(), c.expected(t.base), 1e-6) << t.base.x;
            // The foot lies on the tilted plane.
            EXPECT_NEAR(t.foot.z, 0.5 + 0.1 * t.foot.x, 1e-6);
            lo = std::min(lo, c.expected(t.base));
            hi = std::max(hi, c.expected(t.base));
        }
        EXPECT_NEAR(Value(*d, "DeviationResultMinDev")->GetDoubleValue(), lo, 1e-6);
        EXPECT_NEAR(Value(*d, "DeviationResultMaxDev")->GetDoubleValue(), hi, 1e-6);
        // The minimum label sits at the end x = 0, the maximum at x = 4 (the points of the extremes).
        EXPECT_NEAR(Label(d->Result(), 0)->GetPosition().x, 0.0, 0.05);
        EXPECT_NEAR(Label(d->Result(), 1)->GetPosition().x, 4.0, 0.05);
    }
}

TEST_F(DeviationTest, PointsAlongEachAxisAndTheDirectionPlane) {
    // A point at (1, 1, 0) against z = 0.5 + 0.1 x + 0.2 y: along z 0.8, along x to x = -7 (8), along
    // y to y = -3 (4), by closest point 0.8 / sqrt(1.05).
    CRhinoObject* point = doc->AddPointObject(ON_3dPoint(1, 1, 0));
    CRhinoObject* tilted = doc->AddSurfaceObject(*TiltedPatch(-20, -20, 20, 20, 0.5, 0.1, 0.2));
    const struct {
        int mode;
        ON_3dVector plane;
        double expected;
    } cases[] = {
        {0, {0, 0, 1}, 0.8 / std::sqrt(1.05)},
        {1, {0, 0, 1}, 8.0},
        {2, {0, 0, 1}, 4.0},
        {3, {0, 0, 1}, 0.8},
        {4, {1, 0, 0}, 8.0},
        {5, {0, 1, 0}, 4.0},
        {5, {0, 0, 1}, 0.8},
        {9, {1, 0, 0}, 0.8 / std::sqrt(1.05)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        KAM_DeviationAnalysisDefinition_ptr d = Between(point, tilted, c.mode);
        KAM_Plane plane;
        ASSERT_TRUE(plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(c.plane.x, c.plane.y, c.plane.z)));
        Value(*d, "DeviationDirectionPlane")->SetPlaneValue(plane, false);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        const std::vector<Tooth> teeth = Teeth(d->Result());
        ASSERT_EQ(teeth.size(), 1u);
        EXPECT_NEAR(teeth[0].Length(), c.expected, 1e-6);
        EXPECT_NEAR(teeth[0].foot.z, 0.5 + 0.1 * teeth[0].foot.x + 0.2 * teeth[0].foot.y, 1e-6);
    }
}

TEST_F(DeviationTest, EveryPairOfKindsAgainstBruteForce) {
    // A dome as reference in every form, and test objects of every kind 0.2 to 1 above it.
    const auto dome = on_mesh_fixtures::Dome(2, 2);
    std::unique_ptr<ON_Brep> domeBrep(ON_BrepFromSurface(*dome));
    std::unique_ptr<ON_Brep> lifted(ON_BrepFromSurface(*on_mesh_fixtures::Dome(2, 2, 4.0, 3.0, 1.3)));
    std::unique_ptr<ON_Brep> box(wrapper_test::Extrusion(true).BrepForm());
    // Meshes reach a unit beyond the surfaces, so that every normal from a surface meets them
    // (the landed ray projection answers points beyond a mesh's border).
    auto shifted = [](std::unique_ptr<ON_Mesh> m) {
        for (int i = 0; i < m->VertexCount(); ++i) {
            m->m_V[i].x -= 1.0f;
            m->m_V[i].y -= 1.0f;
        }
        return m;
    };
    const auto domeMesh = shifted(analysis_fixtures::GridMesh(18, 6.0, [](double x, double y) {
        const double a = (x - 1) / 4 - 0.5, b = (y - 1) / 3 - 0.5;
        return 1.0 - 2.0 * (a * a + b * b);
    }));
    const auto testMesh = shifted(
        analysis_fixtures::GridMesh(12, 6.0, [](double x, double y) { return 1.6 + 0.05 * (x - 1) * (y - 1); }));
    ON_NurbsCurve arc = wrapper_test::Cubic(1.8);
    const ON_PolylineCurve polyline = wrapper_test::Polyline(0.3);
    ON_LineCurve refLine(ON_3dPoint(0.2, 1.5, 1.2), ON_3dPoint(3.8, 1.4, 1.1));

    CRhinoObject* oDome = doc->AddSurfaceObject(*dome);
    CRhinoObject* oBrep = doc->AddBrepObject(*lifted);
    CRhinoObject* oBox = doc->AddBrepObject(*box);
    CRhinoObject* oMesh = doc->AddMeshObject(*domeMesh);
    CRhinoObject* oTestMesh = doc->AddMeshObject(*testMesh);
    CRhinoObject* oCurve = doc->AddCurveObject(arc);
    CRhinoObject* oPolyline = doc->AddCurveObject(polyline);
    CRhinoObject* oLine = doc->AddCurveObject(refLine);
    CRhinoObject* oPoint = doc->AddPointObject(ON_3dPoint(1.7, 1.1, 2.0));
    CRhinoObject* oDomeBrep = doc->AddBrepObject(*domeBrep);
    CRhinoObject* oFront = doc->AddPointObject(ON_3dPoint(1.7, 0.3, 2.0));

    const ON_Brep* liftedHost = ON_Brep::Cast(oBrep->Geometry());
    const ON_Brep* boxHost = ON_Brep::Cast(oBox->Geometry());
    const ON_Surface* domeHost = ON_Surface::Cast(oDome->Geometry());
    ASSERT_TRUE(liftedHost && boxHost);
    const ON_Surface* domeSurface = domeHost ? domeHost : dome.get();
    const Distance toDome = ToSurface(domeSurface);
    const Distance toMesh = ToMesh(domeMesh.get());
    const Distance toTestMesh = ToMesh(testMesh.get());
    const Distance toLine = ToCurve(&refLine);
    const Distance toCurve = ToCurve(&arc);
    const Distance toLifted = ToSurface(liftedHost->m_S[0]);
    std::vector<Distance> boxFaces;
    for (int f = 0; f < boxHost->m_F.Count(); ++f) boxFaces.push_back(ToSurface(boxHost->Face(f)));
    const Distance toBox = Nearest(boxFaces);
    const Distance toPoint = ToPoints({ON_3dPoint(1.7, 1.1, 2.0)});
    const Distance toFront = ToPoints({ON_3dPoint(1.7, 0.3, 2.0)});
    auto onEdge = [&](int e) { return ToCurve(liftedHost->Edge(e)); };

    const struct {
        const char* name;
        KAM_FeatureObj_ptr test, reference;
        Distance baseOn, footOn;
        int graphs;
        const ON_Surface* along = nullptr;  // iso-line graphs: measured along this surface's normal
    } cases[] = {
        {"point to surface", Feature(oPoint), Feature(oDome), toPoint, toDome, 1},
        {"point to curve", Feature(oPoint), Feature(oLine), toPoint, toLine, 1},
        {"point to mesh", Feature(oPoint), Feature(oMesh), toPoint, toMesh, 1},
        {"point to polysurface", Feature(oFront), Feature(oBox), toFront, toBox, 1},
        {"curve to curve", Feature(oCurve), Feature(oLine), toCurve, toLine, 1},
        {"curve to surface", Feature(oCurve), Feature(oDome), toCurve, toDome, 1},
        {"curve to mesh", Feature(oCurve), Feature(oMesh), toCurve, toMesh, 1},
        {"curve to polysurface", Feature(oCurve), Feature(oDomeBrep), toCurve, toDome, 1},
        {"polyline to surface", Feature(oPolyline), Feature(oDome), ToCurve(&polyline), toDome, 1},
        {"curve to point", Feature(oCurve), Feature(oPoint), toPoint, toCurve, 1},
        {"edge to surface", Edge(oBrep, 0), Feature(oDome), onEdge(0), toDome, 1},
        {"surface to surface", Feature(oBrep), Feature(oDome), toLifted, toDome, 5, liftedHost->m_S[0]},
        {"surface to mesh", Feature(oBrep), Feature(oMesh), toLifted, toMesh, 5, liftedHost->m_S[0]},
        {"surface to polysurface", Feature(oBrep), Feature(oDomeBrep), toLifted, toDome, 5, liftedHost->m_S[0]},
        {"surface to point", Feature(oBrep), Feature(oPoint), toPoint, toLifted, 1},
        {"surface to curve", Feature(oBrep), Feature(oCurve), toCurve, toLifted, 1},
        {"mesh to point", Feature(oTestMesh), Feature(oPoint), toPoint, toTestMesh, 1},
        {"mesh to curve", Feature(oTestMesh), Feature(oLine), toLine, toTestMesh, 1},
        {"mesh to mesh", Feature(oTestMesh), Feature(oMesh), toMesh, toTestMesh, 1},
        {"mesh to surface", Feature(oTestMesh), Feature(oDome), toDome, toTestMesh, 5, domeSurface},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_DeviationAnalysisDefinition_ptr d = Built();
        Add(*d, "SelectedObjects", c.test);
        Add(*d, "SelectedReferences", c.reference);
        d->SetActive(true);
        // Fewer lines and samples than the defaults keep the brute force quick.
        Value(*d, "DeviationNbOfGraphs")->SetIntValue(5, false);
        Value(*d, "DeviationNbOfPoints")->SetIntValue(12, false);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        const KAM_AnalysisResult& r = d->Result();
        EXPECT_EQ(LiveGraphs(r), c.graphs);
        const std::vector<Tooth> teeth = Teeth(r);
        ASSERT_FALSE(teeth.empty());
        double lo = INFINITY, hi = -INFINITY;
        int bad = 0;
        for (const Tooth& t : teeth) {
            // The base on its object and the foot on the other; by closest point the tooth is the
            // brute-force distance, along a normal it runs parallel to that normal. The landed
            // projections place feet up to 4.3e-3 off a surface near its border and iso-line
            // samples up to 1.6e-3 off a face at its border, so those two are looser.
            std::string why;
            if (std::fabs(c.baseOn(t.base)) > 2e-3) why += " base off";
            if (std::fabs(c.footOn(t.foot)) > 5e-3) why += " foot off";
            if (!c.along && std::fabs(t.Length() - c.footOn(t.base)) > 1e-4) why += " not the distance";
            if (c.along && t.Length() > 1e-6) {
                const ON_3dVector n = NormalNear(c.along, t.base);
                const ON_3dVector dir = (t.foot - t.base) * (1.0 / t.Length());
                if (ON_CrossProduct(n, dir).Length() > 2e-3) why += " not along the normal";
            }
            if (!why.empty() && ++bad < 4)
                ADD_FAILURE() << why << ": tooth at " << t.base.x << ',' << t.base.y << ',' << t.base.z << " length "
                              << t.Length() << " brute force " << c.footOn(t.base) << " base off " << c.baseOn(t.base)
                              << " foot off " << c.footOn(t.foot);
            lo = std::min(lo, t.Length());
            hi = std::max(hi, t.Length());
        }
        EXPECT_NEAR(Value(*d, "DeviationResultMinDev")->GetDoubleValue(), lo, 1e-6);
        EXPECT_NEAR(Value(*d, "DeviationResultMaxDev")->GetDoubleValue(), hi, 1e-6);
    }
}

TEST(DeviationComputation, MergeExtremesSkipsTheMarkerAndKeepsTiesFirst) {
    KAM_DeviationAnalysisDefinitionImpl impl;
    auto measured = [](double lo, double hi, double x) {
        KAM_CurveDeviation m;
        m.Kind = KAM_ON_Deviation::kDeviationGraph;
        m.Valid = true;
        m.MinDeviation = lo;
        m.MaxDeviation = hi;
        m.MinPoint = ON_3dPoint(x, 0, 0);
        m.MaxPoint = ON_3dPoint(x, 1, 0);
        return m;
    };
    KAM_CurveDeviation none;  // not computed: nothing changes
    impl.MergeExtremes(none);
    EXPECT_EQ(impl.m_minDeviation, KAM_UNSET_VALUE);
    impl.MergeExtremes(measured(kAnalysisUnsetValue, kAnalysisUnsetValue, 9));
    EXPECT_EQ(impl.m_minDeviation, KAM_UNSET_VALUE);
    EXPECT_EQ(impl.m_maxDeviation, KAM_UNSET_VALUE);
    impl.MergeExtremes(measured(0.3, 0.7, 1));
    impl.MergeExtremes(measured(0.3, 0.7, 2));  // ties keep the first points
    impl.MergeExtremes(measured(kAnalysisUnsetValue, 0.5, 3));
    impl.MergeExtremes(measured(-0.1, kAnalysisUnsetValue, 4));
    EXPECT_EQ(impl.m_minDeviation, -0.1);
    EXPECT_EQ(impl.m_minPoint.x, 4.0);
    EXPECT_EQ(impl.m_maxDeviation, 0.7);
    EXPECT_EQ(impl.m_maxPoint.x, 1.0);
    // A maximum that is the most negative value still replaces the unset start.
    KAM_DeviationAnalysisDefinitionImpl other;
    other.MergeExtremes(measured(-1e300, -1e300, 5));
    EXPECT_EQ(other.m_maxDeviation, -1e300);
    EXPECT_EQ(other.m_minDeviation, -1e300);

    ON_3dVector v;
    bool closest = false;
    impl.m_direction = ON_3dVector(0.6, 0.8, 0);
    const struct {
        int mode;
        ON_3dVector v;
        bool closest;
    } modes[] = {{0, {0, 0, 0}, true},      {1, {1, 0, 0}, false},     {2, {0, 1, 0}, false}, {3, {0, 0, 1}, false},
                 {4, {0.6, 0.8, 0}, false}, {5, {0.6, 0.8, 0}, false}, {6, {0, 0, 0}, true},  {-1, {0, 0, 0}, true}};
    for (const auto& m : modes) {
        impl.GetProjectionDirection(m.mode, v, closest);
        EXPECT_EQ(closest, m.closest) << m.mode;
        EXPECT_EQ((v - m.v).Length(), 0.0) << m.mode;
    }
}

TEST_F(DeviationTest, LabelFormatsVisibilityAndGraphReuse) {
    // Points at chosen heights above a plane: the deviations are the heights.
    CRhinoObject* plane = doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(-10, -10, 10, 10));
    const struct {
        double lo, hi;
        const char* min;
        const char* max;
    } cases[] = {
        {0.00001, 12.3456789, "Min 0.00001", "Max 12.3457"},
        {0.123456, 0.5, "Min 0.1235", "Max 0.5000"},
        {0.0000001, 1.0, "Min 0.000000", "Max 1.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.min);
        KAM_DeviationAnalysisDefinition_ptr d = Built();
        Add(*d, "SelectedObjects", Feature(doc->AddPointObject(ON_3dPoint(1, 1, c.lo))));
        Add(*d, "SelectedObjects", Feature(doc->AddPointObject(ON_3dPoint(2, 1, c.hi))));
        Reference(*d, plane);
        d->SetActive(true);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        EXPECT_EQ(Text(Label(d->Result(), 0)), c.min);
        EXPECT_EQ(Text(Label(d->Result(), 1)), c.max);
        EXPECT_NEAR(Label(d->Result(), 1)->GetPosition().z, c.hi, 1e-9);
    }
    // Five points, then three: elements 2 to 4 stay (updated), 5 and 6 go; the labels stay the
    // first two, the minimum hidden after SetShowMin.
    KAM_DeviationAnalysisDefinition_ptr d = Built();
    std::vector<KAM_FeatureObj_ptr> points;
    for (int i = 0; i < 5; ++i) points.push_back(Feature(doc->AddPointObject(ON_3dPoint(i, 0, 0.1 * (i + 1)))));
    for (const auto& p : points) Add(*d, "SelectedObjects", p);
    Reference(*d, plane);
    d->SetActive(true);
    ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
    KAM_AnalysisResult& r = d->Result();
    ASSERT_EQ(r.GetElementCount(), 7);
    const KAM_AnalysisResultElement* first = r.Elements()[2].Get();
    for (KAM_AnalysisResultElement_ptr& e : r.Elements()) e->SetState(Element::kStateSynchronised);
    auto* objects = KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild("SelectedObjects", true));
    ASSERT_TRUE(objects->RemoveObject(4));
    ASSERT_TRUE(objects->RemoveObject(0));
    d->InvalidateInputCache(0);
    d->SetShowMin();
    EXPECT_FALSE(Value(*d, "DeviationShowMin")->GetBoolValue());
    ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
    ASSERT_EQ(r.GetElementCount(), 7);
    EXPECT_EQ(r.Elements()[2].Get(), first);
    const int states[] = {Element::kStateChanged, Element::kStateChanged, Element::kStateChanged,
                          Element::kStateChanged, Element::kStateChanged, Element::kStateToRemove,
                          Element::kStateToRemove};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.Elements()[i]->GetState(), states[i]) << i;
    EXPECT_FALSE(Label(r, 0)->IsVisible());
    EXPECT_TRUE(Label(r, 1)->IsVisible());
    EXPECT_EQ(Text(Label(r, 0)), "Min 0.2000");
    EXPECT_EQ(Text(Label(r, 1)), "Max 0.4000");
    EXPECT_NEAR(KAM_KindCast<KAM_AnalysisResultGraphOnCurve>(r.Elements()[2])->BasePoints()[0].z, 0.2, 1e-12);

    // No references: nothing measured, every element marked, the results unset.
    auto* refs = KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild("SelectedReferences", true));
    ASSERT_TRUE(refs->RemoveObject(0));
    d->InvalidateInputCache(1);
    ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
    for (int i = 0; i < r.GetElementCount(); ++i) EXPECT_EQ(r.Elements()[i]->GetState(), Element::kStateToRemove);
    EXPECT_EQ(Value(*d, "DeviationResultMaxDev")->GetDoubleValue(), KAM_UNSET_VALUE);
    // Inactive: only the flag changes.
    d->SetActive(false);
    ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(r.GetElementCount(), 7);
}

TEST_F(DeviationTest, PairingFiltersAndClampedCounts) {
    // Three test circles against three references pair one to one; against two, every pair.
    std::vector<CRhinoObject*> tests, refs;
    for (int i = 0; i < 3; ++i) tests.push_back(doc->AddCurveObject(Circle(1.0 + i)));
    for (int i = 0; i < 3; ++i) refs.push_back(doc->AddCurveObject(Circle(1.1 + i)));
    {
        KAM_DeviationAnalysisDefinition_ptr d = Built();
        for (auto* o : tests) Test(*d, o);
        for (auto* o : refs) Reference(*d, o);
        d->SetActive(true);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        EXPECT_EQ(LiveGraphs(d->Result()), 3);
        for (const Tooth& t : Teeth(d->Result())) EXPECT_NEAR(t.Length(), 0.1, 1e-6);
    }
    {
        KAM_DeviationAnalysisDefinition_ptr d = Built();
        for (auto* o : tests) Test(*d, o);
        Reference(*d, refs[0]);
        Reference(*d, refs[2]);
        d->SetActive(true);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        EXPECT_EQ(LiveGraphs(d->Result()), 6);
        EXPECT_NEAR(Value(*d, "DeviationResultMaxDev")->GetDoubleValue(), 2.1, 1e-6);  // r 1 against r 3.1
        // The maximum filter at 1.5 drops the teeth beyond it; 1e-6 passes the switch alone.
        Value(*d, "DeviationMaxFilter")->SetBoolValue(true, false);
        Value(*d, "DeviationMaxFilterValue")->SetDoubleValue(1.5, false);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        for (const Tooth& t : Teeth(d->Result())) EXPECT_LE(t.Length(), 1.5 + 1e-9);
        EXPECT_NEAR(Value(*d, "DeviationResultMaxDev")->GetDoubleValue(), 1.1, 1e-6);
        Value(*d, "DeviationMaxFilterValue")->SetDoubleValue(1e-6, false);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        EXPECT_NEAR(Value(*d, "DeviationResultMaxDev")->GetDoubleValue(), 2.1, 1e-6);
        Value(*d, "DeviationMaxFilter")->SetBoolValue(false, false);
        Value(*d, "DeviationMinFilter")->SetBoolValue(true, false);
        Value(*d, "DeviationMinFilterValue")->SetDoubleValue(0.5, false);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        for (const Tooth& t : Teeth(d->Result())) EXPECT_GE(t.Length(), 0.5 - 1e-9);
        EXPECT_NEAR(Value(*d, "DeviationResultMinDev")->GetDoubleValue(), 0.9, 1e-6);
    }
    // Stored counts far above the dialogs' range are cut; below 2 nothing is measured; a scale
    // that is not finite is the default.
    CRhinoObject* plane = doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(0, 0, 4, 3));
    CRhinoObject* offset = doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(0, 0, 4, 3, 0.5));
    const struct {
        const char* name;
        int points, graphs;
        double scale;
        int teeth;
        double resultScale;
    } cases[] = {
        {"defaults", 20, 10, 1.0, 200, 1.0},
        {"largest int of points", INT_MAX, 2, 2.0, 2000, 2.0},
        {"largest int of graphs", 2, INT_MAX, 2.0, 200, 2.0},
        {"two", 2, 2, 1.0, 4, 1.0},
        {"one", 1, 10, 1.0, 0, 1.0},
        {"negative", -5, -5, 1.0, 0, 1.0},
        {"NaN scale", 20, 10, std::nan(""), 200, 1.0},
        {"infinite scale", 20, 10, -INFINITY, 200, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_DeviationAnalysisDefinition_ptr d = Between(plane, offset);
        Value(*d, "DeviationNbOfPoints")->SetIntValue(c.points, false);
        Value(*d, "DeviationNbOfGraphs")->SetIntValue(c.graphs, false);
        Value(*d, "DeviationScalingFactor")->SetDoubleValue(c.scale, false);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        EXPECT_EQ(static_cast<int>(Teeth(d->Result()).size()), c.teeth);
        if (c.teeth) EXPECT_EQ(d->Result().GetScale(), c.resultScale);
    }
}

TEST_F(DeviationTest, LocalAnalysisUsesItsInstanceKeys) {
    KAM_DeviationAnalysisDefinition_ptr d = KAM_DeviationAnalysisDefinition_ptr::Adopt(new Def);
    auto ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), KAM_String("cmdUI")));
    KAM_ParFactory::CreateObjListParameter(ui, "SelectedObjects", 0);
    d->BuildLocalParameterListUI(ui, "_L");
    EXPECT_STREQ(d->GetInstanceString().c_str(), "_L");
    KAM_ValueParameterUI_ptr points, showMin, showMax, plane;
    ASSERT_TRUE(ui->GetValueParameterUI("DeviationNbOfPoints_L", points));
    ASSERT_TRUE(ui->GetValueParameterUI("DeviationShowMin_L", showMin));
    ASSERT_TRUE(ui->GetValueParameterUI("DeviationShowMax_L", showMax));
    EXPECT_FALSE(ui->GetValueParameterUI("DeviationDirectionPlane", plane));
    EXPECT_FALSE(ui->GetValueParameterUI("DeviationNbOfPoints", plane));
    EXPECT_FALSE(showMin->GetBoolValue());
    EXPECT_TRUE(showMax->GetBoolValue());
    EXPECT_EQ(points->GetAttributes().m_minimum, 2);
    EXPECT_EQ(points->GetAttributes().m_maximum, 1000);
    // One polyline alone disables the number of points; a second object enables it.
    d->InitInputGroups();
    auto* objects = KAM_KindCast<KAM_ObjListParameter>(ui->FindChild("SelectedObjects", true));
    ASSERT_TRUE(objects);
    ASSERT_TRUE(objects->AddObject(Feature(doc->AddCurveObject(wrapper_test::Polyline())), false));
    d->UpdateUI(ui, "SelectedObjects");
    EXPECT_FALSE(points->GetAttributes().m_enabled);
    ASSERT_TRUE(objects->AddObject(Feature(doc->AddCurveObject(Circle(1))), false));
    d->UpdateUI(ui, "DeviationShowMax_L");  // another key: nothing
    EXPECT_FALSE(points->GetAttributes().m_enabled);
    d->UpdateUI(ui, "SelectedObjects");
    EXPECT_TRUE(points->GetAttributes().m_enabled);
    ui->Invalidate();

    // The command's list: inputs and filters at the top with the instance string, the counts in the
    // sub-list; the plane without it.
    KAM_ParameterList_ptr cmd = KAM_ParFactory::CreateRootParameterList("cmd", 1);
    KAM_ParFactory::CreateObjListParameter(cmd, "SelectedObjects", 1);
    KAM_ParFactory::CreateObjListParameter(cmd, "SelectedReferences", 1);
    KAM_ParFactory::CreateIntParameter(cmd, "ProjectionMode_L", 3, 1);
    KAM_ParFactory::CreateIntParameter(cmd, "ProjectionMode", 0, 1);  // without the instance: not read
    KAM_ParFactory::CreateBoolParameter(cmd, "DeviationShowMax_L", true, 1);
    KAM_ParameterList_ptr sub = KAM_ParFactory::CreateParameterList(cmd, "DeviationParList_L", 1);
    KAM_ParFactory::CreateBoolParameter(sub, "DeviationActivityFlag_L", true, 1);
    KAM_ParFactory::CreateIntParameter(sub, "DeviationNbOfPoints_L", 5000, 1);
    KAM_ParFactory::CreateIntParameter(sub, "DeviationNbOfGraphs_L", 3, 1);
    KAM_ParFactory::CreateDoubleParameter(sub, "DeviationScalingFactor_L", 2.0, 1);
    d->SetParameterList(cmd);
    d->InitInputGroups();
    CRhinoObject* test = doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(0, 0, 4, 3));
    CRhinoObject* tilted = doc->AddSurfaceObject(*TiltedPatch(-10, -10, 14, 13, 0.5, 0.1, 0.0));
    Add(*d, "SelectedObjects", Feature(test));
    Add(*d, "SelectedReferences", Feature(tilted));
    auto transaction = KAM_Transaction_ptr::Adopt(new KAM_Transaction("step"));
    ASSERT_TRUE(d->CalculateFromCommandList(false, transaction));
    const std::vector<Tooth> teeth = Teeth(d->Result());
    ASSERT_EQ(teeth.size(), 3000u);  // 5000 points cut to 1000, on 3 lines
    for (const Tooth& t : teeth) ASSERT_NEAR(t.Length(), 0.5 + 0.1 * t.base.x, 1e-6);  // along z
    EXPECT_EQ(sub->GetIntValue("DeviationNbOfPoints_L"), 1000);
    EXPECT_EQ(d->Result().GetScale(), 2.0);  // the own list's key, found in the sub-list
    EXPECT_FALSE(Label(d->Result(), 0)->IsVisible());
    EXPECT_TRUE(Label(d->Result(), 1)->IsVisible());
    // The clear flag and a missing sub-list empty the graphs and answer true.
    ASSERT_TRUE(d->CalculateFromCommandList(true, transaction));
    EXPECT_EQ(LiveGraphs(d->Result()), 0);
    d->Deactivate();
    cmd->Invalidate();
}

TEST_F(DeviationTest, StreamRoundTripAndToolPosition) {
    KAM_DeviationAnalysisDefinition_ptr written = Built();
    Value(*written, "DeviationNbOfPoints")->SetIntValue(40, false);
    Value(*written, "ProjectionMode")->SetIntValue(5, false);
    written->SetExternalName(L"Deviation_2");
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    const int n = written->Write(writer);
    ASSERT_GT(n, 0);
    const std::string bytes = out.str();
    {
        auto read = KAM_DeviationAnalysisDefinition_ptr::Adopt(new Def);
        std::istringstream in(bytes);
        KAM_BinaryReader reader(in);
        EXPECT_EQ(read->Read(reader), n);
        EXPECT_EQ(read->GetParameterList()->GetIntValue("DeviationNbOfPoints"), 40);
        EXPECT_EQ(read->GetParameterList()->GetIntValue("ProjectionMode"), 5);
        EXPECT_EQ(read->GetExternalName(), L"Deviation_2");
        EXPECT_EQ(read->GetInputGroup(1).m_mode, kInputObjectList);
    }
    for (std::size_t cut : {std::size_t(0), bytes.size() / 2, bytes.size() - 1}) {
        auto read = KAM_DeviationAnalysisDefinition_ptr::Adopt(new Def);
        std::istringstream in(bytes.substr(0, cut));
        KAM_BinaryReader reader(in);
        EXPECT_EQ(read->Read(reader), KAM_AnalysisDefinition::kStreamFailed) << cut;
    }
    // The tool sits at the centre of the larger group's box; nothing selected: the origin, false.
    KAM_DeviationAnalysisDefinition_ptr d = Built();
    KAM_Point3d p(9, 9, 9);
    EXPECT_FALSE(d->ResetToolPosition());
    d->GetToolPosition(p);
    EXPECT_EQ(p.x, 0.0);
    Test(*d, doc->AddCurveObject(Circle(1.0)));
    Reference(*d, doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(10, 0, 14, 2)));
    EXPECT_TRUE(d->ResetToolPosition());
    d->GetToolPosition(p);
    EXPECT_NEAR(p.x, 12.0, 1e-9);
    EXPECT_NEAR(p.y, 1.0, 1e-9);
}

TEST_F(DeviationTest, OperatorBindsBothListsAndWaitsForThem) {
    auto op = KAM_DeviationAnalysisOperator_ptr::Adopt(new KAM_DeviationAnalysisOperator);
    op->Configure();
    op->DefineParameters();
    EXPECT_EQ(op->GetCommandId(), 52);
    EXPECT_EQ(op->GetBitmapId(), 122);
    EXPECT_STREQ(op->GetDefinitionName().c_str(), "KAMDeviationAnalysisDef");
    EXPECT_EQ(op->GetMenuText(), L"TQDeviationAnalysis");
    EXPECT_EQ(op->GetDisplayName(), L"Deviation");
    const KAM_AnalysisDefinition_ptr d = op->GetDefinition();
    ASSERT_TRUE(KAM_DeviationAnalysisDefinition_ptr(d));
    EXPECT_EQ(d->GetCommandId(), 52);
    EXPECT_EQ(d->GetBitmapId(), 122);
    EXPECT_STREQ(d->GetInputGroup(1).m_key.c_str(), "SelectedReferences");
    ASSERT_TRUE(op->GetSelectedObjects() && op->GetSelectedReferences());
    // The kept lists are the command list's own.
    EXPECT_EQ(op->GetSelectedReferences().Get(), op->GetParameterList()
                                                     ->FindChild("KAMDeviationAnalysisDef", false)
                                                     ->AsList()
                                                     ->FindChild("SelectedReferences", false));
    EXPECT_FALSE(op->CanExecute("", 0));
    ASSERT_TRUE(op->GetSelectedObjects()->AddObject(Feature(doc->AddCurveObject(Circle(1))), false));
    EXPECT_FALSE(op->CanExecute("", 0));
    ASSERT_TRUE(op->GetSelectedReferences()->AddObject(Feature(doc->AddCurveObject(Circle(2))), false));
    EXPECT_TRUE(op->CanExecute("", 0));
    op->Close();
}
