// The Surface from Curves command's model side; see patch_from_curves_operator.h.
#include "commands/patches/patch_from_curves_operator.h"

#include <algorithm>
#include <memory>

#include "analysis/geometry/surface_projection.h"
#include "commands/patches/patch_from_curves_builder.h"
#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/commands/degeneracy_test.h"
#include "framework/commands/wait_cursor.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

using namespace patch_from_curves;

namespace {

constexpr int kCurveDistanceSamples = 100;

// The largest distance of the curves' points from the surface: how far it misses the curves it was
// made from.
double CurveDistance(const ON_Surface& surface, const ON_Curve* const* curves, int count) {
    double worst = 0.0;
    for (int c = 0; c < count; ++c) {
        if (!curves[c]) continue;
        const ON_Interval d = curves[c]->Domain();
        for (int i = 0; i <= kCurveDistanceSamples; ++i) {
            const ON_3dPoint p = curves[c]->PointAt(d.ParameterAt(double(i) / kCurveDistanceSamples));
            double s = 0, t = 0;
            if (!surface.GetClosestPoint(p, &s, &t)) return ON_UNSET_VALUE;
            worst = std::max(worst, p.DistanceTo(surface.PointAt(s, t)));
        }
    }
    return worst;
}

constexpr double kFitGoal = 0.1;
constexpr double kNoDeviationYet = 1.7976931348623157e308;

// The builder's surface raised to the minimum degrees and fitted onto the reference; raised only
// when the reference is neither a surface, a one-face polysurface nor a mesh.
ON_NurbsSurface* FitOntoReference(const ON_NurbsSurface& built, const KAM_FeatureObj_ptr& reference, int degreeU,
                                  int degreeV) {
    auto surface = std::make_unique<ON_NurbsSurface>();
    if (built.GetNurbForm(*surface, 0.0) <= 0) *surface = built;
    if (surface->Degree(0) < degreeU) (void)surface->IncreaseDegree(0, degreeU);
    if (surface->Degree(1) < degreeV) (void)surface->IncreaseDegree(1, degreeV);
    double best = kNoDeviationYet;
    if (const ON_Surface* target = GetFeatureONSurface(reference))
        FitSurfaceToSurface(best, kFitGoal, target, *surface);
    if (const ON_Mesh* mesh = GetFeatureONMesh(reference)) FitSurfaceToGeometry(best, kFitGoal, mesh, *surface);
    return surface.release();
}

}  // namespace

KAM_PatchFromCurvesOpImpl::KAM_PatchFromCurvesOpImpl() { m_preview.m_regen = true; }

KAM_PatchFromCurvesOpImpl::~KAM_PatchFromCurvesOpImpl() = default;

KAM_FeatureList KAM_PatchFromCurvesOpImpl::CopyResults() const { return CopyFeatureList(m_results); }

bool KAM_PatchFromCurvesOpImpl::Execute() {
    m_results.Empty();
    m_curveDistance = -1.0;
    if (m_inputs.GetCount() < 2) return false;
    bool gap = false;
    double gapDistance = 0.0;
    ON_3dPoint gap1, gap2;
    {
        const KAM_WaitCursor wait;
        const ON_Curve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
        int found = 0;
        for (int i = 0; i < m_inputs.GetCount() && i < 4; ++i)
            if (const ON_Curve* curve = GetFeatureONCurve(m_inputs[i])) curves[found++] = curve;
        KAM_PatchFromCurvesBuilder builder(curves[0], curves[1], curves[2], curves[3], m_tolerance, m_minimumDegreeU,
                                           m_minimumDegreeV);
        if (builder.CurveCount() > 1) builder.Build();
        if (builder.SurfaceMade() && builder.Result()) {
            std::unique_ptr<ON_NurbsSurface> surface(builder.TakeResult());
            if (m_references.GetCount() > 0)
                surface.reset(FitOntoReference(*surface, m_references[0], m_minimumDegreeU, m_minimumDegreeV));
            if (surface && surface->IsValid()) {
                m_curveDistance = CurveDistance(*surface, curves, found);
                const KAM_Rhino_Object_ptr feature = CreateRhinoObjectFromONGeometry(surface.get());
                if (feature) (void)surface.release();  // the wrapper took it over
                if (feature && KAM_KindCast<KAM_Rhino_Surface_Object>(feature.Get()))
                    m_results.Append(KAM_FeatureObj_ptr(feature));
            }
        } else if (builder.GapRecorded()) {
            gap = true;
            gapDistance = builder.SmallestGap();
            gap1 = builder.GapPoint1();
            gap2 = builder.GapPoint2();
        }
        builder.Reset();
    }
    if (m_results.GetCount() == 0) {
        if (gap) {
            m_preview.ClearAll();
            m_preview.AddDistanceLine(gap1, gap2, gapDistance);
            m_preview.RedrawDocument();
        }
        RhinoApp().Print(L"Surface creation not successful. Please check your input geometry and tolerance.\n");
        return false;
    }
    m_preview.ClearAll();
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) {
        if (m_preview.m_regen)
            doc->Regen();
        else
            doc->DeferredRedraw();
    }
    return true;
}

