// The shaded deviation analysis definition.
#include "analysis/shaded/shaded_deviation_definition.h"

#include "framework/parameters/par_factory.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

KAM_ObjListParameter_ptr FindObjList(const KAM_ParameterList_ptr& list, const char* key) {
    KAM_ParameterBase_ptr p;
    if (!list || !list->FindParameter(key, p, true) || !p) return KAM_ObjListParameter_ptr();
    return KAM_ObjListParameter_ptr(KAM_KindCast<KAM_ObjListParameter>(p.Get()));
}

}  // namespace

KAM_ShadedDistanceAnalysisDefinition::KAM_ShadedDistanceAnalysisDefinition()
    : m_implementation(
          KAM_ShadedDistanceAnalysisDefinitionImpl_ptr::Adopt(new KAM_ShadedDistanceAnalysisDefinitionImpl)) {}

KAM_ShadedDistanceAnalysisDefinition::~KAM_ShadedDistanceAnalysisDefinition() {
    m_implementation = KAM_ShadedDistanceAnalysisDefinitionImpl_ptr();
}

KAM_ParameterList_ptr KAM_ShadedDistanceAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                             const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateDoubleParameter(list, kSdaMinDist, KAM_UNSET_VALUE, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSdaMaxDist, KAM_UNSET_VALUE, 1);
        KAM_ParFactory::CreateBoolParameter(list, kSdaShowMin, false, 1);
        KAM_ParFactory::CreateBoolParameter(list, kSdaShowMax, false, 1);
        (void)KAM_ParFactory::CreateColorBarParameter(list, kSdaColorBar);
        KAM_ParFactory::CreateDoubleParameter(list, kSdaLowerRange, KAM_UNSET_VALUE, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSdaUpperRange, KAM_UNSET_VALUE, 1);
    });
}

bool KAM_ShadedDistanceAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    const KAM_String bar(kSdaColorBar);
    const KAM_String keys[] = {KAM_String(kSdaActivityFlag), KAM_String(kSdaShowMin),
                               KAM_String(kSdaShowMax),      bar,
                               bar + KAM_String("ValuesId"), bar + KAM_String("labelsIds"),
                               KAM_String(kSdaLowerRange),   KAM_String(kSdaUpperRange)};
    for (const KAM_String& k : keys)
        if (key == k) return true;
    return false;
}

void KAM_ShadedDistanceAnalysisDefinition::ClearDisplay(bool redraw) { m_implementation->ClearDisplay(redraw); }

void KAM_ShadedDistanceAnalysisDefinition::SwitchOff() {
    if (m_implementation->m_analysisMode) m_implementation->m_analysisMode->DisableForAllObjects();
    ClearDisplay(true);
}

bool KAM_ShadedDistanceAnalysisDefinition::Calculate(int transactionMode) {
    if (IsActive()) return CalculateWithList(GetParameterList(), transactionMode);
    SwitchOff();
    return true;
}

bool KAM_ShadedDistanceAnalysisDefinition::CalculateFromCommandList(bool clear,
                                                                    const KAM_Transaction_ptr& transaction) {
    const KAM_ParameterList_ptr sub = clear ? KAM_ParameterList_ptr() : GetSubList(kSdaParList, transaction);
    if (!sub || !IsActive()) {
        SwitchOff();
        return true;
    }
    ApplyColorRange(sub);
    KAM_FeatureList references = NewFeatureList(10);
    CollectGroupFeatures(1, transaction, references);
    if (references.GetCount() == 0) return false;
    KAM_FeatureList objects = NewFeatureList(10);
    CollectGroupFeatures(0, transaction, objects);
    return m_implementation->CalculateForFeature(objects, references[0]);
}

void KAM_ShadedDistanceAnalysisDefinition::GetSelectionLists(KAM_ObjListParameter_ptr& objects,
                                                             KAM_ObjListParameter_ptr& references) const {
    objects = FindObjList(GetParameterList(), kSdaSelectedObjects);
    references = FindObjList(GetParameterList(), kSdaSelectedReferenceObjects);
}

void KAM_ShadedDistanceAnalysisDefinition::ApplyColorRange(const KAM_ParameterList_ptr& list) {
    KAM_ShadedDistanceAnalysisDefinitionImpl& impl = *m_implementation;
    const double upper = list ? list->GetDoubleValue(kSdaUpperRange) : 0.0;
    const double lower = list ? list->GetDoubleValue(kSdaLowerRange) : 0.0;
    if (upper >= lower) {
        impl.m_lower = lower;
        impl.m_upper = upper;
    }
    impl.m_showMinimum = list && list->GetBoolValue(kSdaShowMin);
    impl.m_showMaximum = list && list->GetBoolValue(kSdaShowMax);
}

bool KAM_ShadedDistanceAnalysisDefinition::CalculateWithList(const KAM_ParameterList_ptr& list, int mode) {
    ApplyColorRange(list);
    KAM_ObjListParameter_ptr objectList, referenceList;
    GetSelectionLists(objectList, referenceList);
    KAM_FeatureList objects = NewFeatureList(10);
    if (objectList)
        for (int i = 0; i < objectList->GetFeatures().GetCount(); ++i) objects.Append(objectList->GetFeatures()[i]);
    const KAM_FeatureObj_ptr reference = referenceList ? referenceList->GetObject(0) : KAM_FeatureObj_ptr();
    const bool result = m_implementation->CalculateForFeature(objects, reference);
    if (result && mode != 1) WriteRange(mode == 5);
    return result;
}

void KAM_ShadedDistanceAnalysisDefinition::WriteRange(bool dispatch) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    const double mn = m_implementation->m_minimum, mx = m_implementation->m_maximum;
    list->SetDoubleValue(kSdaMinDist, mn, false);
    list->SetDoubleValue(kSdaMaxDist, mx, false);
    if (list->GetDoubleValue(kSdaLowerRange) == KAM_UNSET_VALUE ||
        list->GetDoubleValue(kSdaUpperRange) == KAM_UNSET_VALUE) {
        list->SetDoubleValue(kSdaLowerRange, mn, false);
        list->SetDoubleValue(kSdaUpperRange, mx, false);
    }
    if (dispatch) list->DispatchModified();
}

void KAM_ShadedDistanceAnalysisDefinition::BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI) {
    KAM_MakeCommandSubListUI(commandUI, kSdaParList, kSdaActivityFlag, [&](const KAM_ParameterListUI_ptr& sub) {
        (void)KAM_ParFactory::CreateBoolParameterUI(sub, kSdaShowMin, false);
        (void)KAM_ParFactory::CreateBoolParameterUI(sub, kSdaShowMax, false);
        (void)KAM_ParFactory::CreateColorBarParameterUI(sub, kSdaColorBar);
        for (const char* key : {kSdaLowerRange, kSdaUpperRange}) {
            const KAM_ParameterBase_ptr p = KAM_ParFactory::CreateDoubleParameterUI(sub, key, KAM_UNSET_VALUE);
            if (auto* ui = KAM_KindCast<KAM_ValueParameterUI>(p.Get())) ui->SetRealRange(-100.0, 100.0, 0.01);
        }
    });
}
