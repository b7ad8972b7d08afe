// The surface inspection: the frame of a torus and a sphere point against closed forms, the clamped
// parameters, the lines and labels drawn, the failures, and the definition's stored results.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/shaded/surface_inspection_definition.h"
#include "display/displayables/display_label.h"
#include "display/displayables/displayable_primitives.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_line_curve.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

constexpr double kMajor = 3.0, kMinor = 1.0;

KAM_Point3d P3(const ON_3dPoint& p) { return {p.x, p.y, p.z}; }

double Angle(const KAM_Point3d& a, const KAM_Point3d& b) {
    // Between the lines, not the rays; atan2 keeps small angles exact.
    return std::atan2(CrossProduct3d(a, b).Length(), std::fabs(DotProduct3d(a, b)));
}

class SurfaceInspection : public HostDisplayTest {
protected:
    KAM_FeatureList Features(std::initializer_list<CRhinoObject*> objects) {
        KAM_FeatureList list = NewFeatureList(10);
        for (CRhinoObject* o : objects) list.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(o)));
        return list;
    }
    // The displayed lines by colour; null when absent.
    static const KAM_DisplayableLine* LineOf(const KAM_SurfaceInspectionDefinitionImpl& impl, int color) {
        if (!impl.m_display || !impl.m_display->m_container) return nullptr;
        for (const auto& [id, d] : impl.m_display->m_container->GetDisplayables()) {
            const auto* line = KAM_KindCast<const KAM_DisplayableLine>(d.Get());
            const auto* p = line ? KAM_KindCast<const KAM_DisplayParameterLine>(line->m_parameter.Get()) : nullptr;
            if (p && p->m_color == color) return line;
        }
        return nullptr;
    }
    static int LineCount(const KAM_SurfaceInspectionDefinitionImpl& impl) {
        return impl.m_display && impl.m_display->m_container ? impl.m_display->m_container->GetCount(false) : 0;
    }
};

