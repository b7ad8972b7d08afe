// KAM_CreateSymmetryControl: the Create Symmetry command's control. It binds the dialog, keeps the
// plane tool on the plane the options describe (X, Y or Z = const through the origin, or a picked
// construction plane; centred on the first object, flipped by Invert Plane) and computes only at
// Apply or OK: a new selection shows the objects unchanged. KAM_RhCreateSymmetryControl adds the
// named construction plane of the current symmetry plane.
#pragma once

#include "commands/symmetry/create_symmetry_operator.h"
#include "commands/symmetry/symmetry_plane_tool.h"
#include "core/wstring.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"

class KAM_CreateSymmetryControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_CreateSymmetryControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_CmdControlBase::KAM_CmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    virtual void CreateConstructionPlane() {}

    // Places the plane from the options and writes it into the tool.
    void UpdateSymmetryPlane();
    void ApplyPlaneToTool(const KAM_Plane& plane);

    bool IsPlanePlaced() const { return m_planePlaced; }
    const KAM_WString& GetConstructionPlaneName() const { return m_cplaneName; }

protected:
    KAM_CreateSymmetryOperator* Operator() const;
    bool ReadToolPlane(KAM_Plane& plane) const;

    KAM_WString m_cplaneName;
    bool m_planePlaced = false;
    KAM_SelectionParameter_ptr m_selection;
    KAM_ValueParameterUI_ptr m_selectButton, m_mode, m_planeKind, m_invert, m_center, m_createCPlane;
    KAM_UiPlaneToolParameterAccess_ptr m_tool;
    // The plane of the last placing before centring and flipping, and the plane then written into the
    // tool. For the CPlane kind a tool plane other than the written one is a new pick and becomes the
    // base; otherwise the base stays, so Invert Plane flips the tool's plane once however often the
    // plane is placed.
    KAM_Plane m_basePlane;
    bool m_hasBasePlane = false;
    KAM_Plane m_writtenPlane;
    bool m_hasWrittenPlane = false;
};
KAM_DECLARE_PTR(KAM_CreateSymmetryControl);

class KAM_RhCreateSymmetryControl : public KAM_CreateSymmetryControl {
    KAM_DECLARE_KIND(KAM_RhCreateSymmetryControl, "KAM_CreateSymmetryControl", "KAM_CmdControlBase", "KAM_ControlBase",
                     "KAM_EventSubscriber")

public:
    using KAM_CreateSymmetryControl::KAM_CreateSymmetryControl;
    // Stores the tool's plane as "Symmetry Plane N", N the first number no view or named plane bears;
    // the name found at the first press is kept for the rest of the run.
    void CreateConstructionPlane() override;
};
KAM_DECLARE_PTR(KAM_RhCreateSymmetryControl);
