// KAM_CreateSymmetryOperator: the model side of the Create Symmetry command; see create_symmetry_operator.h.
#include "commands/symmetry/create_symmetry_operator.h"

#include "document/wrappers/feature_converter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "kernel/base/bounding_box.h"
#include "kernel/base/xform.h"
#include "commands/symmetry/symmetry_plane_tool.h"

using namespace create_symmetry;

void KAM_CreateSymmetryOperator::DefineParameters() {
    static_assert(RowOf(kParameters, kMode).IntValue() == kAverage);
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    m_planeTool = ModelPlaneTool(m_parameterList, kPlaneTool);
    SetInputParameter(kSelection);
    m_selection = FindBelow(m_parameterList, kSelection);
    m_mode = FindBelow(m_parameterList, kMode);
}

bool KAM_CreateSymmetryOperator::CanExecute(const char*, int) { return m_selection && m_selection->GetCount() > 0; }

bool KAM_CreateSymmetryOperator::GetToolPlane(KAM_Plane& plane) const {
    return ReadToolPlane(m_planeTool.Get(), plane);
}

int KAM_CreateSymmetryOperator::Compute(int) {
    m_outputGeometry.Clear();
    KAM_SymmetryPlaneAligner aligner;
    SetAlignerPlane(aligner, m_planeTool.Get());
    aligner.m_mode = m_mode && m_mode->GetIntValue() == kMasterSlave ? kMasterSlave : kAverage;
    CollectInputGeometry();
    for (const KAM_Geometry3d_ptr& g : m_inputGeometry) aligner.m_input.Append(g);
    KAM_SymmetryResult result;
    const int unchanged = aligner.AlignInto(m_outputGeometry, result);
    DisplayResults(result);
    return SymmetryStepResult(result, unchanged, m_outputGeometry, L"made symmetric");
}

bool KAM_CreateSymmetryOperator::CenterPlaneOnSelection(KAM_Plane& plane) const {
    if (!m_selection || m_selection->GetCount() == 0) return false;
    KAM_Geometry3dList geometries;
    CollectFeatureGeometries(m_selection->GetFeatures(), geometries, false);
    if (geometries.IsEmpty() || !geometries[0]) return false;
    KAM_BoundingBox box;
    if (geometries[0]->GetBoundingBox(box) && !box.IsEmpty()) {
        const KAM_Point3d centre((box.m_min.x + box.m_max.x) / 2, (box.m_min.y + box.m_max.y) / 2,
                                 (box.m_min.z + box.m_max.z) / 2);
        KAM_Xform shift;
        shift.m[0][3] = centre.x - plane.origin.x;
        shift.m[1][3] = centre.y - plane.origin.y;
        shift.m[2][3] = centre.z - plane.origin.z;
        KAM_Plane moved = plane;
        if (moved.Transform(shift)) plane = moved;
    }
    return true;
}

void KAM_CreateSymmetryOperator::Close() {
    m_mode.Reset();
    m_selection.Reset();
    m_planeTool.Reset();
    KAM_ModelingCmdOperatorBase::Close();
}

void KAM_RhCreateSymmetryOperator::DisplayResults(const KAM_SymmetryResult&) {
    m_preview.ClearAll();
    m_preview.RedrawDocument();
}
