// KAM_DeviationAnalysisDefinition: parameters, the stand-alone and the local calculation, and the
// hand-over of the extremes and graphs to the result.
#include "analysis/deviation/deviation_analysis_definition.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/wrappers/feature_geometry.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "framework/analysis/definition_parameter_list.h"
#include "framework/analysis/tool_position.h"

namespace {

constexpr double kLargest = 1.7976931348623157e308;
constexpr double kSmallestNormal = 2.2250738585072014e-308;

KAM_String Keyed(const char* key, const KAM_String& instance) {
    KAM_String out(key);
    out += instance;
    return out;
}

}  // namespace

KAM_DeviationAnalysisDefinition::KAM_DeviationAnalysisDefinition() : m_impl(new KAM_DeviationAnalysisDefinitionImpl) {}

KAM_DeviationAnalysisDefinition::~KAM_DeviationAnalysisDefinition() { m_impl->Release(); }

void KAM_DeviationAnalysisDefinition::ActivityFlagKey(KAM_String& out, const KAM_String& instance) {
    out = Keyed(kDeviationActivityFlag, instance);
}

KAM_String KAM_DeviationAnalysisDefinition::GetActivityFlagKey() const {
    KAM_String key;
    ActivityFlagKey(key, GetInstanceString());
    return key;
}

void KAM_DeviationAnalysisDefinition::InitInputGroups() {
    const char* keys[2] = {kDeviationSelectedObjects, kDeviationSelectedReferences};
    for (int g = 0; g < 2; ++g) {
        const bool was = GetInputGroup(g).m_mode == kInputObjectList;
        SetInputGroup(g, kInputObjectList, keys[g]);
        if (!was) InvalidateInputCache(g);
    }
}

KAM_ParameterList_ptr KAM_DeviationAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                        const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateIntParameter(list, kDeviationProjectionMode, 0, 1);
        KAM_ParFactory::CreateIntParameter(list, kDeviationNbOfPoints, 20, 1);
        KAM_ParFactory::CreateIntParameter(list, kDeviationNbOfGraphs, 10, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDeviationScalingFactor, 1.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, kDeviationTakeSurfaceEdges, false, 1);
        KAM_ParFactory::CreatePlaneParameter(list, kDeviationDirectionPlane, 1);
        KAM_ParFactory::CreateBoolParameter(list, kDeviationInvertUV, false, 1);
        KAM_ParFactory::CreateBoolParameter(list, kDeviationMinFilter, false, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDeviationMinFilterValue, 0.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, kDeviationMaxFilter, false, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDeviationMaxFilterValue, 100000.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDeviationResultMaxDev, KAM_UNSET_VALUE, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDeviationResultMinDev, KAM_UNSET_VALUE, 1);
        KAM_ParFactory::CreateBoolParameter(list, kDeviationShowMin, true, 1);
        KAM_ParFactory::CreateBoolParameter(list, kDeviationShowMax, true, 1);
        KAM_ParFactory::CreateObjListParameter(list, kDeviationSelectedObjects, 1);
        KAM_ParFactory::CreateObjListParameter(list, kDeviationSelectedReferences, 1);
    });
}

