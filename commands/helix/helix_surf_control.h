// KAM_HelixSurfControl: the Helix Surface command's control. It sets up the profile and stop-point
// selections, the axis arrow and the two profile-limit handles, keeps them and the parameters in step,
// suggests axes (from the profile alone, or so that the sweep ends at a body stop point), connects
// the axis with named construction planes, and triggers the step "HelixSurf".
#pragma once

#include "commands/helix/helix_surf_operator.h"
#include "core/wstring.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_HelixSurfControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_HelixSurfControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_HelixSurfControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);
    ~KAM_HelixSurfControl() override;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    // The limit handles at the profile's ends, or projected onto it, shown while a curve is picked.
    void UpdatePositionTools(bool placeAtEnds);
    void TakeStopPoint();
    // True when an axis (with the stop point in use: also range and lift angle) was written.
    bool SuggestAxis();
    // A named construction plane through the axis point with the axis as normal, "HSC-CPlane 0N".
    bool CreateConstructionPlane();
    // The axis from the construction plane at index of the views' and named planes; outside: nothing.
    void ApplyConstructionPlane(int index);

private:
    // One row a key: its reaction, for the side of keys that come in two.
    struct Reaction {
        const char* key;
        int side;
        void (KAM_HelixSurfControl::*react)(int side);
    };
    static const Reaction kModelReactions[];
    static const Reaction kUiReactions[];
    void FollowStep(int);
    void ShowDeviation(int);
    void FollowCurve(int);
    void FollowAxisPoint(int);
    void FollowAxisDirection(int);
    void FollowPosition(int side);
    void PickCurve(int);
    void TakeCurve(int);
    void PickStopPoint(int);
    void TakePickedStopPoint(int);
    void MoveAxisPoint(int);
    void TurnAxis(int);
    void TakeAxisType(int);
    void NewConstructionPlane(int);
    void SuggestAxisAndApply(int);
    void TakeUseStopPoint(int);
    void TakeStopPointValue(int);
    void ApplySetting(int);
    // A limit handle dragged in the views: its value, the axis with the stop point in use, the step.
    void DragLimit(int side);

    void Apply(int mode);
    void SetArrow(const KAM_Point3d& origin, const KAM_Point3d& direction, bool dispatch);
    int IntOf(const KAM_ValueParameterUI_ptr& p) const { return p ? p->GetIntValue() : 0; }
    bool IsOn(const KAM_ValueParameterUI_ptr& p) const { return p && p->GetBoolValue(); }
    bool CurvePicked() const;

    KAM_SelectionParameter_ptr m_curveSelection, m_stopPointSelection;
    KAM_ValueParameterUI_ptr m_selectCurve, m_selectStopPoint, m_pointOnAxis, m_typeOfAxis, m_directionOfAxis,
        m_createCPlane, m_selectCPlane, m_suggestAxis, m_useStopPoint, m_stopPoint, m_liftAngle, m_from, m_to,
        m_deviationFlag;
    KAM_ValueParameterUI_ptr m_positions[2];
    KAM_UiPointToolParameterAccess_ptr m_pointTools[2];
    KAM_UiVectorToolParameterAccess_ptr m_arrow;
    int m_lastTool = 0;
    KAM_HelixSurfOperator_ptr m_helix;
};
KAM_DECLARE_PTR(KAM_HelixSurfControl);

// The first of "HSC-CPlane 01" to "HSC-CPlane 09" no named construction plane of the active document
// bears; false (name emptied) when all nine are taken.
class CRhinoDocProperties;
bool FindFreeHelixCPlaneName(const CRhinoDocProperties& properties, KAM_WString& name);