// At points of known tube angle: Su, Sv by central differences, the unit normal, and the principal
// curvatures along meridian (-1/r) and parallel (-cos t / (R + r cos t)) for the outward normal.
TEST_F(SurfaceInspection, TorusFrameAgainstClosedForms) {
    const auto torus = on_mesh_fixtures::Torus(kMajor, kMinor);
    CRhinoObject* object = Doc().AddSurfaceObject(*torus);
    const ON_Surface& s = *KAM_SurfaceInspectionDefinitionImpl::GetFeatureSurface(Features({object})[0]);
    const ON_Interval d0 = s.Domain(0), d1 = s.Domain(1);
    KAM_SurfaceInspectionDefinitionImpl impl;
    impl.m_showPrincipalDirections = impl.m_showNormal = impl.m_showTangents = true;
    const double fractions[][2] = {{0.1, 0.05}, {0.37, 0.3}, {0.8, 0.61}, {0.55, 0.9}, {0.02, 0.25}, {0.66, 0.75}};
    for (const auto& f : fractions) {
        impl.m_u = d0.ParameterAt(f[0]);
        impl.m_v = d1.ParameterAt(f[1]);
        ASSERT_TRUE(impl.Calculate(Features({object})));
        KAM_SurfaceDerivatives rec;
        impl.GetSurfacePoint(rec);
        const double h = 1e-5;
        const KAM_Point3d su =
            (1.0 / (2 * h)) * (P3(s.PointAt(impl.m_u + h, impl.m_v)) - P3(s.PointAt(impl.m_u - h, impl.m_v)));
        const KAM_Point3d sv =
            (1.0 / (2 * h)) * (P3(s.PointAt(impl.m_u, impl.m_v + h)) - P3(s.PointAt(impl.m_u, impl.m_v - h)));
        EXPECT_LT((rec.su - su).Length(), 1e-6 * (1 + su.Length()));
        EXPECT_LT((rec.sv - sv).Length(), 1e-6 * (1 + sv.Length()));

        // Closed forms from the point itself: azimuth phi and tube angle t.
        const KAM_Point3d P = rec.point;
        const double rho = std::hypot(P.x, P.y), phi = std::atan2(P.y, P.x), t = std::atan2(P.z, rho - kMajor);
        ASSERT_NEAR(std::hypot(rho - kMajor, P.z), kMinor, 1e-9);
        const KAM_Point3d outward{std::cos(t) * std::cos(phi), std::cos(t) * std::sin(phi), std::sin(t)};
        const KAM_Point3d meridian{-std::sin(t) * std::cos(phi), -std::sin(t) * std::sin(phi), std::cos(t)};
        const KAM_Point3d parallel{-std::sin(phi), std::cos(phi), 0};
        KAM_SurfaceDerivatives n = rec;
        n.ComputeNormal();
        const double sign = DotProduct3d(n.normal, outward);
        ASSERT_NEAR(std::fabs(sign), 1.0, 1e-9) << "normal along the outward normal or against it";
        const double kMeridian = (sign > 0 ? 1 : -1) * (-1.0 / kMinor);
        const double kParallel = (sign > 0 ? 1 : -1) * (-std::cos(t) / (kMajor + kMinor * std::cos(t)));
        const KAM_SurfaceInspectionFrame frame = ComputeSurfaceInspectionFrame(rec);
        ASSERT_TRUE(frame.Defined());
        const bool meridianSmaller = kMeridian < kParallel;
        EXPECT_NEAR(frame.kMin, std::min(kMeridian, kParallel), 1e-8);
        EXPECT_NEAR(frame.kMax, std::max(kMeridian, kParallel), 1e-8);
        EXPECT_LT(Angle(frame.dMin, meridianSmaller ? meridian : parallel), 1e-6);
        EXPECT_LT(Angle(frame.dMax, meridianSmaller ? parallel : meridian), 1e-6);

        // The drawn lines: unit length from P along each vector (scale 1, no use-length).
        const KAM_DisplayableLine* normal = LineOf(impl, 0x7F0000);
        ASSERT_NE(normal, nullptr);
        EXPECT_LT((P3(normal->m_end) - (P + n.normal)).Length(), 1e-12);
        for (int color : {0x00007F, 0x007F00, 0xBFBF3F, 0xFF7FFF}) {
            const KAM_DisplayableLine* line = LineOf(impl, color);
            ASSERT_NE(line, nullptr) << std::hex << color;
            EXPECT_NEAR((P3(line->m_end) - P3(line->m_start)).Length(), 1.0, 1e-12);
            EXPECT_EQ(line->GetLabelCount(), 0) << "labels only with the switch";
        }
        EXPECT_LT(Angle(P3(LineOf(impl, 0x00007F)->m_end) - P, rec.su), 1e-9);
        EXPECT_LT(Angle(P3(LineOf(impl, 0xBFBF3F)->m_end) - P, frame.dMin), 1e-9);
    }
}

