// KAM_CreateSymmetryControl: the Create Symmetry command's control; see create_symmetry_control.h.
#include "commands/symmetry/create_symmetry_control.h"

#include <string>

#include "commands/symmetry/symmetry_plane_tool.h"
#include "commands/symmetry/symmetry_selection.h"
#include "document/wrappers/construction_plane_list.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "platform/rhino/rhino_app.h"

using namespace create_symmetry;

KAM_CreateSymmetryOperator* KAM_CreateSymmetryControl::Operator() const {
    return dynamic_cast<KAM_CreateSymmetryOperator*>(m_operator.Get());
}

void KAM_CreateSymmetryControl::CreateParameterUI() {
    m_selection = Selection(m_listUI, kSelection);
    SetUpSymmetrySelection(m_selection, m_listUI, kSelectButton);
    m_selectButton = ValueUI(m_listUI, kSelectButton);
    m_mode = ValueUI(m_listUI, kMode);
    m_tool = SetUpSymmetryPlaneTool(m_listUI, kPlaneTool);
    m_invert = ValueUI(m_listUI, kInvertSymmetryPlane);
    m_planeKind = ValueUI(m_listUI, kPlane);
    m_center = ValueUI(m_listUI, kOptimizeSymmetryPlane);
    m_createCPlane = ValueUI(m_listUI, kCreateCPlaneButton);
    if (m_center) m_center->SetBoolValue(false, true);
    if (m_invert) m_invert->SetBoolValue(false, true);
    if (m_planeKind) m_planeKind->SetIntValue(kPlaneX, true);
    EnableSettingsPersistence();
    (void)m_listUI->SetPersistent(kPlane);
    (void)m_listUI->SetPersistent(kMode);
}

bool KAM_CreateSymmetryControl::ReadToolPlane(KAM_Plane& plane) const { return ::ReadToolPlane(m_tool.Get(), plane); }

void KAM_CreateSymmetryControl::UpdateSymmetryPlane() {
    KAM_Plane base;
    bool haveBase = false;
    const int kind = IntOf(m_planeKind);
    if (kind == kPlaneCPlane) {
        KAM_Plane current;
        const bool haveCurrent = ReadToolPlane(current);
        if (haveCurrent && (!m_hasWrittenPlane || current != m_writtenPlane)) {
            base = current;  // a new pick
            haveBase = true;
        } else if (m_hasBasePlane) {
            base = m_basePlane;
            haveBase = true;
        } else if (haveCurrent) {
            base = current;
            haveBase = true;
        }
    } else {
        // Any other stored kind counts as X = const.
        const KAM_Point3d normal(kind == kPlaneY || kind == kPlaneZ ? 0.0 : 1.0, kind == kPlaneY ? 1.0 : 0.0,
                                 kind == kPlaneZ ? 1.0 : 0.0);
        haveBase = base.CreateFromNormal(KAM_Point3d(0, 0, 0), normal);
    }
    if (!haveBase) return;
    m_basePlane = base;
    m_hasBasePlane = true;
    KAM_Plane plane = base;
    m_planePlaced = true;
    if (IsOn(m_center)) {
        KAM_CreateSymmetryOperator* op = Operator();
        m_planePlaced = op && op->CenterPlaneOnSelection(plane);
    }
    if (IsOn(m_invert) && plane.d != KAM_UNSET_VALUE) (void)plane.Flip();
    ApplyPlaneToTool(plane);
}

void KAM_CreateSymmetryControl::ApplyPlaneToTool(const KAM_Plane& plane) {
    if (!m_tool || !m_tool->GetPlane()) return;
    // Written before the tool's notice, which compares the tool's plane with it.
    m_writtenPlane = plane;
    m_hasWrittenPlane = true;
    ShowPlaneOnTool(m_tool, plane);
}

void KAM_CreateSymmetryControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "UndoRedoDone") m_planePlaced = false;
    } else if (key == kSelectButton) {
        if (IsOn(m_selectButton)) (void)StartSelection(m_selection, false);
    } else if (key == kSelection) {
        // A new selection shows the objects unchanged; the symmetry waits for Apply or OK.
        if (KAM_CreateSymmetryOperator* op = Operator()) op->SetPassThrough(true);
        m_planePlaced = false;
        ForceApply(kStepName, KAM_TransactionApply);
    } else if (key == kPlane || key == kOptimizeSymmetryPlane || key == kInvertSymmetryPlane || key == kPlaneTool) {
        if (m_tool && m_tool->GetUiTool()->GetEvent()) m_tool->GetUiTool()->GetEvent()->SetIntValue(0, false);
        if (!m_pendingApply) {
            m_pendingStepName = kStepName;
            m_storeStateRequest = true;
        }
        m_planePlaced = false;
    } else if (key == kCreateCPlaneButton) {
        CreateConstructionPlane();
    }
    if (!m_planePlaced) UpdateSymmetryPlane();
}

void KAM_CreateSymmetryControl::UpdateEnableStates() {
    SetEnabled(m_center, true);
    SetEnabled(m_invert, IntOf(m_mode) == KAM_CreateSymmetryOperator::kMasterSlave);
    const bool can = m_operator && m_operator->CanExecute(nullptr, KAM_TransactionOk);
    SetButtonEnabled(kAttributeApplyButton, can);
    SetButtonEnabled(kAttributeOkButton, can);
}

void KAM_CreateSymmetryControl::Refresh() {
    UpdateSymmetryPlane();
    if (GetSelector()) (void)StartSelection(m_selection, false);
}

void KAM_CreateSymmetryControl::Close() {
    m_selection.Reset();
    m_selectButton.Reset();
    m_mode.Reset();
    m_planeKind.Reset();
    m_invert.Reset();
    m_center.Reset();
    m_createCPlane.Reset();
    m_tool.Reset();
    KAM_ControlBase::Close();
}

void KAM_RhCreateSymmetryControl::CreateConstructionPlane() {
    KAM_Plane plane;
    if (!ReadToolPlane(plane)) plane.d = KAM_UNSET_VALUE;
    KAM_ConstructionPlaneList planes;
    if (m_cplaneName.IsEmpty()) {
        planes.Collect();
        for (int n = 1;; ++n) {
            const std::wstring candidate = L"Symmetry Plane " + std::to_wstring(n);
            bool taken = false;
            for (int i = 0; i < planes.Count() && !taken; ++i)
                taken = std::wstring(planes.GetName(i).Array() ? planes.GetName(i).Array() : L"") == candidate;
            if (!taken) {
                m_cplaneName = KAM_WString(candidate.c_str());
                break;
            }
        }
    }
    if (!plane.IsValid()) {
        RhinoApp().Print(L"Failed to create CPlane.\n");
        return;
    }
    (void)planes.AddNamedConstructionPlane(plane, m_cplaneName.c_str());
}
