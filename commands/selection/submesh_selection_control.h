// KAM_SubmeshSelectionControl: the interactive half of submesh picking, owned by a command control
// that works on a mesh region. It sets up the reference-mesh and point selections with their
// feedback and the tolerance widgets, recomputes the region after each pick or tolerance change and
// keeps the point selection going, so that point after point grows or shrinks the region.
#pragma once

#include "commands/selection/submesh_selection_operator.h"
#include "core/base_unknown.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

class KAM_SubmeshSelectionControl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SubmeshSelectionControl)

public:
    // The owner is not counted: it owns this object and releases it in its Close.
    explicit KAM_SubmeshSelectionControl(KAM_ControlBase* owner);

    void Refresh();
    // True when the key is one of submesh picking's and was handled.
    bool HandleParameterDependencies(const KAM_String& key, bool fromUI);
    void UpdateEnableStates();
    // Starts the point selection once the reference mesh is there, else the mesh selection.
    bool ContinueSelection();
    void AddUIParameters();

    const KAM_SelectionParameter_ptr& GetRefMeshSelection() const { return m_refMesh; }
    const KAM_SelectionParameter_ptr& GetPointSelection() const { return m_point; }
    const KAM_SelectionParameter_ptr& GetResultSelection() const { return m_result; }
    const KAM_SelectionParameter_ptr& GetBoundarySelection() const { return m_boundary; }
    const KAM_SelectionParameter_ptr& GetInverseSelection() const { return m_inverse; }

    bool m_RefMeshChanged = false;
    bool m_LastComputeSucceeded = false;

private:
    static bool IsComplete(const KAM_SelectionParameter_ptr& selection);
    int Mode() const;
    void Compute();
    void RequestStore();
    void ResetPoint();
    void RedrawResults();

    KAM_SubmeshSelectionOperator_ptr m_operator;
    KAM_ControlBase* m_owner;
    KAM_ParameterListUI_ptr m_listUI;
    KAM_ValueParameterUI_ptr m_addTolerance, m_reduceTolerance, m_mode, m_refPointIsValid, m_startRefMesh, m_startPoint,
        m_createInverse;
    KAM_SelectionParameter_ptr m_refMesh, m_point, m_result, m_boundary, m_inverse;
};
KAM_DECLARE_PTR(KAM_SubmeshSelectionControl);

// A region's look on the feedback of selection: the mesh in colour, as wires alone when asked; then
// the selection highlighted.
void ShowMeshRegion(const KAM_SelectionParameter_ptr& selection, int colour, bool wiresOnly);