// A sphere point is umbilic: both curvatures are the mean curvature, +-1/R by the normal's side. The
// pole's turning derivative vanishes: a zero-length line, and no frame (degenerate metric).
TEST_F(SurfaceInspection, SphereUmbilicAndPole) {
    const double R = 2.0;
    CRhinoObject* object = Doc().AddSurfaceObject(*on_mesh_fixtures::Sphere(R));
    const KAM_FeatureList features = Features({object});
    const ON_Surface& s = *KAM_SurfaceInspectionDefinitionImpl::GetFeatureSurface(features[0]);
    KAM_SurfaceInspectionDefinitionImpl impl;
    impl.m_u = s.Domain(0).ParameterAt(0.3);
    impl.m_v = s.Domain(1).ParameterAt(0.4);
    impl.m_showLabels = impl.m_showPrincipalDirections = impl.m_showTangents = true;
    ASSERT_TRUE(impl.Calculate(features));
    KAM_SurfaceDerivatives rec;
    impl.GetSurfacePoint(rec);
    KAM_SurfaceDerivatives n = rec;
    n.ComputeNormal();
    const double sign = DotProduct3d(n.normal, (1.0 / R) * rec.point);
    ASSERT_NEAR(std::fabs(sign), 1.0, 1e-9);
    const KAM_SurfaceInspectionFrame frame = ComputeSurfaceInspectionFrame(rec);
    EXPECT_EQ(frame.kMin, frame.kMax);
    EXPECT_NEAR(frame.kMin, -sign / R, 1e-9);
    const KAM_DisplayableLine* minLine = LineOf(impl, 0xBFBF3F);
    const KAM_DisplayableLine* maxLine = LineOf(impl, 0xFF7FFF);
    ASSERT_TRUE(minLine && maxLine);
    ASSERT_EQ(minLine->GetLabelCount(), 1);
    ASSERT_EQ(maxLine->GetLabelCount(), 1);
    EXPECT_EQ(minLine->GetLabel(0)->m_text.c_str() + 4, std::wstring(maxLine->GetLabel(0)->m_text.c_str() + 4));
    EXPECT_EQ(maxLine->GetLabel(0)->m_dotColor, 0xCD7FCD);
    const auto* tangentLabel = LineOf(impl, 0x00007F)->GetLabel(0).Get();
    ASSERT_NE(tangentLabel, nullptr);
    EXPECT_EQ(std::wstring(tangentLabel->m_text.c_str()), L"d/du");
    EXPECT_EQ(tangentLabel->m_textColor, 0xFFFFFF);

    // A pole: which parameter turns is found from the derivatives, not assumed.
    for (double u : {s.Domain(0).Min(), s.Domain(0).Max()})
        for (double v : {s.Domain(1).Min(), s.Domain(1).Max()}) {
            impl.m_u = u;
            impl.m_v = v;
            ASSERT_TRUE(impl.Calculate(features));
            impl.GetSurfacePoint(rec);
            if (rec.su.Length() > 1e-9 && rec.sv.Length() > 1e-9) continue;
            const int vanishing = rec.su.Length() <= 1e-9 ? 0x00007F : 0x007F00;
            const KAM_DisplayableLine* line = LineOf(impl, vanishing);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->m_start.DistanceTo(line->m_end), 0.0);
            EXPECT_FALSE(ComputeSurfaceInspectionFrame(rec).Defined());
            EXPECT_EQ(LineOf(impl, 0xBFBF3F), nullptr) << "no principal lines where they are undefined";
            EXPECT_EQ(LineOf(impl, 0xFF7FFF), nullptr);
        }
}

TEST_F(SurfaceInspection, ParametersClampedIntoTheDomain) {
    const auto patch = Patch(0, 0);
    CRhinoObject* object = Doc().AddSurfaceObject(*patch);
    const KAM_FeatureList features = Features({object});
    const ON_Surface& s = *KAM_SurfaceInspectionDefinitionImpl::GetFeatureSurface(features[0]);
    const double u0 = s.Domain(0).Min(), u1 = s.Domain(0).Max(), v0 = s.Domain(1).Min(), v1 = s.Domain(1).Max();
    const double um = s.Domain(0).ParameterAt(0.3), vm = s.Domain(1).ParameterAt(0.6);
    const struct {
        double u, v, wantU, wantV;
        const char* what;
    } cases[] = {
        {KAM_UNSET_VALUE, KAM_UNSET_VALUE, u1, v1, "unset: the maximum corner"},
        {u0 - 5, v1 + 5, u0, v1, "outside both ways"},
        {um, vm, um, vm, "inside stays"},
        {u1 + 1, v0 - 1, u1, v0, "the other way round"},
        {std::nan(""), vm, u1, vm, "NaN taken as unset"},
    };
    for (const auto& c : cases) {
        KAM_SurfaceInspectionDefinitionImpl impl;
        impl.m_u = c.u;
        impl.m_v = c.v;
        ASSERT_TRUE(impl.Calculate(features)) << c.what;
        EXPECT_EQ(impl.m_u, c.wantU) << c.what;
        EXPECT_EQ(impl.m_v, c.wantV) << c.what;
        KAM_SurfaceDerivatives rec;
        impl.GetSurfacePoint(rec);
        EXPECT_EQ(rec.order, 2);
        EXPECT_LT((rec.point - P3(s.PointAt(c.wantU, c.wantV))).Length(), 1e-12) << c.what;
    }
}