void KAM_DeviationAnalysisDefinition::BuildLocalParameterListUI(const KAM_ParameterListUI_ptr& parent,
                                                                const KAM_String& instance) {
    SetInstanceString(instance);
    const KAM_ParameterListUI_ptr ui =
        KAM_ParFactory::CreateParameterListUI(parent, Keyed(kDeviationParList, instance));
    if (!ui) return;
    auto key = [&](const char* k) { return Keyed(k, instance); };
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kDeviationActivityFlag), false);
    const KAM_ValueParameterUI_ptr points(KAM_ParFactory::CreateIntParameterUI(ui, key(kDeviationNbOfPoints), 20));
    const KAM_ValueParameterUI_ptr graphs(KAM_ParFactory::CreateIntParameterUI(ui, key(kDeviationNbOfGraphs), 10));
    const KAM_ValueParameterUI_ptr scale(
        KAM_ParFactory::CreateDoubleParameterUI(ui, key(kDeviationScalingFactor), 1.0));
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kDeviationInvertUV), false);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kDeviationMinFilter), false);
    KAM_ParFactory::CreateDoubleParameterUI(ui, key(kDeviationMinFilterValue), kSmallestNormal);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kDeviationMaxFilter), false);
    KAM_ParFactory::CreateDoubleParameterUI(ui, key(kDeviationMaxFilterValue), kLargest);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kDeviationTakeSurfaceEdges), false);
    KAM_ParFactory::CreateDoubleParameterUI(ui, key(kDeviationResultMaxDev), kLargest);
    KAM_ParFactory::CreateDoubleParameterUI(ui, key(kDeviationResultMinDev), -kLargest);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kDeviationShowMin), false);
    KAM_ParFactory::CreateBoolParameterUI(ui, key(kDeviationShowMax), true);
    KAM_ParFactory::CreateIntParameterUI(ui, key(kDeviationProjectionMode), 0);
    // SetRange stores only a differing range and then publishes the attribute change.
    if (points) points->SetRange(2, kMaxPoints, 1);
    if (graphs) graphs->SetRange(2, kMaxGraphs, 1);
    if (scale) scale->SetRealRange(0.1, 10000.0, 0.1);
    if (!ui->IsLocked()) ui->SetLocked(true);
}

void KAM_DeviationAnalysisDefinition::SetShowMin() {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    list->SetBoolValue(MakeInstanceKey(kDeviationShowMin), false, true);
    m_impl->m_showMin = false;
}

void KAM_DeviationAnalysisDefinition::SetShowMax() {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    list->SetBoolValue(MakeInstanceKey(kDeviationShowMax), false, true);
    m_impl->m_showMax = false;
}

double KAM_DeviationAnalysisDefinition::GetScalingFactor() const {
    const KAM_ParameterList_ptr list = GetParameterList();
    return list ? list->GetDoubleValue(kDeviationScalingFactor) : 0.0;
}

void KAM_DeviationAnalysisDefinition::SetTakeSurfaceEdges(const KAM_ParameterList_ptr& list) const {
    if (list) list->SetBoolValue(MakeInstanceKey(kDeviationTakeSurfaceEdges), true, true);
}

void KAM_DeviationAnalysisDefinition::ReadSettings(const KAM_ParameterList& counts, const KAM_ParameterList& own) {
    const KAM_String& instance = GetInstanceString();
    const double scale = counts.GetDoubleValue(Keyed(kDeviationScalingFactor, instance));
    m_scalingFactor = std::isfinite(scale) ? scale : kDefaultScalingFactor;
    // A stored document or a script may hold any count; below 2 nothing is measured.
    m_points = std::min(counts.GetIntValue(Keyed(kDeviationNbOfPoints, instance)), kMaxPoints);
    m_graphs = std::min(counts.GetIntValue(Keyed(kDeviationNbOfGraphs, instance)), kMaxGraphs);
    m_takeSurfaceEdges = counts.GetBoolValue(Keyed(kDeviationTakeSurfaceEdges, instance));
    m_projectionMode = own.GetIntValue(Keyed(kDeviationProjectionMode, instance));
    if (auto* plane = KAM_KindCast<KAM_ValueParameter>(own.FindChild(kDeviationDirectionPlane, true))) {
        KAM_Plane value;
        if (!plane->GetPlaneValue(value)) value = KAM_Plane();
        m_impl->m_direction = ON_3dVector(value.zAxis.x, value.zAxis.y, value.zAxis.z);
    }
    KAM_DeviationAnalysisDefinitionImpl& impl = *m_impl;
    impl.m_minFilter = own.GetBoolValue(Keyed(kDeviationMinFilter, instance));
    impl.m_minFilterValue = own.GetDoubleValue(Keyed(kDeviationMinFilterValue, instance));
    impl.m_maxFilter = own.GetBoolValue(Keyed(kDeviationMaxFilter, instance));
    impl.m_maxFilterValue = own.GetDoubleValue(Keyed(kDeviationMaxFilterValue, instance));
    impl.m_invertUV = own.GetBoolValue(Keyed(kDeviationInvertUV, instance)) ? 1 : 0;
    impl.m_showMin = own.GetBoolValue(Keyed(kDeviationShowMin, instance));
    impl.m_showMax = own.GetBoolValue(Keyed(kDeviationShowMax, instance));
}

