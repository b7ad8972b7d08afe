// KAM_SurfaceMatchingAnalysisDefinition: parameters, calculation and results.
#include "analysis/matching/surface_matching_analysis_definition.h"

#include <algorithm>
#include <cmath>

#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/activity_flag_keys.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.141592653589793;
constexpr int kOkMode = 1;
constexpr int kExternalUpdateMode = 5;

// The fifteen result keys: at point, minimum, maximum for position, tangency, curvature, G3, G4.
constexpr const char* kResultKeys[5][3] = {
    {"SMD_DevPosAtPoint", "SMD_MinDevPos", "SMD_MaxDevPos"},
    {"SMD_DevTangAtPoint", "SMD_MinDevTang", "SMD_MaxDevTang"},
    {"SMD_DevCurvAtPoint", "SMD_MinDevCurv", "SMD_MaxDevCurv"},
    {"SMD_DevG3AtPoint", "SMD_MinDevG3", "SMD_MaxDevG3"},
    {"SMD_DevG4AtPoint", "SMD_MinDevG4", "SMD_MaxDevG4"},
};

constexpr const char* kRecalculationKeys[] = {
    "SMD_DiagMode",      "SMD_AdjustScaleButton",  "SMD_NumberOfPoints",      "SMD_ScalingFactor",
    "SMD_InvertGraph",   "SMD_ShowMinDeviation",   "SMD_ShowMaxDeviation",    "SMD_NominalValuePosition",
    "SMD_ShowCurrPoint", "SMD_ShowCurvatureGraph", "SMD_EvaluateAtPointPerc",
};

}  // namespace

void SetUIEnabled(const KAM_ParameterListUI& list, const KAM_String& key, bool enabled) {
    KAM_ValueParameterUI_ptr entry;
    if (!list.GetValueParameterUI(key, entry) || entry->GetAttributes().m_enabled == enabled) return;
    entry->GetAttributes().m_enabled = enabled;
    entry->GetAttributes().m_changed = true;
    entry->SendAttributeChange(true);
}

void SetUIRange(const KAM_ParameterBase_ptr& parameter, double minimum, double maximum, double step) {
    const KAM_ValueParameterUI_ptr entry(parameter);
    if (!entry) return;
    if (entry->GetTypeCode() == ParTypeIntValue)
        entry->SetRange(static_cast<int>(minimum), static_cast<int>(maximum), static_cast<int>(step));
    else
        entry->SetRealRange(minimum, maximum, step);
}

bool RetargetReplacedComponents(KAM_ObjListParameter& objects) {
    KAM_FeatureList features = objects.GetFeatures();
    bool changed = false;
    for (int i = 0; i < features.GetCount(); ++i) {
        const auto* f = KAM_KindCast<const KAM_Rhino_Object>(features[i].Get());
        CRhinoObject* host = f ? f->GetHostObject() : nullptr;
        if (!host || !f->IsComponent() || !host->IsDeleted() || !host->Document()) continue;
        CRhinoObject* live = host->Document()->LookupObject(host->ModelObjectId());
        if (!live || live == host) continue;
        unsigned int type = 0;
        ON_COMPONENT_INDEX component;
        f->GetComponentIndex(type, component);
        if (KAM_Rhino_Object_ptr made = CreateRhinoObjectWrapper(live, nullptr, nullptr, type, &component, false)) {
            features[i] = KAM_FeatureObj_ptr(made);
            changed = true;
        }
    }
    if (!changed) return false;
    objects.Clear(false);
    (void)objects.AddObjects(features);
    return true;
}

KAM_SurfaceMatchingAnalysisDefinition::KAM_SurfaceMatchingAnalysisDefinition()
    : m_impl(KAM_SurfaceMatchingAnalysisDefinitionImpl_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinitionImpl)) {}

KAM_SurfaceMatchingAnalysisDefinition::~KAM_SurfaceMatchingAnalysisDefinition() { m_impl.Reset(); }

KAM_String KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(const KAM_String& instance) {
    return KAM_SurfaceMatchingActivityFlagKey(instance);
}

KAM_String KAM_SurfaceMatchingAnalysisDefinition::GetActivityFlagKey() const {
    return ActivityFlagKey(GetInstanceString());
}

void KAM_SurfaceMatchingAnalysisDefinition::InitInputGroups() {
    SetInputGroup(0, kInputObjectList, kEdgeSelection);
    SetInputGroup(1, kInputObjectList, kReferenceEdgeSelection);
}