// Zero or two features, or a feature without a surface, fail with nothing drawn.
TEST_F(SurfaceInspection, FailuresDrawNothing) {
    const auto patch = Patch(0, 0);
    CRhinoObject* a = Doc().AddSurfaceObject(*patch);
    CRhinoObject* b = Doc().AddSurfaceObject(*Patch(10, 0));
    CRhinoObject* curve = Doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    KAM_SurfaceInspectionDefinitionImpl impl;
    impl.m_showNormal = impl.m_showTangents = true;
    ASSERT_TRUE(impl.Calculate(Features({a})));
    EXPECT_EQ(LineCount(impl), 3);
    KAM_FeatureList curveOnly = NewFeatureList(1);
    curveOnly.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Curve_Object(curve)));
    KAM_FeatureList wrapped = Features({curve});
    for (const KAM_FeatureList* features : {&curveOnly, &wrapped}) {
        ASSERT_TRUE(impl.Calculate(Features({a})));
        EXPECT_FALSE(impl.Calculate(*features));
        EXPECT_EQ(LineCount(impl), 0);
    }
    EXPECT_FALSE(impl.Calculate(Features({a, b})));
    EXPECT_EQ(LineCount(impl), 0);
    EXPECT_FALSE(impl.Calculate(NewFeatureList(1)));
    // A record never evaluated (or reset) draws nothing rather than a frame at the origin.
    impl.m_evaluation = KAM_SurfaceDerivatives();
    EXPECT_TRUE(impl.BuildDisplay(false));
    EXPECT_EQ(LineCount(impl), 0);
}

TEST(SurfaceInspectionLabels, DecimalsByMagnitude) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {{0.5, L"Min:0.5000"},         {0.00005, L"Min:0.00005"},   {0.000005, L"Min:0.000005"},
                 {0.0000007, L"Min:0.000001"}, {0.00000005, L"Min:0.0000"}, {-0.001, L"Min:-0.0010"},
                 {0.0001234, L"Min:0.0001"},   {0.0, L"Min:0.0000"},        {12.25, L"Min:12.2500"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(SurfaceInspectionLabelText(L"Min:", c.value).c_str()), c.text) << c.value;
}

class SurfaceInspectionDefinition : public SurfaceInspection {
protected:
    KAM_SurfaceInspectionDefinition_ptr Built(CRhinoObject* selected) {
        auto d = KAM_SurfaceInspectionDefinition_ptr::Adopt(new KAM_SurfaceInspectionDefinition);
        // The operator binds group 0; a test stands in for it.
        d->SetInputGroup(0, kInputObjectList, kSurfaceInspectionSelection);
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        d->BuildParameterList(source, "KAMSurfaceInspectionDef");
        source->Invalidate();
        auto* list =
            KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(kSurfaceInspectionSelection, true));
        EXPECT_NE(list, nullptr);
        if (list && selected) (void)list->AddObject(Features({selected})[0], false);
        return d;
    }
};