KAM_PatchFromCurvesOperator::KAM_PatchFromCurvesOperator()
    : m_impl(KAM_PatchFromCurvesOpImpl_ptr::Adopt(new KAM_PatchFromCurvesOpImpl)) {}

void KAM_PatchFromCurvesOperator::DefineParameters() {
    m_resultCheck.SetCommandName(L"Surface from Curves");
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    DefineKeepInputParameter(kSelectEdges);
    KAM_ParFactory::CreateParameters(m_parameterList, kFitParameters);
    FetchParameters();
}

void KAM_PatchFromCurvesOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    const auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_curves = find(kSelectEdges);
    m_reference = find(kSelectReference);
    m_tolerance = find(kEdgeTolerance);
    m_degreeU = find(kMinimumDegreeU);
    m_degreeV = find(kMinimumDegreeV);
    m_fetched = true;
}

bool KAM_PatchFromCurvesOperator::CanExecute(const char*, int) { return m_curves && m_curves->GetCount() > 1; }

int KAM_PatchFromCurvesOperator::Execute(int) {
    m_outputFeatures.Empty();
    if (!CanExecute(nullptr, 0) || !m_impl) return kStepNothingDone;
    KAM_PatchFromCurvesOpImpl& impl = *m_impl;
    impl.m_inputs = CopyFeatureList(m_curves->GetFeatures());
    if (m_parameterList->GetBoolValue(kCheckProjection) && m_reference)
        impl.m_references = CopyFeatureList(m_reference->GetFeatures());
    else
        impl.m_references.Empty();
    if (m_tolerance) impl.m_tolerance = m_tolerance->GetDoubleValue();
    if (m_degreeU) impl.m_minimumDegreeU = m_degreeU->GetIntValue();
    if (m_degreeV) impl.m_minimumDegreeV = m_degreeV->GetIntValue();
    // A settings file edited by hand may hold minimum degrees the dialog never offers: they make nothing.
    for (const int degree : {impl.m_minimumDegreeU, impl.m_minimumDegreeV})
        if (degree < kLowestDegree || degree > kHighestDegree) {
            RhinoApp().Print(L"Surface creation not successful. Please check your input geometry and tolerance.\n");
            return kStepNothingDone;
        }
    if (!impl.Execute()) return kStepNothingDone;
    m_outputFeatures = impl.CopyResults();
    // Three curves leave a side collapsed by design: only no area and a fold are refused.
    const double tolerance = GetActiveDocumentChordTolerance();
    for (int i = 0; i < m_outputFeatures.GetCount(); ++i) {
        const KAM_Geometry_ptr geometry = GetFeatureKernelGeometry(m_outputFeatures[i]);
        if (const auto* g = dynamic_cast<const KAM_Geometry3d*>(geometry.Get()))
            if (KAM_DegeneracyTest::Refuse(*g, tolerance, m_resultCheck,
                                           KAM_DegeneracyTest::kZeroArea | KAM_DegeneracyTest::kFold)) {
                m_outputFeatures.Empty();
                return kStepNothingDone;
            }
    }
    // The surface meets its curves within the tolerance of a seam.
    if (impl.m_curveDistance >= 0.0)
        m_resultCheck.AddTolerance(L"distance to the curves", impl.m_curveDistance, tolerance);
    return m_outputFeatures.GetCount() > 0 ? kStepDone : kStepNothingDone;
}

void KAM_PatchFromCurvesOperator::Close() {
    if (m_impl) m_impl->m_preview.ClearAll();
    m_curves.Reset();
    m_reference.Reset();
    for (KAM_ValueParameter_ptr* p : {&m_tolerance, &m_degreeU, &m_degreeV}) p->Reset();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
