// KAM_CurvatureAnalysisDefinition and its implementation: parameters, the stand-alone and the local
// calculation, the hand-over to the result and the suggested scale.
#include "analysis/curvature/curvature_analysis_definition.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "framework/parameters/par_factory.h"
#include "kernel/base/kernel_constants.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

KAM_String Keyed(const char* key, const KAM_String& instance) {
    KAM_String out(key);
    out += instance;
    return out;
}

}  // namespace

// ---- implementation --------------------------------------------------------------------------

KAM_CurvatureAnalysisDefinitionImpl::KAM_CurvatureAnalysisDefinitionImpl()
    : m_calculation(new KAM_CurvatureAnalysisCalculation) {}

KAM_CurvatureAnalysisDefinitionImpl::~KAM_CurvatureAnalysisDefinitionImpl() {
    m_calculation->Reset();
    delete m_calculation;
}

void KAM_CurvatureAnalysisDefinitionImpl::ReadParameters(const KAM_ParameterList& list, const KAM_String& instance) {
    const double scale = list.GetDoubleValue(Keyed(kCurvatureScalingFactor, instance));
    m_scalingFactor = std::isfinite(scale) ? scale : kDefaultScalingFactor;
    // A stored document or a script may hold any count; only the lower end means "nothing drawn".
    m_graphs = std::min(list.GetIntValue(Keyed(kCurvatureNbOfGraphs, instance)), kMaxGraphs);
    m_points = std::min(list.GetIntValue(Keyed(kCurvatureNbOfPoints, instance)), kMaxPoints);
    m_radiusMode = list.GetIntValue(Keyed(kCurvatureDisplayMode, instance)) == 1;
    m_uDirection = list.GetBoolValue(Keyed(kCurvatureUDirection, instance));
    m_vDirection = list.GetBoolValue(Keyed(kCurvatureVDirection, instance));
    m_invert = list.GetBoolValue(Keyed(kCurvatureInvertGraphDirection, instance));
    m_showMin = list.GetBoolValue(Keyed(kCurvatureShowMin, instance));
    m_showMax = list.GetBoolValue(Keyed(kCurvatureShowMax, instance));
}

bool KAM_CurvatureAnalysisDefinitionImpl::Calculate(const KAM_FeatureList& features) {
    m_calculation->Reset();
    bool result = m_calculation->CalculateCurves(features, m_points, m_radiusMode, m_showMin, m_showMax, !m_invert);
    if (!result) return false;
    if (m_uDirection)
        result = m_calculation->CalculateSurfaces(features, 1, m_graphs, m_points, m_radiusMode, m_showMin, m_showMax,
                                                  !m_invert);
    if (result && m_vDirection)
        result = m_calculation->CalculateSurfaces(features, 0, m_graphs, m_points, m_radiusMode, m_showMin, m_showMax,
                                                  !m_invert);
    return result;
}

KAM_AnalysisResultLabelArray* KAM_CurvatureAnalysisDefinitionImpl::GetMinLabels() const {
    return m_calculation->GetMinLabels();
}
KAM_AnalysisResultLabelArray* KAM_CurvatureAnalysisDefinitionImpl::GetMaxLabels() const {
    return m_calculation->GetMaxLabels();
}
KAM_AnalysisResultGraphOnCurveArray* KAM_CurvatureAnalysisDefinitionImpl::GetGraphs() const {
    return m_calculation->GetGraphs();
}

// ---- definition ------------------------------------------------------------------------------

KAM_CurvatureAnalysisDefinition::KAM_CurvatureAnalysisDefinition() : m_impl(new KAM_CurvatureAnalysisDefinitionImpl) {}

KAM_CurvatureAnalysisDefinition::~KAM_CurvatureAnalysisDefinition() { m_impl->Release(); }

void KAM_CurvatureAnalysisDefinition::ActivityFlagKey(KAM_String& out, const KAM_String& instance) {
    out = Keyed(kCurvatureActivityFlag, instance);
}

KAM_String KAM_CurvatureAnalysisDefinition::GetActivityFlagKey() const {
    KAM_String key;
    ActivityFlagKey(key, GetInstanceString());
    return key;
}

