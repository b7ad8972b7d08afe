// The Surface Chain Selection command's operator and control. The operator's list
// "KAMSurfaceChainSelection" holds the TSS_ criteria and the seed; it computes nothing itself. The
// control owns the topological control: it collects the document's surfaces when the run starts,
// computes and highlights the chain at Apply and selects it in the document at OK.
#pragma once

#include "commands/selection/topological_selection_control.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"

class KAM_SurfaceChainSelectionOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_SurfaceChainSelectionOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    void Close() override;
    // 0 with a seed, else 2; the chain is computed by the control.
    int Execute(int mode) override;
    bool MakesResults() const override { return false; }  // OK selects the chain
    void DefineParameters() override;
    bool CanExecute(const char* stepName, int mode) override;
    void FetchParameters();

private:
    KAM_ObjListParameter_ptr m_selectedSurface;
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_SurfaceChainSelectionOperator);

class KAM_SurfaceChainSelectionControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_SurfaceChainSelectionControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_CmdControlBase::KAM_CmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    void OnApply() override;
    void OnOk() override;

    const KAM_TopologicalSelectionControl_ptr& GetTopologicalControl() const { return m_topological; }

private:
    KAM_TopologicalSelectionControl_ptr m_topological;
};
KAM_DECLARE_PTR(KAM_SurfaceChainSelectionControl);
