// KAM_ModelingCmdOperatorBase: the operator of commands that deform existing geometry, with its step
// cycle from input geometry to output features and its in-place commit.
#pragma once

#include "framework/commands/cmd_operator_base.h"
#include "kernel/base/geometry.h"

class KAM_ModelingCmdOperatorBase : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_ModelingCmdOperatorBase, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    // Reference step types
    static constexpr int kCompareWithInput = 1;
    static constexpr int kCompareWithStep = 3;

    void Close() override;
    // The step cycle. 2 when CanExecute refuses or an input gives no kernel geometry: output i must
    // stand for input i, so a step never runs on a list it cannot pair.
    int Execute(int mode) override;
    // Replaces the inputs in place by the output geometry, one undo record named after the command.
    void CommitResults(const KAM_WString& commandName) override;
    void ClearResults() override;
    void OnUndoRedo(int stepResult) override;
    // Each output geometry is its input's, or a NURBS curve or surface equal to it in every value.
    bool HoldsOnlyInput() const override;
    static bool IsUnchanged(const KAM_Geometry3d* input, const KAM_Geometry3d* output);
    virtual void CollectInputGeometry();
    virtual int CopyInputToOutput();
    virtual int Compute(int mode) = 0;

    // Empties geometries, then appends the kernel geometry of each feature that has one.
    static void CollectGeometry(const KAM_FeatureList& features, KAM_Geometry3dList& geometries);
    // True when every feature is present and has kernel geometry.
    static bool AllGiveGeometry(const KAM_FeatureList& features);
    void BindComparisonParameters(const KAM_String& typeKey, const KAM_String& stepKey);
    void GetComparisonGeometry(KAM_Geometry3dList& out) const;
    void UpdateComparisonStep();

    bool GetPassThrough() const { return m_passThrough; }
    void SetPassThrough(bool on) { m_passThrough = on; }
    KAM_Geometry3dList& GetOutputGeometry() { return m_outputGeometry; }
    KAM_Geometry3dList& GetInputGeometry() { return m_inputGeometry; }

protected:
    bool m_passThrough = false;
    KAM_ValueParameter_ptr m_referenceStepType;
    KAM_ValueParameter_ptr m_referenceStep;
    KAM_Geometry3dList m_outputGeometry{10};
    KAM_Geometry3dList m_inputGeometry{10};
};
KAM_DECLARE_PTR(KAM_ModelingCmdOperatorBase);