TEST_F(SurfaceInspectionDefinition, ParametersKeysAndUi) {
    const KAM_SurfaceInspectionDefinition_ptr d = Built(nullptr);
    EXPECT_STREQ(d->GetClassName(), "KAM_SurfaceInspectionDefinition");
    EXPECT_TRUE(d->IsKindOf("KAM_Rhino_AnalysisDefinition"));
    EXPECT_EQ(d->GetActivityFlagKey(), KAM_String("SurfaceInspectionActivityFlag"));
    EXPECT_EQ(KAM_SurfaceInspectionDefinition::ActivityFlagKey("_2"), KAM_String("SurfaceInspectionActivityFlag_2"));
    const KAM_ParameterList_ptr list = d->GetParameterList();
    for (const char* key : {"SI_uParam", "SI_vParam", "SI_uTangent_x", "SI_vTangentLength", "SI_Normal_z",
                            "SI_MinPrincCurvDir_x", "SI_MinPrincCurv", "SI_MaxPrincCurvDir_z", "SI_MaxPrincCurv"})
        EXPECT_EQ(list->GetDoubleValue(key), KAM_UNSET_VALUE) << key;
    EXPECT_EQ(list->GetDoubleValue("SI_ScalingFactor"), 1.0);
    for (const char* key :
         {"SI_ShowTangents", "SI_ShowNormal", "SI_ShowPrincipalCurvatureDir", "SI_ShowLabels", "SI_UseLength"})
        EXPECT_FALSE(list->GetBoolValue(key)) << key;
    EXPECT_NE(list->FindChild("SI_ToolSurfPoint", false), nullptr);
    for (const char* key :
         {"SurfaceInspectionActivityFlag", "SI_uParam", "SI_vParam", "SI_SurfPoint", "SI_ShowTangents", "SI_ShowNormal",
          "SI_ShowPrincipalCurvatureDir", "SI_ScalingFactor", "SI_ShowLabels", "SI_UseLength"})
        EXPECT_TRUE(d->NeedsRecalculation(key)) << key;
    for (const char* key : {"SI_Normal_x", "SI_MinPrincCurv", "SI_uParamX", ""})
        EXPECT_FALSE(d->NeedsRecalculation(key)) << key;

    const KAM_ParameterListUI_ptr ui = KAM_ParFactory::CreateParameterListUI(KAM_ParameterListUI_ptr(), "command");
    d->BuildParameterListUI(ui);
    KAM_ParameterBase_ptr found;
    ASSERT_TRUE(ui->FindParameter(kSurfaceInspectionParList, found, false));
    const auto* sub = KAM_KindCast<KAM_ParameterListUI>(found.Get());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsLocked());
    const char* order[] = {"SurfaceInspectionActivityFlag",
                           "SI_uParam",
                           "SI_vParam",
                           "SI_SurfPoint",
                           "SI_ShowTangents",
                           "SI_ShowNormal",
                           "SI_ShowPrincipalCurvatureDir",
                           "SI_ShowLabels",
                           "SI_UseLength",
                           "SI_ScalingFactor"};
    ASSERT_EQ(sub->GetCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const auto* value = KAM_KindCast<KAM_ValueParameterUI>(sub->GetChild(i).Get());
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(value->GetKey(), KAM_String(order[i]));
    }
    EXPECT_TRUE(sub->GetBoolValue("SI_ShowLabels"));
    KAM_ValueParameterUI_ptr scale;
    ASSERT_TRUE(sub->GetValueParameterUI("SI_ScalingFactor", scale));
    EXPECT_EQ(scale->GetAttributes().m_minimum, 0.0);
    EXPECT_EQ(scale->GetAttributes().m_maximum, 100000.0);
    EXPECT_EQ(scale->GetAttributes().m_step, 0.5);
    ui->Invalidate();
}

