// KAM_AlignSymmetryPlaneControl: the Align to Symmetry Plane command's control. It places the plane
// through the selection's centre (X, Y or Z = 0, or a chosen construction plane), keeps in the
// selection only the curves with an end and the surfaces with an edge within the maximum distance of
// it, lists the others as not considered with a distance line each, can take every curve and surface
// of the document, and shows the mirror images on demand. Aligning waits for Apply, OK, the blend
// factor or its switch.
#pragma once

#include "commands/symmetry/align_symmetry_plane_operator.h"
#include "commands/symmetry/symmetry_plane_tool.h"
#include "display/host/display.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"

class KAM_Surface;

class KAM_AlignSymmetryPlaneControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_AlignSymmetryPlaneControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_CmdControlBase::KAM_CmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    void ApplyPlaneToTool(const KAM_Plane& plane);
    void PlaceSymmetryPlane();
    void SelectAllCandidates();
    void ClassifySelection();
    // The corner nearest the plane and the nearer of its two neighbours: their absolute distances and
    // points (exchanged when the distances are equal).
    void MeasureSurfaceToPlane(const KAM_Surface& surface, double& nearest, double& second, KAM_Point3d& nearPoint,
                               KAM_Point3d& farPoint) const;

    const KAM_Plane& GetSymmetryPlane() const { return m_plane; }
    const KAM_Display& GetDistanceDisplay() const { return m_distanceLines; }

private:
    void Rebuild(const KAM_String& key);
    // The reactions to the UI's edits, by key (a table in HandleParameterDependencies).
    void StartMainSelection(const KAM_String& key, bool runnable);
    void OnRebuild(const KAM_String& key, bool runnable);
    void OnSelectAll(const KAM_String& key, bool runnable);
    void OnPlane(const KAM_String& key, bool runnable);
    void OnDisplayPhantoms(const KAM_String& key, bool runnable);
    void OnBlendFactor(const KAM_String& key, bool runnable);
    KAM_AlignSymmetryPlaneOperator* Operator() const;

    KAM_Plane m_plane;
    KAM_SelectionParameter_ptr m_selection, m_notConsidered, m_mirrored;
    KAM_ValueParameterUI_ptr m_selectButton, m_selectAll, m_tolerance, m_continuity, m_blendFactor, m_blendCheck,
        m_planeKind, m_displayPhantoms;
    KAM_UiPlaneToolParameterAccess_ptr m_tool;
    KAM_Display m_distanceLines;
};
KAM_DECLARE_PTR(KAM_AlignSymmetryPlaneControl);