KAM_ParameterList_ptr KAM_SurfaceMatchingAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                              const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateBoolParameter(list, Key("SMD_RefInnerSurf"), false, 1);
        KAM_ParFactory::CreateIntParameter(list, Key("SMD_DiagMode"), 1, 1);
        KAM_ParFactory::CreateIntParameter(list, Key("SMD_NumberOfPoints"), 50, 1);
        KAM_ParFactory::CreateDoubleParameter(list, Key("SMD_ScalingFactor"), 1.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, Key("SMD_AdjustScaleButton"), false, 1);
        KAM_ParFactory::CreateBoolParameter(list, Key("SMD_InvertGraph"), false, 1);
        KAM_ParFactory::CreateBoolParameter(list, Key("SMD_ShowMinDeviation"), true, 1);
        KAM_ParFactory::CreateBoolParameter(list, Key("SMD_ShowMaxDeviation"), true, 1);
        KAM_ParFactory::CreateDoubleParameter(list, Key("SMD_NominalValuePosition"), 0.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, Key("SMD_ShowCurrPoint"), false, 1);
        KAM_ParFactory::CreateBoolParameter(list, Key("SMD_ShowCurvatureGraph"), false, 1);
        KAM_ParFactory::CreatePointToolParameter(list, Key("SMD_ToolEvaluateAtPoint"), 0);
        KAM_ParFactory::CreateDoubleParameter(list, Key("SMD_EvaluateAtPointPerc"), 0.0, 1);
        for (const auto& order : kResultKeys)
            for (const char* key : order) KAM_ParFactory::CreateDoubleParameter(list, Key(key), 0.0, 1);
    });
}

void KAM_SurfaceMatchingAnalysisDefinition::BuildParameterList(const KAM_ParameterList_ptr& source,
                                                               const KAM_String& listName) {
    if (!source) return;
    KAM_Rhino_AnalysisDefinition::BuildParameterList(source, listName);
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    // The base adds the object lists of its groups only; all three selections belong to the list.
    const bool locked = list->IsLocked();
    list->SetLocked(false);
    for (const char* key : {kEdgeSelection, kReferenceEdgeSelection, kReferenceSurfaceSelection})
        if (!list->FindChild(key, false)) KAM_ParFactory::CreateObjListParameter(list, key, 1);
    list->SetLocked(locked);
    list->CopyValuesByKey(*source, false);
    // A stored count is outside input: more samples than the analysis offers are not allocated.
    const KAM_String countKey = Key("SMD_NumberOfPoints");
    const int count = list->GetIntValue(countKey);
    if (count > KAM_SurfaceMatchingAnalysisDefinitionImpl::kMaxSampleCount)
        if (KAM_ValueParameter* p = FindValue(countKey.c_str()))
            p->SetIntValue(KAM_SurfaceMatchingAnalysisDefinitionImpl::kMaxSampleCount, false);
}

bool KAM_SurfaceMatchingAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    if (key == GetActivityFlagKey()) return true;
    for (const char* k : kRecalculationKeys)
        if (key == Key(k)) return true;
    for (const auto& order : kResultKeys)
        for (const char* k : order)
            if (key == Key(k)) return true;
    return false;
}

void KAM_SurfaceMatchingAnalysisDefinition::ApplyParameters(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    KAM_SurfaceMatchingAnalysisDefinitionImpl& impl = *m_impl;
    impl.m_orderMask = list->GetIntValue(Key("SMD_DiagMode"));
    impl.m_sampleCount = std::min(list->GetIntValue(Key("SMD_NumberOfPoints")),
                                  KAM_SurfaceMatchingAnalysisDefinitionImpl::kMaxSampleCount);
    impl.m_scalingFactor = list->GetDoubleValue(Key("SMD_ScalingFactor"));
    impl.m_invertGraph = list->GetBoolValue(Key("SMD_InvertGraph"));
    impl.m_showMinimum = list->GetBoolValue(Key("SMD_ShowMinDeviation"));
    impl.m_showMaximum = list->GetBoolValue(Key("SMD_ShowMaxDeviation"));
    impl.m_nominalValue = list->GetDoubleValue(Key("SMD_NominalValuePosition"));
    impl.m_showCurrentPoint = list->GetBoolValue(Key("SMD_ShowCurrPoint"));
    impl.m_showCurvatureGraph = list->GetBoolValue(Key("SMD_ShowCurvatureGraph"));
    impl.EvaluateAtPercent(list->GetDoubleValue(Key("SMD_EvaluateAtPointPerc")));
}

