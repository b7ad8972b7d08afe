// KAM_ModelingCmdOperatorBase: step cycle, pass-through, comparison geometry and the in-place commit.
#include "framework/commands/modeling_cmd_operator_base.h"

#include "document/wrappers/feature_converter.h"
#include "framework/commands/transaction_manager.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"

namespace {

KAM_FeatureList InputFeatures(const KAM_ObjListParameter_ptr& inputList) {
    KAM_FeatureList inputs;
    if (inputList) inputs = inputList->GetFeatures();
    return inputs;
}

}  // namespace

void KAM_ModelingCmdOperatorBase::Close() {
    ClearResults();
    KAM_CmdOperatorBase::Close();
}

void KAM_ModelingCmdOperatorBase::CollectGeometry(const KAM_FeatureList& features, KAM_Geometry3dList& geometries) {
    geometries.Clear();
    for (const KAM_FeatureObj_ptr& f : features)
        if (f)
            if (KAM_Geometry3d_ptr g = f->GetKernelGeometry()) geometries.Append(g);
}

bool KAM_ModelingCmdOperatorBase::AllGiveGeometry(const KAM_FeatureList& features) {
    for (const KAM_FeatureObj_ptr& f : features)
        if (!f || !f->GetKernelGeometry()) return false;
    return true;
}

int KAM_ModelingCmdOperatorBase::Execute(int mode) {
    if (!CanExecute(nullptr, mode)) return kStepNothingDone;
    const KAM_FeatureList inputs = InputFeatures(m_inputList);
    if (!AllGiveGeometry(inputs)) return kStepNothingDone;
    const KAM_Geometry3dList kept = m_outputGeometry;
    const int result = m_passThrough ? CopyInputToOutput() : Compute(mode);
    if (result != kStepDone) {
        m_outputGeometry = kept;
        return result;
    }
    m_outputFeatures.Clear();
    m_surplusFeatures.Clear();
    for (int i = m_outputGeometry.GetCount(); i < inputs.GetCount(); ++i) m_surplusFeatures.Append(inputs[i]);
    for (int i = 0; i < m_outputGeometry.GetCount(); ++i) {
        const KAM_Geometry_ptr geometry(m_outputGeometry[i]);
        KAM_FeatureObj_ptr made = i < inputs.GetCount() ? CreateFeatureFromGeometryLike(inputs[i], geometry, true)
                                                        : CreateFeatureFromGeometry(geometry);
        if (made) m_outputFeatures.Append(made);
    }
    UpdateComparisonStep();
    return kStepDone;
}

void KAM_ModelingCmdOperatorBase::UpdateComparisonStep() {
    if (!m_referenceStepType || !m_referenceStep) return;
    const int type = m_referenceStepType->GetIntValue();
    if (type == kCompareWithInput)
        m_referenceStep->SetIntValue(0, true);
    else if (type != kCompareWithStep && m_transactionManager)
        m_referenceStep->SetIntValue(m_transactionManager->GetCurrentIndex(), true);
}

void KAM_ModelingCmdOperatorBase::CommitResults(const KAM_WString& commandName) {
    KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    if (!m_inputList || !access) return;
    KAM_FeatureList inputs = InputFeatures(m_inputList);
    // Inputs that give no kernel geometry cannot be paired with the output geometry.
    if (!AllGiveGeometry(inputs)) return;
    const wchar_t* undoName = commandName.c_str();
    const bool select = KAM_FeatureOptions::Instance()->GetSelectResults() != 0;
    KAM_FeatureList oldBreps, newBreps;
    const bool rebuilds =
        CollectReplacedFeatures(oldBreps, newBreps, inputs) > 0 && oldBreps.GetCount() == newBreps.GetCount();
    KAM_GeometryList geometries;
    for (const KAM_Geometry3d_ptr& g : m_outputGeometry) geometries.Append(KAM_Geometry_ptr(g));
    KAM_FeatureList committed;
    access->ReplaceResultGeometries(inputs, geometries, committed, select, undoName, true, !rebuilds);
    if (!IsEqual(inputs, m_inputList->GetFeatures())) {
        KAM_ObjListParameter_ptr replacement = m_inputList;
        replacement->Clear(false);
        replacement->AddObjects(inputs);
        replacement->SetModified(false);
    }
    m_outputFeatures = committed;
    if (rebuilds) {
        KAM_FeatureList rebuiltOut;
        access->ReplaceResultFeatures(oldBreps, newBreps, rebuiltOut, false, undoName, false, true);
    }
}

