// The shaded normal curvature analysis definition.
#include "analysis/shaded/shaded_normal_curvature_definition.h"

#include <cmath>

#include "framework/parameters/par_factory.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

constexpr double kRadiusZero = 1.1920928955078125e-07;  // 2^-23
constexpr double kLargest = 1.7976931348623157e308;

double Radius(double v) { return std::fabs(v) < kRadiusZero ? kLargest : 1.0 / std::fabs(v); }
double Snap6(double x) { return std::floor(x * 1000000.0 + 0.5) / 1000000.0; }

const char* const kRecalculationKeys[] = {kSncActivityFlag, kSncMode,       kSncCurveCount,
                                          kSncCurveIndent,  kSncEvalCount,  kSncScaleMin,
                                          kSncScaleMax,     kSncLowerRange, kSncUpperRange};

const char* const kUnsetKeys[] = {kSncMinValueRange,  kSncMidValue1,      kSncMidValue2,      kSncMidValue3,
                                  kSncMaxValueRange,  "SNC_RadiusValue0", "SNC_RadiusValue1", "SNC_RadiusValue2",
                                  "SNC_RadiusValue3", "SNC_RadiusValue4", kSncScaleMin,       kSncScaleMax,
                                  kSncLowerRange,     kSncUpperRange};

KAM_ObjListParameter_ptr FindObjList(const KAM_ParameterList_ptr& list, const char* key) {
    KAM_ParameterBase_ptr p;
    if (!list || !list->FindParameter(key, p, true) || !p) return KAM_ObjListParameter_ptr();
    return KAM_ObjListParameter_ptr(KAM_KindCast<KAM_ObjListParameter>(p.Get()));
}

}  // namespace

KAM_ShadedNormalCurvatureAnalysisDefinition::KAM_ShadedNormalCurvatureAnalysisDefinition()
    : m_implementation(KAM_ShadedNormalCurvatureAnalysisDefinitionImpl_ptr::Adopt(
          new KAM_ShadedNormalCurvatureAnalysisDefinitionImpl)) {}

KAM_ShadedNormalCurvatureAnalysisDefinition::~KAM_ShadedNormalCurvatureAnalysisDefinition() {
    m_implementation = KAM_ShadedNormalCurvatureAnalysisDefinitionImpl_ptr();
}

KAM_ParameterList_ptr KAM_ShadedNormalCurvatureAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                                    const KAM_String& listName,
                                                                                    bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateIntParameter(list, kSncMode, kNormalCurvatureConnectingMode, 1);
        KAM_ParFactory::CreateIntParameter(list, kSncCurveCount, 10, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSncCurveIndent, 0.0, 1);
        KAM_ParFactory::CreateIntParameter(list, kSncEvalCount, 20, 1);
        (void)KAM_ParFactory::CreateColorBarParameter(list, kSncColorBar);
        for (const char* key : kUnsetKeys) KAM_ParFactory::CreateDoubleParameter(list, key, KAM_UNSET_VALUE, 1);
    });
}

bool KAM_ShadedNormalCurvatureAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    for (const char* k : kRecalculationKeys)
        if (key == KAM_String(k)) return true;
    return false;
}

void KAM_ShadedNormalCurvatureAnalysisDefinition::ClearDisplay(bool redraw) { m_implementation->ClearDisplay(redraw); }

bool KAM_ShadedNormalCurvatureAnalysisDefinition::Calculate(int transactionMode) {
    if (IsActive()) return CalculateWithList(GetParameterList(), transactionMode);
    ClearDisplay(true);
    return true;
}

bool KAM_ShadedNormalCurvatureAnalysisDefinition::CalculateFromCommandList(bool clear,
                                                                           const KAM_Transaction_ptr& transaction) {
    if (!clear && GetSubList(kSncParList, transaction) && IsActive()) return CalculateWithList(GetParameterList(), 0);
    ClearDisplay(true);
    return true;
}

void KAM_ShadedNormalCurvatureAnalysisDefinition::GetSelectionLists(KAM_ObjListParameter_ptr& surfaces,
                                                                    KAM_ObjListParameter_ptr& curves) const {
    surfaces = FindObjList(GetParameterList(), kSncSurfaceSelection);
    curves = FindObjList(GetParameterList(), kSncCurveSelection);
}

void KAM_ShadedNormalCurvatureAnalysisDefinition::TransferSettings(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl& impl = *m_implementation;
    impl.m_mode = list->GetIntValue(kSncMode);
    const int count = list->GetIntValue(kSncCurveCount);
    if (count > 1) impl.m_curveCount = count;
    const double indent = list->GetDoubleValue(kSncCurveIndent);
    if (indent >= 0.0 && indent <= 0.25) impl.m_indent = indent;
    const int evaluations = list->GetIntValue(kSncEvalCount);
    if (evaluations > 1) impl.m_evaluationCount = evaluations;
    const double lower = list->GetDoubleValue(kSncLowerRange), upper = list->GetDoubleValue(kSncUpperRange);
    if (upper >= lower) {
        impl.m_lower = lower;
        impl.m_upper = upper;
    }
}