// Calculate stores the clamped parameters and the frame; mode 1 draws but stores nothing; a change of
// (u, v) resets the record; inactive clears; failures store nothing.
TEST_F(SurfaceInspectionDefinition, ResultsStoredByMode) {
    CRhinoObject* torus = Doc().AddSurfaceObject(*on_mesh_fixtures::Torus(kMajor, kMinor));
    const KAM_SurfaceInspectionDefinition_ptr d = Built(torus);
    const KAM_ParameterList_ptr list = d->GetParameterList();
    KAM_SurfaceInspectionDefinitionImpl& impl = d->Implementation();
    d->SetActive(true);
    list->SetBoolValue("SI_ShowNormal", true, false);
    list->SetDoubleValue("SI_ScalingFactor", 2.5, false);

    ASSERT_TRUE(d->Calculate(1));
    EXPECT_EQ(list->GetDoubleValue("SI_uParam"), KAM_UNSET_VALUE) << "mode 1 stores nothing";
    EXPECT_EQ(list->GetDoubleValue("SI_Normal_x"), KAM_UNSET_VALUE);
    EXPECT_EQ(LineCount(impl), 1);

    const ON_Surface& s = *impl.m_surface;
    list->SetDoubleValue("SI_uParam", s.Domain(0).ParameterAt(0.3), false);
    list->SetDoubleValue("SI_vParam", s.Domain(1).Min() - 1, false);
    ASSERT_TRUE(d->Calculate(0));
    EXPECT_EQ(list->GetDoubleValue("SI_vParam"), s.Domain(1).Min());
    KAM_SurfaceDerivatives rec;
    impl.GetSurfacePoint(rec);
    KAM_SurfaceDerivatives n = rec;
    n.ComputeNormal();
    const KAM_SurfaceInspectionFrame frame = ComputeSurfaceInspectionFrame(rec);
    const struct {
        const char* key;
        double value;
    } stored[] = {{"SI_uTangent_x", rec.su.x},           {"SI_uTangentLength", rec.su.Length()},
                  {"SI_vTangent_z", rec.sv.z},           {"SI_vTangentLength", rec.sv.Length()},
                  {"SI_Normal_x", n.normal.x},           {"SI_Normal_y", n.normal.y},
                  {"SI_Normal_z", n.normal.z},           {"SI_MinPrincCurv", frame.kMin},
                  {"SI_MaxPrincCurv", frame.kMax},       {"SI_MinPrincCurvDir_y", frame.dMin.y},
                  {"SI_MaxPrincCurvDir_x", frame.dMax.x}};
    for (const auto& c : stored) EXPECT_NEAR(list->GetDoubleValue(c.key), c.value, 1e-12) << c.key;
    EXPECT_NEAR(std::min(std::fabs(frame.kMin), std::fabs(frame.kMax)), 0.0, 0.5);
    EXPECT_NEAR(std::max(std::fabs(frame.kMin), std::fabs(frame.kMax)), 1.0 / kMinor, 1e-8);
    const KAM_DisplayableLine* normal = LineOf(impl, 0x7F0000);
    ASSERT_NE(normal, nullptr);
    EXPECT_NEAR(normal->m_start.DistanceTo(normal->m_end), 2.5, 1e-12);

    // The switches alone keep the record; a new u resets it until the next evaluation.
    list->SetBoolValue("SI_ShowLabels", true, false);
    EXPECT_TRUE(d->UpdateDisplay(false));
    EXPECT_EQ(LineCount(impl), 1);
    list->SetDoubleValue("SI_uParam", s.Domain(0).ParameterAt(0.6), false);
    EXPECT_TRUE(d->UpdateDisplay(false));
    EXPECT_EQ(LineCount(impl), 0);
    ASSERT_TRUE(d->Calculate(5));
    EXPECT_EQ(LineCount(impl), 1);

    d->SetActive(false);
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_EQ(LineCount(impl), 0);

    // Two inputs fail and leave the stored results as they were.
    d->SetActive(true);
    auto* objects = KAM_KindCast<KAM_ObjListParameter>(list->FindChild(kSurfaceInspectionSelection, true));
    ASSERT_TRUE(objects->AddObject(Features({Doc().AddSurfaceObject(*Patch(10, 0))})[0], false));
    const double before = list->GetDoubleValue("SI_Normal_x");
    list->SetDoubleValue("SI_uParam", s.Domain(0).ParameterAt(0.1), false);
    EXPECT_FALSE(d->Calculate(0));
    EXPECT_EQ(list->GetDoubleValue("SI_Normal_x"), before);
    EXPECT_EQ(LineCount(impl), 0);
}

}  // namespace