bool KAM_DeviationAnalysisDefinition::Calculate(int) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!IsActive() || !list) {
        m_impl->ClearGraphs();
        UpdateResult();
        return true;
    }
    ReadSettings(*list, *list);
    KAM_FeatureList tests, references;
    GetInputFeatures(0, list, tests);
    GetInputFeatures(1, list, references);
    const bool result =
        m_impl->Calculate(tests, references, m_scalingFactor, m_points, m_graphs, m_projectionMode, m_takeSurfaceEdges);
    list->SetDoubleValue(MakeInstanceKey(kDeviationResultMinDev), m_impl->m_minDeviation, true);
    list->SetDoubleValue(MakeInstanceKey(kDeviationResultMaxDev), m_impl->m_maxDeviation, true);
    UpdateResult();
    return result;
}

bool KAM_DeviationAnalysisDefinition::CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) {
    const KAM_ParameterList_ptr sub =
        clear ? KAM_ParameterList_ptr() : GetSubList(MakeInstanceKey(kDeviationParList), transaction);
    const KAM_ParameterList_ptr own = GetParameterList();
    if (!sub || !own || !IsActive()) {
        m_impl->ClearGraphs();
        UpdateResult();
        return true;
    }
    ReadSettings(*sub, *own);
    KAM_FeatureList tests, references;
    CollectGroupFeatures(0, transaction, tests);
    CollectGroupFeatures(1, transaction, references);
    (void)m_impl->Calculate(tests, references, m_scalingFactor, m_points, m_graphs, m_projectionMode,
                            m_takeSurfaceEdges);
    sub->SetIntValue(MakeInstanceKey(kDeviationNbOfPoints), m_points);
    UpdateResult();
    return true;
}

void KAM_DeviationAnalysisDefinition::UpdateResult() {
    KAM_AnalysisResult& result = Result();
    const bool active = IsActive();
    if (!active) {
        result.SetActive(false);
        return;
    }
    const std::unique_ptr<KAM_AnalysisResultGraphOnCurveArray> graphs(m_impl->GetGraphs());
    KAM_AnalysisResultElementArray& elements = result.Elements();
    const int n = elements.GetCount();
    const KAM_ParameterList_ptr list = GetParameterList();
    auto flag = [&](const char* key) { return list && list->GetBoolValue(MakeInstanceKey(key)); };
    auto markChanged = [](KAM_AnalysisResultElement& e) {
        if (e.GetState() != KAM_AnalysisResultElement::kStateCreated)
            e.SetState(KAM_AnalysisResultElement::kStateChanged);
    };
    if (graphs && graphs->GetCount() > 0) {
        KAM_AnalysisResultLabel_ptr labels[2];
        if (n >= 2) {
            labels[0] = KAM_AnalysisResultLabel_ptr(elements[0]);
            labels[1] = KAM_AnalysisResultLabel_ptr(elements[1]);
        }
        for (int i = 0; i < 2; ++i)
            if (!labels[i]) {
                labels[i] = KAM_AnalysisResultLabel_ptr::Adopt(new KAM_AnalysisResultLabel);
                if (n >= 2)
                    elements[i] = KAM_AnalysisResultElement_ptr(labels[i].Get());
                else
                    elements.Append(KAM_AnalysisResultElement_ptr(labels[i].Get()));
            }
        auto setLabel = [&](KAM_AnalysisResultLabel& label, const wchar_t* prefix, double value,
                            const ON_3dPoint& point, bool show) {
            const int before = label.GetState();
            if (value != KAM_UNSET_VALUE) {
                label.SetText(KAM_WString(prefix, value, 4, 6));
                label.SetPosition(point);
                if (label.IsVisible() != show) {
                    label.SetVisible(show);
                    markChanged(label);
                }
            } else if (label.IsVisible()) {
                label.SetVisible(false);
                markChanged(label);
            }
            // A label being removed that is written again comes back as changed.
            if (before == KAM_AnalysisResultElement::kStateToRemove &&
                label.GetState() == KAM_AnalysisResultElement::kStateToRemove)
                label.SetState(KAM_AnalysisResultElement::kStateChanged);
        };
        setLabel(*labels[0], L"Min ", m_impl->m_minDeviation, m_impl->m_minPoint, flag(kDeviationShowMin));
        setLabel(*labels[1], L"Max ", m_impl->m_maxDeviation, m_impl->m_maxPoint, flag(kDeviationShowMax));
        const int count = graphs->GetCount();
        for (int k = 0; k < count; ++k) {
            const KAM_AnalysisResultGraphOnCurve_ptr& graph = (*graphs)[k];
            if (!graph) continue;
            if (k < n - 2) {
                auto* old = KAM_KindCast<KAM_AnalysisResultGraphOnCurve>(elements[k + 2]);
                if (old) {
                    if (graph->BasePoints().Count() > 0) {
                        if (graph->GraphPoints().Count() == graph->BasePoints().Count()) {
                            old->BasePoints() = graph->BasePoints();
                            old->GraphPoints() = graph->GraphPoints();
                            markChanged(*old);
                        }
                        old->SetTeethOnly(graph->IsTeethOnly());
                        old->SetBaseLine(graph->HasBaseLine());
                    }
                    if (old->GetState() == KAM_AnalysisResultElement::kStateToRemove) markChanged(*old);
                    continue;
                }
            }
            elements.Append(KAM_AnalysisResultElement_ptr(graph.Get()));
        }
        for (int i = count + 2; i < n; ++i)
            if (elements[i]) elements[i]->SetState(KAM_AnalysisResultElement::kStateToRemove);
    } else {
        for (KAM_AnalysisResultElement_ptr& e : elements)
            if (e) e->SetState(KAM_AnalysisResultElement::kStateToRemove);
    }
    double scale = list ? list->GetDoubleValue(MakeInstanceKey(kDeviationScalingFactor)) : 0.0;
    if (!std::isfinite(scale)) scale = kDefaultScalingFactor;
    result.SetScale(scale);
    result.SetActive(active);
}