void KAM_ModelingCmdOperatorBase::ClearResults() {
    m_outputFeatures.Clear();
    m_outputGeometry.Clear();
}

bool KAM_ModelingCmdOperatorBase::IsUnchanged(const KAM_Geometry3d* input, const KAM_Geometry3d* output) {
    if (!input || !output) return false;
    if (input == output) return true;
    const auto* a = KAM_KindCast<KAM_NurbsCurve3d>(input);
    const auto* b = KAM_KindCast<KAM_NurbsCurve3d>(output);
    if (a && b) return a->Engine().IsEqual(b->Engine(), 0.0);
    const auto* s = KAM_KindCast<KAM_NurbsSurface>(input);
    const auto* r = KAM_KindCast<KAM_NurbsSurface>(output);
    return s && r && s->IsEqual(*r, 0.0);
}

bool KAM_ModelingCmdOperatorBase::HoldsOnlyInput() const {
    if (m_outputGeometry.IsEmpty() || m_outputGeometry.GetCount() != m_inputGeometry.GetCount()) return false;
    for (int i = 0; i < m_outputGeometry.GetCount(); ++i)
        if (!IsUnchanged(m_inputGeometry[i].Get(), m_outputGeometry[i].Get())) return false;
    return true;
}

void KAM_ModelingCmdOperatorBase::OnUndoRedo(int) {
    if (!m_outputFeatures.IsEmpty()) CollectGeometry(m_outputFeatures, m_outputGeometry);
    if (m_parameterList) m_parameterList->DispatchModified();
}

void KAM_ModelingCmdOperatorBase::CollectInputGeometry() {
    if (!m_inputList) return;
    CollectGeometry(m_inputList->GetFeatures(), m_inputGeometry);
}

int KAM_ModelingCmdOperatorBase::CopyInputToOutput() {
    CollectInputGeometry();
    if (m_inputList && m_inputList->GetCount() > 0) m_resultFeature = m_inputList->GetObject(0);
    m_outputGeometry = m_inputGeometry;
    m_passThrough = false;
    return kStepDone;
}

void KAM_ModelingCmdOperatorBase::BindComparisonParameters(const KAM_String& typeKey, const KAM_String& stepKey) {
    if (!m_parameterList) return;
    KAM_ParameterBase_ptr found;
    m_referenceStepType.Reset();
    m_referenceStep.Reset();
    if (m_parameterList->FindParameter(typeKey, found, true)) m_referenceStepType = found;
    if (m_parameterList->FindParameter(stepKey, found, true)) m_referenceStep = found;
}

void KAM_ModelingCmdOperatorBase::GetComparisonGeometry(KAM_Geometry3dList& out) const {
    const int step = m_referenceStep ? m_referenceStep->GetIntValue() : -1;
    const int type = m_referenceStepType ? m_referenceStepType->GetIntValue() : 0;
    const auto duplicates = [&] {
        out.Clear();
        for (const KAM_Geometry3d_ptr& g : m_inputGeometry)
            out.Append(g ? KAM_Geometry3d_ptr(g->Duplicate()) : KAM_Geometry3d_ptr());
    };
    if (!m_referenceStep || step < 0) {
        out = m_outputGeometry;
    } else if (step == 0 || type == kCompareWithInput) {
        duplicates();
    } else if (type == kCompareWithStep) {
        KAM_Transaction_ptr t =
            m_transactionManager ? m_transactionManager->GetTransaction(step) : KAM_Transaction_ptr();
        if (t)
            CollectGeometry(t->GetResults(), out);
        else
            out = m_outputGeometry;
    } else {
        out = m_outputGeometry;
    }
}
