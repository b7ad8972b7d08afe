// KAM_AlignSymmetryPlaneOperator: the model side of the Align to Symmetry Plane command; see
// align_symmetry_plane_operator.h.
#include "commands/symmetry/align_symmetry_plane_operator.h"

#include "document/wrappers/feature_converter.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface.h"
#include "kernel/base/xform.h"
#include "platform/rhino/rhino_app.h"

void KAM_AlignSymmetryPlaneOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList("KAMAlignSymmetryPlane", 1);
    const KAM_ParameterList_ptr& l = m_parameterList;
    (void)KAM_ParFactory::CreateObjListParameter(l, "KAMAlignSymmetryPlane_SELECTION", 1);
    (void)KAM_ParFactory::CreateObjListParameter(l, "KAMAlignSymmetryPlane_NOT_CONSIDERED_SELECTION", 1);
    (void)KAM_ParFactory::CreateObjListParameter(l, "KAMAlignSymmetryPlane_MIRRORED_GEOMETRY_LIST", 1);
    (void)KAM_ParFactory::CreateBoolParameter(l, "KAMAlignSymmetryPlane_SELECT_BUTTON", false, 1);
    (void)KAM_ParFactory::CreateBoolParameter(l, "KAMAlignSymmetryPlane_SELECT_ALL", false, 1);
    (void)KAM_ParFactory::CreateDoubleParameter(l, "KAMAlignSymmetryPlane_TOLERANCE", 0.0, 1);
    (void)KAM_ParFactory::CreateIntParameter(l, "KAMAlignSymmetryPlane_CONTINUITY", 0, 1);
    (void)KAM_ParFactory::CreateDoubleParameter(l, "KAMAlignSymmetryPlane_BLEND_FACTOR", 0.0, 1);
    (void)KAM_ParFactory::CreateBoolParameter(l, "KAMAlignSymmetryPlane_BLEND_FACTOR_CHECK_BOX", false, 1);
    (void)KAM_ParFactory::CreateIntParameter(l, "KAMAlignSymmetryPlane_PLANE", 0, 1);
    const KAM_ParameterList_ptr tool = KAM_ParFactory::CreatePlaneToolParameter(l, "KAMAlignSymmetryPlane_PLANE_TOOL");
    m_planeTool = KAM_PlaneToolParameterAccess_ptr::Adopt(new KAM_PlaneToolParameterAccess(tool));
    SetInputParameter("KAMAlignSymmetryPlane_SELECTION");
    KAM_ParameterBase_ptr found;
    auto find = [&](const char* key) {
        found.Reset();
        (void)l->FindParameter(key, found, true);
        return found;
    };
    m_selection = find("KAMAlignSymmetryPlane_SELECTION");
    m_tolerance = find("KAMAlignSymmetryPlane_TOLERANCE");
    m_continuity = find("KAMAlignSymmetryPlane_CONTINUITY");
    m_blendFactor = find("KAMAlignSymmetryPlane_BLEND_FACTOR");
    m_blendCheck = find("KAMAlignSymmetryPlane_BLEND_FACTOR_CHECK_BOX");
    m_mirrored = find("KAMAlignSymmetryPlane_MIRRORED_GEOMETRY_LIST");
}

bool KAM_AlignSymmetryPlaneOperator::GetToolPlane(KAM_Plane& plane) const {
    return m_planeTool && m_planeTool->GetPlane() && m_planeTool->GetPlane()->GetPlaneValue(plane);
}

void KAM_AlignSymmetryPlaneOperator::CollectInputGeometry() {
    KAM_ModelingCmdOperatorBase::CollectInputGeometry();
    BuildMirroredImages(m_inputGeometry);
}

int KAM_AlignSymmetryPlaneOperator::Compute(int) {
    m_outputGeometry.Clear();
    KAM_SymmetryPlaneAligner aligner;
    KAM_Plane plane;
    if (GetToolPlane(plane))
        aligner.m_plane = plane;
    else
        aligner.m_plane.d = KAM_UNSET_VALUE;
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
    // Copies of what could not be aligned are no result: committing them would report success.
    if (!result.changed || m_outputGeometry.IsEmpty()) return kStepNothingDone;
    if (unchanged > 0) RhinoApp().Print(L"%d object(s) could not be aligned.\n", unchanged);
    return kStepDone;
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