bool KAM_DeviationAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    if (key == GetActivityFlagKey()) return true;
    static const char* const kKeys[] = {kDeviationNbOfPoints,       kDeviationNbOfGraphs, kDeviationScalingFactor,
                                        kDeviationTakeSurfaceEdges, kDeviationInvertUV,   kDeviationMinFilter,
                                        kDeviationMinFilterValue,   kDeviationMaxFilter,  kDeviationMaxFilterValue,
                                        kDeviationShowMin,          kDeviationShowMax,    kDeviationProjectionMode};
    for (const char* k : kKeys)
        if (key == MakeInstanceKey(k)) return true;
    return false;
}

bool KAM_DeviationAnalysisDefinition::ResetToolPosition() {
    // The larger box; the objects' one on a tie.
    return KAM_PlaceToolAtGroupBox(
        *this, [](double objects, double references) { return references < 0 || objects >= references ? 0 : 1; });
}

void KAM_DeviationAnalysisDefinition::UpdateUI(const KAM_ParameterListUI_ptr& ui, const KAM_String& changedKey) {
    if (!ui || GetInputGroup(0).m_mode != kInputObjectList || changedKey != GetInputGroup(0).m_key) return;
    auto* local = KAM_KindCast<KAM_ParameterListUI>(ui->FindChild(MakeInstanceKey(kDeviationParList), true));
    if (!local) return;
    KAM_FeatureList features;
    if (auto* objects = KAM_KindCast<KAM_ObjListParameter>(ui->FindChild(GetInputGroup(0).m_key, true)))
        features = objects->GetFeatures();
    KAM_ValueParameterUI_ptr points;
    if (!local->GetValueParameterUI(MakeInstanceKey(kDeviationNbOfPoints), points) || !points) return;
    const bool polylineOnly = features.GetCount() == 1 && features[0] &&
                              features[0]->GetFeatureKind() == KAM_FeatureObj::kFeaturePolylineCurve;
    KAM_UIAttributes& attributes = points->GetAttributes();
    if (attributes.m_enabled == !polylineOnly) return;
    attributes.m_enabled = !polylineOnly;
    attributes.m_changed = true;
    points->SendAttributeChange(true);
}
