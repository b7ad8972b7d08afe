// KAM_AlignSymmetryPlaneOperator: the model side of the Align to Symmetry Plane command; see
// align_symmetry_plane_operator.h.
#include "commands/symmetry/align_symmetry_plane_operator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/wrappers/feature_converter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "kernel/base/curve_contact.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface.h"
#include "kernel/base/xform.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "commands/symmetry/symmetry_plane_tool.h"

using namespace align_symmetry_plane;

namespace {

KAM_Point3d ReflectVector(const KAM_Point3d& v, const KAM_Point3d& n) { return v - (2.0 * DotProduct3d(v, n)) * n; }

}  // namespace

void KAM_AlignSymmetryPlaneOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    const KAM_ParameterList_ptr& l = m_parameterList;
    KAM_ParFactory::CreateParameters(l, kParameters);
    m_planeTool = ModelPlaneTool(l, kPlaneTool);
    SetInputParameter(kSelection);
    auto find = [&](const char* key) { return FindBelow(l, key); };
    m_selection = find(kSelection);
    m_tolerance = find(kTolerance);
    m_continuity = find(kContinuity);
    m_blendFactor = find(kBlendFactor);
    m_blendCheck = find(kBlendFactorCheckBox);
    m_mirrored = find(kMirroredGeometryList);
}

bool KAM_AlignSymmetryPlaneOperator::GetToolPlane(KAM_Plane& plane) const {
    return ReadToolPlane(m_planeTool.Get(), plane);
}

void KAM_AlignSymmetryPlaneOperator::CollectInputGeometry() {
    KAM_ModelingCmdOperatorBase::CollectInputGeometry();
    BuildMirroredImages(m_inputGeometry);
}

int KAM_AlignSymmetryPlaneOperator::Compute(int) {
    m_outputGeometry.Clear();
    KAM_SymmetryPlaneAligner aligner;
    SetAlignerPlane(aligner, m_planeTool.Get());
    aligner.m_mode = 2;
    const int continuity = m_continuity ? m_continuity->GetIntValue() : 0;
    aligner.m_continuity = continuity >= 0 && continuity <= 3 ? continuity : 0;
    aligner.m_distanceTolerance = m_tolerance ? m_tolerance->GetDoubleValue() : 0.0;
    if (m_blendCheck && m_blendCheck->GetBoolValue() && m_blendFactor)
        aligner.m_blendFactor = m_blendFactor->GetDoubleValue();
    KAM_ModelingCmdOperatorBase::CollectInputGeometry();
    for (const KAM_Geometry3d_ptr& g : m_inputGeometry) aligner.m_input.Append(g);
    KAM_SymmetryResult result;
    const int unchanged = aligner.AlignInto(m_outputGeometry, result);
    BuildMirroredImages(m_outputGeometry);
    CheckTargets(result, aligner.m_plane, std::min(aligner.m_continuity, 4));
    return SymmetryStepResult(result, unchanged, m_outputGeometry, L"aligned");
}

void KAM_AlignSymmetryPlaneOperator::CheckTargets(const KAM_SymmetryResult& result, const KAM_Plane& plane, int order) {
    m_resultCheck.SetCommandName(L"Align to Symmetry Plane");
    // Without a plane nothing was given it as target.
    if (!KAM_IsSet(plane.d)) return;
    KAM_Xform reflection;
    (void)reflection.ScaleAlongNormal(plane, -1.0);
    const KAM_Point3d& n = plane.zAxis;
    // The alignment's own tolerance, which its result must meet.
    const double tolerance = KAM_SurfaceAlignOperator().Tolerance;
    for (int i = 0; i < result.output.GetCount() && i < result.targets.GetCount(); ++i) {
        const int targets = result.targets[i];
        wchar_t where[64];
        if (const auto* c = KAM_KindCast<KAM_NurbsCurve3d>(result.output[i])) {
            const KAM_Interval d = c->Domain();
            const double t[2] = {std::min(d.t0, d.t1), std::max(d.t0, d.t1)};
            for (int e = 0; e < 2; ++e) {
                if (!(targets & (1 << e))) continue;
                // The curve run into the plane, and its mirror image run on out of it.
                KAM_CurveDerivatives own = c->DerivativesAt(t[e], order, e == 0 ? 1 : -1);
                if (e == 0) own.Reverse();
                KAM_CurveDerivatives mirror = own;
                mirror.point = own.point - (2.0 * plane.DistanceTo(own.point)) * n;
                for (KAM_Point3d* v : {&mirror.d1, &mirror.d2, &mirror.d3, &mirror.d4}) *v = ReflectVector(*v, n);
                mirror.Reverse();
                double angle = 0.0;
                const int met = GeometricOrderMet(own, mirror, order, KAM_JointThresholds(), &angle);
                wchar_t detail[64] = L"";
                if (met < 0)
                    (void)std::swprintf(detail, 64, L"%.3g from the plane", std::fabs(plane.DistanceTo(own.point)));
                else if (met == 0)
                    (void)std::swprintf(detail, 64, L"%.3g\u00b0 off the normal", 0.5 * angle * 180.0 / KAM_PI);
                (void)std::swprintf(where, 64, L"object %d end %d", i + 1, e + 1);
                m_resultCheck.AddContinuity(where, met, order, detail);
            }
        } else if (const auto* s = KAM_KindCast<KAM_NurbsSurface>(result.output[i])) {
            if (!targets) continue;
            KAM_Geometry3d_ptr copy(s->Duplicate());
            if (!copy || !copy->Transform(reflection)) continue;
            const KAM_Surface_ptr mirror(copy);
            for (int e = 0; e < 4; ++e) {
                if (!(targets & (1 << e))) continue;
                const KAM_CurveOnSurfaceStrip image(e, mirror);
                (void)std::swprintf(where, 64, L"object %d side %d", i + 1, e + 1);
                m_resultCheck.AddContinuity(where, SurfaceEdgeContinuity(*s, e, order, image, tolerance), order);
            }
        }
    }
}

void KAM_AlignSymmetryPlaneOperator::BuildMirroredImages(const KAM_Geometry3dList& geometries) {
    if (!m_mirrored) return;
    KAM_Plane plane;
    const bool havePlane = GetToolPlane(plane);
    KAM_Xform reflection;
    if (havePlane) (void)reflection.ScaleAlongNormal(plane, -1.0);
    m_mirrored->Clear(true);
    if (havePlane)
        for (const KAM_Geometry3d_ptr& g : geometries) {
            if (!g) continue;
            KAM_Geometry3d_ptr copy(g->Duplicate());
            if (!copy || !copy->Transform(reflection)) continue;
            // The reflection turns a surface's normal inside out; exchanging u and v turns it back.
            if (auto* surface = dynamic_cast<KAM_Surface*>(copy.Get()))
                if (!surface->Transpose()) continue;
            if (KAM_FeatureObj_ptr feature = CreateFeatureFromGeometry(KAM_Geometry_ptr(copy)))
                (void)m_mirrored->AddObject(feature, false);
        }
    m_mirrored->SetModified(true);
}

void KAM_AlignSymmetryPlaneOperator::Close() {
    m_continuity.Reset();
    m_tolerance.Reset();
    m_blendFactor.Reset();
    m_blendCheck.Reset();
    m_selection.Reset();
    m_mirrored.Reset();
    m_planeTool.Reset();
    KAM_ModelingCmdOperatorBase::Close();
}