void KAM_SurfaceMatchingAnalysisDefinition::StoreResults(bool dispatch) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    ApplyParameters(list);
    const KAM_SurfaceMatchingAnalysisDefinitionImpl& impl = *m_impl;
    const double nominal = impl.m_nominalValue;
    list->SetDoubleValue(Key(kResultKeys[0][0]), impl.m_positionAtPoint - nominal, false);
    list->SetDoubleValue(Key(kResultKeys[0][1]), impl.m_positionMinimum - nominal, false);
    list->SetDoubleValue(Key(kResultKeys[0][2]), impl.m_positionMaximum - nominal, false);
    const struct {
        double at, minimum, maximum, unit;
    } orders[4] = {
        {impl.m_tangencyAtPoint, impl.m_tangencyMinimum, impl.m_tangencyMaximum, kRadiansToDegrees},
        {impl.m_curvatureAtPoint, impl.m_curvatureMinimum, impl.m_curvatureMaximum, 1.0},
        {impl.m_g3AtPoint, impl.m_g3Minimum, impl.m_g3Maximum, kRadiansToDegrees},
        {impl.m_g4AtPoint, impl.m_g4Minimum, impl.m_g4Maximum, 1.0},
    };
    for (int k = 0; k < 4; ++k) {
        const bool unset = KAM_IsUnset(orders[k].at);
        const double values[3] = {orders[k].at, orders[k].minimum, orders[k].maximum};
        for (int j = 0; j < 3; ++j) {
            // An order without a value at the point shows 0 in all three; an extreme that is itself
            // unset stays unset rather than overflowing in the conversion.
            double v = unset ? 0.0 : values[j];
            if (!unset && KAM_IsSet(v)) v *= orders[k].unit;
            list->SetDoubleValue(Key(kResultKeys[k + 1][j]), v, false);
        }
    }
    if (dispatch) list->DispatchModified();
}

bool KAM_SurfaceMatchingAnalysisDefinition::Calculate(int transactionMode) {
    const KAM_ParameterList_ptr list = GetParameterList();
    const bool surfaces = list && list->GetBoolValue(Key("SMD_RefInnerSurf"));
    const KAM_AnalysisInputGroup& group = GetInputGroup(1);
    const char* key = surfaces ? kReferenceSurfaceSelection : kReferenceEdgeSelection;
    if (group.m_mode != kInputObjectList || !(group.m_key == KAM_String(key))) SetInputGroup(1, kInputObjectList, key);
    if (!(group.m_key == KAM_String(key))) InvalidateInputCache(1);
    // The object lists keep a picked edge on the object a host edit replaced: follow it.
    if (list)
        for (int g = 0; g < kGroupCount; ++g)
            if (auto* objects = KAM_KindCast<KAM_ObjListParameter>(list->FindChild(GetInputGroup(g).m_key, false)))
                if (RetargetReplacedComponents(*objects)) InvalidateInputCache(g);
    KAM_FeatureList edges, references;
    GetInputFeatures(0, list, edges);
    GetInputFeatures(1, list, references);
    if (!IsActive()) {
        m_impl->ClearDisplay();
        return true;
    }
    ApplyParameters(list);
    const bool ok = m_impl->Calculate(edges, references, transactionMode);
    if (ok && transactionMode != kOkMode) StoreResults(transactionMode == kExternalUpdateMode);
    return ok;
}

bool KAM_SurfaceMatchingAnalysisDefinition::CalculateFromCommandList(bool clear,
                                                                     const KAM_Transaction_ptr& transaction) {
    const KAM_ParameterList_ptr sub = clear ? KAM_ParameterList_ptr() : GetSubList(Key(kSubListName), transaction);
    if (!sub || !IsActive()) {
        m_impl->ClearDisplay();
        return true;
    }
    KAM_FeatureList edges, references;
    CollectGroupFeatures(0, transaction, edges);
    CollectGroupFeatures(1, transaction, references);
    ApplyParameters(sub);
    m_impl->ClearDisplay();
    if (edges.GetCount() == 0 || references.GetCount() == 0) return false;
    bool changed = false;
    if (!m_impl->CollectEdgesAndReferences(edges, references, changed)) return false;
    const bool rebuild = changed || !m_impl->GetDiagnosis();
    bool ok = false;
    if (m_impl->HasCurveOnSurfaceReferences())
        ok = m_impl->BuildDiagnoses(rebuild);
    else if (m_impl->HasCurveReferences())
        ok = m_impl->BuildCurveReferenceDiagnoses(rebuild);
    if (ok) StoreResults(false);
    return ok;
}

