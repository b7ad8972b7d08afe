// The surface chain behind the command framework: KAM_TopologicalSelectionOperator defines the TSS_
// criteria in a command's list, copies them into its chain computation and runs it from the picked
// seed; KAM_TopologicalSelectionControl, owned by a command control, sets up the pick of the seed,
// answers the criteria's changes and keeps their enable rules.
#pragma once

#include "commands/selection/topological_selection_keys.h"
#include "commands/selection/topological_selection.h"
#include "core/base_unknown.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

class KAM_TopologicalSelectionOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_TopologicalSelectionOperator)

public:
    // Owns a new chain computation.
    KAM_TopologicalSelectionOperator();

    // The twelve model parameters of the chain's criteria and seed.
    static void AddParameters(const KAM_ParameterList_ptr& list);
    void ReadCriteria(const KAM_ParameterList_ptr& list);
    // False without a list or a seed; otherwise reads the criteria and grows the chain.
    bool SelectChain(const KAM_ParameterList_ptr& list);

    KAM_TopologicalSelectionOpImpl* GetImpl() const { return m_impl.Get(); }

private:
    KAM_TopologicalSelectionOpImpl_ptr m_impl;
};
KAM_DECLARE_PTR(KAM_TopologicalSelectionOperator);

class KAM_TopologicalSelectionControl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_TopologicalSelectionControl)

public:
    static constexpr int kCreated = 1;
    static constexpr int kPicking = 2;
    static constexpr int kReady = 3;
    static constexpr int kComputing = 4;
    static constexpr int kComputed = 5;

    // The owner is not counted: it owns this control and calls Release in its Close.
    explicit KAM_TopologicalSelectionControl(KAM_ControlBase* owner);

    // True when the key is one of the chain's and was handled.
    bool HandleParameterChange(const KAM_String& key, bool fromUI);
    bool RunSelection();
    void RestartSelection();
    void UpdateEnableStates();
    void DisableInputs();
    // ReleaseAll: lets go of the owner, the lists, the operator and the parameters.
    void ReleaseAll();

    int GetState() const { return m_state; }
    const KAM_TopologicalSelectionOperator_ptr& GetOperator() const { return m_operator; }
    const KAM_SelectionParameter_ptr& GetSelectedSurface() const { return m_selectedSurface; }
    const KAM_DisplayParameterSurface_ptr& GetSeedHighlight() const { return m_seedHighlight; }

private:
    void CreateFeedbackDisplayParameter();
    void AddSelectButtonParameter();
    void CreateParameterUI();
    bool SeedCountWithinLimits() const;

    KAM_ControlBase* m_owner;
    KAM_ParameterListUI_ptr m_listUI;
    KAM_TopologicalSelectionOperator_ptr m_operator;
    int m_state = kCreated;
    KAM_DisplayParameterSurface_ptr m_seedHighlight;
    KAM_ValueParameterUI_ptr m_selectButton;
    KAM_SelectionParameter_ptr m_selectedSurface;
    KAM_ValueParameterUI_ptr m_checkPosition, m_inputPosition, m_checkTangency, m_inputTangency, m_checkAverageNormals,
        m_checkCurvature, m_inputCurvature, m_numberOfPoints, m_checkTransitivity, m_colorDisplay, m_checkShaded;
};
KAM_DECLARE_PTR(KAM_TopologicalSelectionControl);