void KAM_CurvatureAnalysisDefinition::InitInputGroups() {
    if (GetInputGroup(0).m_mode != kInputObjectList) {
        SetInputGroup(0, kInputObjectList, kCurvatureSelectedObjects);
    } else {
        SetInputGroup(0, kInputObjectList, kCurvatureSelectedObjects);
        InvalidateInputCache(0);
    }
}

KAM_ParameterList_ptr KAM_CurvatureAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                        const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateIntParameter(list, kCurvatureNbOfGraphs, 10, 1);
        KAM_ParFactory::CreateIntParameter(list, kCurvatureNbOfPoints, 20, 1);
        KAM_ParFactory::CreateIntParameter(list, kCurvatureDisplayMode, 0, 1);
        KAM_ParFactory::CreateBoolParameter(list, kCurvatureUDirection, true, 1);
        KAM_ParFactory::CreateBoolParameter(list, kCurvatureVDirection, false, 1);
        KAM_ParFactory::CreateBoolParameter(list, kCurvatureInvertGraphDirection, false, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kCurvatureScalingFactor, 20.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, kCurvatureAdjustScale, false, 1);
        KAM_ParFactory::CreateBoolParameter(list, kCurvatureShowMin, false, 1);
        KAM_ParFactory::CreateBoolParameter(list, kCurvatureShowMax, true, 1);
        KAM_ParFactory::CreateObjListParameter(list, kCurvatureSelectedObjects, 1);
    });
}

void KAM_CurvatureAnalysisDefinition::BuildLocalParameterListUI(const KAM_ParameterListUI_ptr& parent,
                                                                const KAM_String& instance) {
    SetInstanceString(instance);
    const KAM_ParameterListUI_ptr ui =
        KAM_ParFactory::CreateParameterListUI(parent, Keyed(kCurvatureParList, instance));
    if (!ui) return;
    auto key = [&](const char* k) { return Keyed(k, instance); };
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kCurvatureActivityFlag), false);
    const KAM_ValueParameterUI_ptr graphs(KAM_ParFactory::CreateIntParameterUI(ui, key(kCurvatureNbOfGraphs), 10));
    const KAM_ValueParameterUI_ptr points(KAM_ParFactory::CreateIntParameterUI(ui, key(kCurvatureNbOfPoints), 20));
    KAM_ParFactory::CreateIntParameterUI(ui, key(kCurvatureDisplayMode), 0);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kCurvatureUDirection), true);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kCurvatureVDirection), false);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kCurvatureInvertGraphDirection), false);
    const KAM_ValueParameterUI_ptr scale(
        KAM_ParFactory::CreateDoubleParameterUI(ui, key(kCurvatureScalingFactor), 20.0));
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kCurvatureAdjustScale), false);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kCurvatureShowMin), false);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kCurvatureShowMax), true);
    // SetRange stores only a differing range and then publishes the attribute change.
    if (graphs) graphs->SetRange(2, KAM_CurvatureAnalysisDefinitionImpl::kMaxGraphs, 1);
    if (points) points->SetRange(2, KAM_CurvatureAnalysisDefinitionImpl::kMaxPoints, 1);
    if (scale) scale->SetRealRange(0.0, kMaxScalingFactor, 1.0);
    if (!ui->IsLocked()) ui->SetLocked(true);
}

bool KAM_CurvatureAnalysisDefinition::CalculateFromList(const KAM_ParameterList& list,
                                                        const KAM_FeatureList& features) {
    m_impl->ReadParameters(list, GetInstanceString());
    return m_impl->Calculate(features);
}

void KAM_CurvatureAnalysisDefinition::ClearCalculation() { m_impl->GetCalculation().Reset(); }

bool KAM_CurvatureAnalysisDefinition::Calculate(int) {
    KAM_FeatureList features;
    const KAM_ParameterList_ptr list = GetParameterList();
    GetInputFeatures(0, list, features);
    if (IsActive() && list) {
        const bool result = CalculateFromList(*list, features);
        if (result) UpdateResult();
        return result;
    }
    ClearCalculation();
    UpdateResult();
    return true;
}

bool KAM_CurvatureAnalysisDefinition::CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) {
    if (!clear) {
        const KAM_ParameterList_ptr sub = GetSubList(MakeInstanceKey(kCurvatureParList), transaction);
        if (sub && IsActive()) {
            KAM_FeatureList features;
            CollectGroupFeatures(0, transaction, features);
            const bool result = CalculateFromList(*sub, features);
            if (result) UpdateResult();
            return result;
        }
    }
    ClearCalculation();
    UpdateResult();
    return true;
}