bool KAM_ShadedNormalCurvatureAnalysisDefinition::CalculateWithList(const KAM_ParameterList_ptr& list, int mode) {
    TransferSettings(list);
    KAM_ObjListParameter_ptr surfaceList, curveList;
    GetSelectionLists(surfaceList, curveList);
    KAM_FeatureList surfaces = NewFeatureList(10), curves = NewFeatureList(10);
    if (surfaceList)
        for (int i = 0; i < surfaceList->GetFeatures().GetCount(); ++i) surfaces.Append(surfaceList->GetFeatures()[i]);
    if (curveList)
        for (int i = 0; i < curveList->GetFeatures().GetCount(); ++i) curves.Append(curveList->GetFeatures()[i]);
    const bool result = m_implementation->Calculate(surfaces, curves);
    if (result && mode != 1) UpdateScaleValues(mode == 5);
    return result;
}

void KAM_ShadedNormalCurvatureAnalysisDefinition::UpdateScaleValues(bool dispatch) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    const double mn = m_implementation->m_minimum, mx = m_implementation->m_maximum;
    const double q = (mx - mn) * 0.25;
    const double values[5] = {mn, mn + q, mn + 2.0 * q, mn + 3.0 * q, mx};
    const char* const valueKeys[5] = {kSncMinValueRange, kSncMidValue1, kSncMidValue2, kSncMidValue3,
                                      kSncMaxValueRange};
    for (int i = 0; i < 5; ++i) {
        list->SetDoubleValue(valueKeys[i], values[i], false);
        list->SetDoubleValue(kSncRadiusValue[i], Radius(values[i]), false);
    }
    const double scaleMin = list->GetDoubleValue(kSncScaleMin), scaleMax = list->GetDoubleValue(kSncScaleMax);
    if (scaleMin == KAM_UNSET_VALUE || mn < scaleMin) list->SetDoubleValue(kSncScaleMin, Snap6(mn), false);
    if (scaleMax == KAM_UNSET_VALUE || mx > scaleMax) list->SetDoubleValue(kSncScaleMax, Snap6(mx), false);
    if (dispatch) list->DispatchModified();
}

void KAM_ShadedNormalCurvatureAnalysisDefinition::ApplyColorRange() {
    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl& impl = *m_implementation;
    if (const KAM_ParameterList_ptr list = GetParameterList()) {
        const double upper = list->GetDoubleValue(kSncUpperRange), lower = list->GetDoubleValue(kSncLowerRange);
        if (upper >= lower) {
            impl.m_lower = lower;
            impl.m_upper = upper;
        }
    }
    impl.ApplyRangeToDisplay();
    impl.RefineValueMeshes();
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

void KAM_ShadedNormalCurvatureAnalysisDefinition::BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI) {
    KAM_MakeCommandSubListUI(commandUI, kSncParList, kSncActivityFlag, [&](const KAM_ParameterListUI_ptr& sub) {
        (void)KAM_ParFactory::CreateIntParameter(sub, kSncMode, kNormalCurvatureConnectingMode, 1);
        struct Item {
            const char* key;
            bool whole;
            double value, minimum, maximum, step;
            bool ranged;
        };
        const Item items[] = {{kSncCurveCount, true, 10, 10, 50, 1, true},
                              {kSncCurveIndent, false, 0.0, 0.0, 0.25, 0.01, true},
                              {kSncEvalCount, true, 20, 10, 50, 1, true},
                              {kSncMinValueRange, false, 1.0, 0.0, 100000.0, 0.5, true},
                              {kSncMaxValueRange, false, 2.0, 0.0, 100000.0, 0.5, true},
                              {kSncScaleMin, false, KAM_UNSET_VALUE, 0, 0, 0, false},
                              {kSncScaleMax, false, KAM_UNSET_VALUE, 0, 0, 0, false},
                              {kSncLowerRange, false, KAM_UNSET_VALUE, -1.0, 1.0, 0.1, true},
                              {kSncUpperRange, false, KAM_UNSET_VALUE, -1.0, 1.0, 0.1, true}};
        for (const Item& item : items) {
            const KAM_ParameterBase_ptr p =
                item.whole ? KAM_ParFactory::CreateIntParameterUI(sub, item.key, static_cast<int>(item.value))
                           : KAM_ParFactory::CreateDoubleParameterUI(sub, item.key, item.value);
            auto* ui = KAM_KindCast<KAM_ValueParameterUI>(p.Get());
            if (!ui || !item.ranged) continue;
            if (item.whole)
                ui->SetRange(static_cast<int>(item.minimum), static_cast<int>(item.maximum),
                             static_cast<int>(item.step));
            else
                ui->SetRealRange(item.minimum, item.maximum, item.step);
        }
    });
}
