// KAM_DynSketchControl and KAM_PointSketchControl: the controls of the two sketch commands. They run
// the stroke or point picking, the selection of curves taken into the sketch, the projection base,
// the end-point tools and the instant deviation against the base, and turn each change into a step.
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/sketch/sketch_operators.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/projection_base.h"
#include "framework/parameters/selection_parameter.h"

class KAM_DynSketchControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_DynSketchControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_DynSketchControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);
    ~KAM_DynSketchControl() override;

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    bool UpdateDisplayObjects(bool redraw) override;
    virtual void UpdateAnalysisUI(const KAM_String& key);
    virtual void UpdateDeviationState(bool fromSwitch);
    virtual bool HandleAnalysisParameter(const KAM_String& key, bool& handled);

    // The global base is active, holds objects and the user wants it; with apply the reference list
    // follows it and "PointSketchCheckProjection" takes the answer.
    bool UpdateProjectionState(bool apply);
    bool IsProjectionBaseUsable() const;
    void RestartPointSelection(bool start);
    void RefreshToolReferences();
    void RefreshToolStates();
    void OnGlobalProjectionBaseEvent(const KAM_GlobalProjectionBaseEvent& event);

    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviation; }
    // The run's operator as the sketch operator it is; null before the run has one.
    KAM_DynSketchOperator* Sketch() const;

protected:
    // One row a key of the edits and its reaction, which answers whether the enable states and the
    // analysis' options follow.
    struct Reaction {
        const char* key;
        bool (KAM_DynSketchControl::*react)();
    };
    static const Reaction kUiReactions[];
    bool TakeSelectButton();
    bool TakePoints();
    bool PickCurves();
    bool TakeCurves();
    bool TakeColor();
    bool TakeUseProjectionBase();
    bool TakeToolArray();

    virtual bool IsPointByPoint() const { return false; }
    virtual void SetPrompt();
    void HandleToolArray();
    KAM_ValueParameterUI_ptr UI(const char* key) const;

    KAM_ValueParameterUI_ptr m_selectButton, m_curveSelectButton, m_checkProjection, m_useProjectionBase,
        m_pixelTolerance, m_maxDegree, m_blendLaw, m_color, m_colorArray, m_pointsInitialized, m_overSketch,
        m_deviationOptionsButton, m_deviationSwitch, m_deviationActivity;
    KAM_SelectionParameter_ptr m_points, m_curves, m_reference;
    KAM_ParameterArrayUI_ptr m_toolArray;
    KAM_DeviationAnalysisDefinition_ptr m_deviation;
    bool m_subscribed = false;
};
KAM_DECLARE_PTR(KAM_DynSketchControl);

class KAM_PointSketchControl : public KAM_DynSketchControl {
    KAM_DECLARE_KIND(KAM_PointSketchControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_DynSketchControl::KAM_DynSketchControl;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;

protected:
    bool IsPointByPoint() const override { return true; }
    void SetPrompt() override;
};
KAM_DECLARE_PTR(KAM_PointSketchControl);
