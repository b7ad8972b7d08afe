// Small operators over the host wrappers for the end-to-end run tests: offsets of picked curves by a
// distance parameter, as a modelling operator and as a plain one with a keep-input switch.
#pragma once

#include "framework/commands/modeling_cmd_operator_base.h"
#include "document/wrappers/feature_converter.h"
#include "kernel/base/xform.h"
#include "tests/support/command_fixtures.h"

namespace command_fixture {

inline KAM_Geometry3d_ptr Shifted(const KAM_Geometry3d_ptr& g, double dz) {
    if (!g) return {};
    KAM_Geometry3d_ptr copy(g->Duplicate());
    KAM_Xform shift;
    shift.m[2][3] = dz;
    if (!copy || !copy->Transform(shift)) return {};
    return copy;
}

// Offsets each picked curve along z by "Distance" (the curves lie in planes z = const); keeps at most
// maxOutputs of them, and adds extraOutputs offsets of the first.
class OffsetOperator : public KAM_ModelingCmdOperatorBase {
public:
    OffsetOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = OffsetList(1.0);
        SetInputParameter("Curves");
        RegisterInputRecord("Curves", 0.001);
    }
    bool CanExecute(const char*, int) override { return m_inputList && m_inputList->GetCount() > 0; }
    int Compute(int) override {
        CollectInputGeometry();
        const double d = m_parameterList->GetDoubleValue("Distance");
        m_outputGeometry.Clear();
        for (int i = 0; i < m_inputGeometry.GetCount() && i < maxOutputs; ++i) {
            KAM_Geometry3d_ptr shifted = Shifted(m_inputGeometry[i], d);
            if (!shifted) return 3;
            m_outputGeometry.Append(shifted);
        }
        for (int e = 0; e < extraOutputs && !m_inputGeometry.IsEmpty(); ++e)
            m_outputGeometry.Append(Shifted(m_inputGeometry[0], d + 10.0 * (e + 1)));
        return kStepDone;
    }
    int maxOutputs = 1 << 20;
    int extraOutputs = 0;  // further offsets of the first input, 10 apart
};

// The same offsets as free features, with the keep-input switch; inputs may be edges of breps, whose
// results are curves.
class OffsetCopyOperator : public KAM_CmdOperatorBase {
public:
    OffsetCopyOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = OffsetList(1.0);
        DefineKeepInputParameter("Curves");
        RegisterInputRecord("Curves", 0.001);
    }
    int Execute(int) override {
        if (!m_inputList || m_inputList->GetCount() == 0) return kStepNothingDone;
        const double d = m_parameterList->GetDoubleValue("Distance");
        m_outputFeatures.Clear();
        for (const KAM_FeatureObj_ptr& input : m_inputList->GetFeatures()) {
            KAM_Geometry3d_ptr shifted = Shifted(input ? input->GetKernelGeometry() : KAM_Geometry3d_ptr(), d);
            KAM_FeatureObj_ptr made =
                shifted ? CreateFeatureFromGeometry(KAM_Geometry_ptr(shifted)) : KAM_FeatureObj_ptr();
            if (!made) return 3;
            m_outputFeatures.Append(made);
        }
        if (!m_inputList->GetFeatures().IsEmpty()) m_resultFeature = m_inputList->GetObject(0);
        return kStepDone;
    }
};

}  // namespace command_fixture
