// The shaded curvature analysis definition.
#include "analysis/shaded/shaded_curvature_analysis_definition.h"

#include <cmath>

#include "framework/parameters/par_factory.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

constexpr double kZero = 1.490116119385e-08;
constexpr double kLargest = 1.7976931348623157e308;

double Inverse(double x) { return std::fabs(x) < kZero ? kLargest : 1.0 / x; }

const char* const kRecalculationKeys[] = {kShadedCurvatureActivityFlag,     kShadedCurvatureType,
                                          kShadedCurvatureRadiusMin,        kShadedCurvatureRadiusMax,
                                          kShadedCurvatureLowerRange,       kShadedCurvatureUpperRange,
                                          kShadedCurvatureMinimumCurvature, kShadedCurvatureMaximumCurvature,
                                          kShadedCurvatureAngleSensitivity};

}  // namespace

KAM_ShadedCurvatureAnalysisDefinition::KAM_ShadedCurvatureAnalysisDefinition()
    : m_implementation(
          KAM_ShadedCurvatureAnalysisDefinitionImpl_ptr::Adopt(new KAM_ShadedCurvatureAnalysisDefinitionImpl)) {
    SetShowsOnObjects(true);
}

// The computation goes before the base: its mode leaves the objects first.
KAM_ShadedCurvatureAnalysisDefinition::~KAM_ShadedCurvatureAnalysisDefinition() {
    m_implementation = KAM_ShadedCurvatureAnalysisDefinitionImpl_ptr();
}

void KAM_ShadedCurvatureAnalysisDefinition::InitInputGroups() {
    SetInputGroup(0, kInputObjectList, kShadedCurvatureSelectedObjects);
}

KAM_ParameterList_ptr KAM_ShadedCurvatureAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                              const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateIntParameter(list, kShadedCurvatureType, 0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kShadedCurvatureRadiusMin, 1.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kShadedCurvatureRadiusMax, 2.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kShadedCurvatureMinimumCurvature, 0.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kShadedCurvatureMaximumCurvature, 0.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kShadedCurvatureLowerRange, 0.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kShadedCurvatureUpperRange, 0.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kShadedCurvatureAngleSensitivity, 0.4, 1);
    });
}

bool KAM_ShadedCurvatureAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    for (const char* k : kRecalculationKeys)
        if (key == KAM_String(k)) return true;
    return false;
}

void KAM_ShadedCurvatureAnalysisDefinition::SwitchOff() {
    m_implementation->m_analysisMode->DisableForAllObjects();
    m_implementation->ClearDisplay(true);
}

bool KAM_ShadedCurvatureAnalysisDefinition::Calculate(int) {
    KAM_FeatureList features = NewFeatureList(10);
    GetInputFeatures(0, GetParameterList(), features);
    if (IsActive()) return CalculateWithList(GetParameterList(), features);
    SwitchOff();
    if (ClearShownObjects()) RequestAnalysisRedraw();
    return true;
}

bool KAM_ShadedCurvatureAnalysisDefinition::CalculateFromCommandList(bool clear,
                                                                     const KAM_Transaction_ptr& transaction) {
    if (!clear) {
        const KAM_ParameterList_ptr sub = GetSubList(kShadedCurvatureParList, transaction);
        if (sub && IsActive()) {
            KAM_FeatureList features = NewFeatureList(10);
            CollectGroupFeatures(0, transaction, features);
            return CalculateWithList(sub, features);
        }
    }
    SwitchOff();
    return true;
}

bool KAM_ShadedCurvatureAnalysisDefinition::CalculateWithList(const KAM_ParameterList_ptr& list,
                                                              const KAM_FeatureList& features) {
    KAM_ShadedCurvatureAnalysisDefinitionImpl& impl = *m_implementation;
    if (list) {
        impl.m_type = list->GetIntValue(kShadedCurvatureType);
        impl.m_radiusMin = list->GetDoubleValue(kShadedCurvatureRadiusMin);
        impl.m_radiusMax = list->GetDoubleValue(kShadedCurvatureRadiusMax);
        impl.m_lower = list->GetDoubleValue(kShadedCurvatureLowerRange);
        impl.m_upper = list->GetDoubleValue(kShadedCurvatureUpperRange);
        impl.m_angleSensitivity = list->GetDoubleValue(kShadedCurvatureAngleSensitivity);
    }
    const bool shownChanged = UpdateShownObjects(features);
    const bool result = impl.Calculate(features);
    if (shownChanged) RequestAnalysisRedraw();
    if (list) {
        double minimum = impl.m_minimum, maximum = impl.m_maximum;
        if (impl.m_type == 7 || impl.m_type == 8) {
            const double smallest = impl.m_minimum;
            minimum = Inverse(impl.m_maximum);
            maximum = Inverse(smallest);
        }
        list->SetDoubleValue(kShadedCurvatureMinimumCurvature, minimum, false);
        list->SetDoubleValue(kShadedCurvatureMaximumCurvature, maximum, false);
    }
    return result;
}

void KAM_ShadedCurvatureAnalysisDefinition::ClearDisplay(bool redraw) { m_implementation->ClearDisplay(redraw); }

void KAM_ShadedCurvatureAnalysisDefinition::ApplyColorRange() {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (list) {
        m_implementation->m_upper = list->GetDoubleValue(kShadedCurvatureUpperRange);
        m_implementation->m_lower = list->GetDoubleValue(kShadedCurvatureLowerRange);
        m_implementation->m_angleSensitivity = list->GetDoubleValue(kShadedCurvatureAngleSensitivity);
    }
    m_implementation->ApplyColorRange();
}

void KAM_ShadedCurvatureAnalysisDefinition::BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI) {
    KAM_MakeCommandSubListUI(
        commandUI, kShadedCurvatureParList, kShadedCurvatureActivityFlag, [&](const KAM_ParameterListUI_ptr& sub) {
            (void)KAM_ParFactory::CreateIntParameterUI(sub, kShadedCurvatureType, 0);
            struct Real {
                const char* key;
                double value, minimum, maximum, step;
                bool ranged;
            };
            const Real reals[] = {{kShadedCurvatureRadiusMin, 1, 0, 100000, 0.5, true},
                                  {kShadedCurvatureRadiusMax, 2, 0, 100000, 0.5, true},
                                  {kShadedCurvatureLowerRange, -1, -1, 1, 0.1, true},
                                  {kShadedCurvatureUpperRange, 1, -1, 1, 0.1, true},
                                  {kShadedCurvatureAngleSensitivity, 0.4, 0, 0, 0, false}};
            for (const Real& r : reals) {
                KAM_ParameterBase_ptr p = KAM_ParFactory::CreateDoubleParameterUI(sub, r.key, r.value);
                auto* ui = KAM_KindCast<KAM_ValueParameterUI>(p.Get());
                if (ui && r.ranged) ui->SetRealRange(r.minimum, r.maximum, r.step);
            }
        });
}