void KAM_CurvatureAnalysisDefinition::UpdateResult() {
    KAM_AnalysisResult& result = Result();
    const bool active = IsActive();
    std::unique_ptr<KAM_AnalysisResultLabelArray> minLabels, maxLabels;
    std::unique_ptr<KAM_AnalysisResultGraphOnCurveArray> graphs;
    if (active) {
        minLabels.reset(m_impl->GetMinLabels());
        maxLabels.reset(m_impl->GetMaxLabels());
        graphs.reset(m_impl->GetGraphs());
    }
    KAM_AnalysisResultElementArray& elements = result.Elements();
    // Elements are the same exactly when their ids are (IsSameElement): a set of the listed ids keeps
    // the hand-over linear in the elements.
    std::unordered_set<int32_t> listedIds;
    for (KAM_AnalysisResultElement_ptr& e : elements)
        if (e) {
            e->SetState(KAM_AnalysisResultElement::kStateToRemove);
            listedIds.insert(e->GetId());
        }
    auto append = [&](KAM_AnalysisResultElement* element) {
        if (listedIds.insert(element->GetId()).second) elements.Append(KAM_AnalysisResultElement_ptr(element));
    };
    const KAM_ParameterList_ptr list = GetParameterList();
    auto flag = [&](const char* key) { return list && list->GetBoolValue(MakeInstanceKey(key)); };
    auto addLabels = [&](KAM_AnalysisResultLabelArray* labels, bool visible) {
        if (!labels) return;
        for (const KAM_AnalysisResultLabel_ptr& label : *labels) {
            if (!label) continue;
            if (label->IsVisible() != visible) {
                label->SetVisible(visible);
                if (label->GetState() != KAM_AnalysisResultElement::kStateCreated)
                    label->SetState(KAM_AnalysisResultElement::kStateChanged);
            }
            append(label.Get());
        }
    };
    addLabels(minLabels.get(), flag(kCurvatureShowMin));
    addLabels(maxLabels.get(), flag(kCurvatureShowMax));
    if (graphs)
        for (const KAM_AnalysisResultGraphOnCurve_ptr& graph : *graphs)
            if (graph) append(graph.Get());
    double scale = list ? list->GetDoubleValue(MakeInstanceKey(kCurvatureScalingFactor)) : 0.0;
    if (!std::isfinite(scale)) scale = KAM_CurvatureAnalysisDefinitionImpl::kDefaultScalingFactor;
    result.SetScale(scale);
    result.SetActive(active);
}

bool KAM_CurvatureAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    if (key == GetActivityFlagKey()) return true;
    static const char* const kKeys[] = {kCurvatureNbOfGraphs,    kCurvatureNbOfPoints,  kCurvatureDisplayMode,
                                        kCurvatureUDirection,    kCurvatureVDirection,  kCurvatureInvertGraphDirection,
                                        kCurvatureScalingFactor, kCurvatureAdjustScale, kCurvatureShowMin,
                                        kCurvatureShowMax};
    for (const char* k : kKeys)
        if (key == MakeInstanceKey(k)) return true;
    return false;
}

void KAM_CurvatureAnalysisDefinition::UpdateUI(const KAM_ParameterListUI_ptr& ui, const KAM_String& changedKey) {
    if (!ui) return;
    KAM_ValueParameterUI_ptr mode, scale;
    if (!ui->GetValueParameterUI(MakeInstanceKey(kCurvatureDisplayMode), mode) ||
        !ui->GetValueParameterUI(MakeInstanceKey(kCurvatureScalingFactor), scale) || !mode || !scale)
        return;
    if (changedKey != MakeInstanceKey(kCurvatureAdjustScale)) return;
    const double suggested = GetSuggestedScale();
    if (suggested == KAM_UNSET_VALUE) return;
    const double value = std::clamp(std::floor(suggested * 10.0 + 0.5) / 10.0, 0.0, kMaxScalingFactor);
    if (mode->GetIntValue() == 1)
        m_radiusScale = value;
    else
        m_curvatureScale = value;
    scale->SetDoubleValue(value, true);
}