double* KAM_SurfaceMatchingAnalysisDefinition::ScaleOfMode(int mode) {
    switch (mode) {
        case 1: return &m_scaleMode1;
        case 2: return &m_scaleMode2;
        case 4: return &m_scaleMode4;
        case 8: return &m_scaleMode8;
        case 16: return &m_scaleMode16;
        case 32: return &m_scaleMode32;
        default: return nullptr;
    }
}

double KAM_SurfaceMatchingAnalysisDefinition::RoundSuggestedScale(double s) {
    s = std::floor(10.0 * s + 0.5) / 10.0;
    if (s >= 10000.0) return 10000.0;
    if (s <= 0.1) return 0.1;
    return s;
}

void KAM_SurfaceMatchingAnalysisDefinition::UpdateUI(const KAM_ParameterList_ptr& list, const KAM_String& changedKey) {
    if (!list) return;
    const KAM_String scaleKey = Key("SMD_ScalingFactor");
    const int mode = list->GetIntValue(Key("SMD_DiagMode"));
    if (changedKey == Key("SMD_DiagMode")) {
        if (const auto* ui = KAM_KindCast<const KAM_ParameterListUI>(list.Get()))
            for (const char* key : {"SMD_InvertGraph", "SMD_AdjustScaleButton"}) SetUIEnabled(*ui, Key(key), mode != 1);
        if (const double* s = ScaleOfMode(mode)) list->SetDoubleValue(scaleKey, *s, true);
    } else if (changedKey == scaleKey) {
        if (double* s = ScaleOfMode(mode)) *s = list->GetDoubleValue(scaleKey);
    } else if (changedKey == Key("SMD_AdjustScaleButton")) {
        const double suggested = m_impl->GetSuggestedScaleFactor();
        if (KAM_IsUnset(suggested)) return;
        const double s = RoundSuggestedScale(suggested);
        if (double* stored = ScaleOfMode(mode)) *stored = s;
        list->SetDoubleValue(scaleKey, s, true);
    }
}

void KAM_SurfaceMatchingAnalysisDefinition::BuildLocalParameterListUI(const KAM_ParameterListUI_ptr& commandList,
                                                                      const KAM_String& instance) {
    SetInstanceString(instance);
    if (!commandList) return;
    const KAM_ParameterListUI_ptr sub = KAM_ParFactory::CreateParameterListUI(commandList, Key(kSubListName));
    if (!sub) return;
    using F = KAM_ParFactory;
    (void)F::CreateBoolParameterUI(sub, Key("SurfaceMatchingAnalysisActivityFlag"), false);
    (void)F::CreateIntParameterUI(sub, Key("SMD_DiagMode"), 1);
    SetUIRange(F::CreateIntParameterUI(sub, Key("SMD_NumberOfPoints"), 50), 2, 1000, 1);
    SetUIRange(F::CreateDoubleParameterUI(sub, Key("SMD_ScalingFactor"), 1.0), 0, 2147483647.0, 1);
    (void)F::CreateBoolParameterUI(sub, Key("SMD_AdjustScaleButton"), false);
    (void)F::CreateBoolParameterUI(sub, Key("SMD_InvertGraph"), false);
    (void)F::CreateBoolParameterUI(sub, Key("SMD_ShowMinDeviation"), true);
    (void)F::CreateBoolParameterUI(sub, Key("SMD_ShowMaxDeviation"), true);
    SetUIRange(F::CreateDoubleParameterUI(sub, Key("SMD_NominalValuePosition"), 0.0), 0, 2147483647.0, 0);
    (void)F::CreateBoolParameterUI(sub, Key("SMD_ShowCurrPoint"), false);
    (void)F::CreateBoolParameterUI(sub, Key("SMD_ShowCurvatureGraph"), false);
    SetUIRange(F::CreateDoubleParameterUI(sub, Key("SMD_EvaluateAtPointPerc"), 0.0), 0, 1, 0.05);
    for (const auto& order : kResultKeys)
        for (const char* key : order) (void)F::CreateDoubleParameterUI(sub, Key(key), 0.0);
    sub->SetLocked(true);
}

bool KAM_SurfaceMatchingAnalysisDefinition::ResetToolPosition() {
    const ON_3dPoint p = m_impl->GetDefaultLabelPosition();
    SetToolPosition(KAM_Point3d(p.x, p.y, p.z));
    return true;
}

void KAM_SurfaceMatchingAnalysisDefinition::ClearDisplay(bool redraw) { m_impl->ClearDisplayContainer(redraw); }
