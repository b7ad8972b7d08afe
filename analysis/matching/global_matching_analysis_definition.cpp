// KAM_GlobalMatchingAnalysisDefinition: parameters, the start of a run and the result table.
#include "analysis/matching/global_matching_analysis_definition.h"

#include "analysis/matching/global_matching_analysis_display.h"
#include "framework/parameters/custom_list_access.h"
#include "framework/parameters/par_factory.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.141592653589793;
constexpr int kOkMode = 1;
constexpr int kModelChangedMode = 5;

double Degrees(double radians) { return KAM_IsUnset(radians) ? radians : radians * kRadiansToDegrees; }

KAM_ParameterBase_ptr ResultArrayOf(const KAM_ParameterList_ptr& list) {
    return list ? KAM_ParameterBase_ptr(
                      list->FindChild(KAM_String(KAM_GlobalMatchingAnalysisDefinition::kResultArray), true))
                : KAM_ParameterBase_ptr();
}

}  // namespace

KAM_GlobalMatchingAnalysisDefinition::KAM_GlobalMatchingAnalysisDefinition()
    : m_impl(KAM_GlobalMatchingAnalysisDefinitionImpl_ptr::Adopt(new KAM_GlobalMatchingAnalysisDefinitionImpl)) {}

// The implementation goes first: its pairing is stopped and joined before the base part goes.
KAM_GlobalMatchingAnalysisDefinition::~KAM_GlobalMatchingAnalysisDefinition() { m_impl.Reset(); }

KAM_ParameterList_ptr KAM_GlobalMatchingAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                             const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateBoolParameter(list, "GMD_SelectAllOption", false, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_MatchingTol", 0.1, 1);
        KAM_ParFactory::CreateIntParameter(list, "GMD_NumberOfPoints", 50, 1);
        KAM_ParFactory::CreateBoolParameter(list, "GMD_CheckPosition", true, 1);
        KAM_ParFactory::CreateBoolParameter(list, "GMD_CheckTangent", false, 1);
        KAM_ParFactory::CreateBoolParameter(list, "GMD_CheckCurvature", false, 1);
        KAM_ParFactory::CreateBoolParameter(list, "GMD_CheckTorsion", false, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_PositionMin", 0.1, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_PositionMax", 1.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_TangentialMin", 0.5, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_TangentialMax", 30.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_CurvatureMin", 0.1, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_CurvatureMax", 1.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_TorsionG3Min", 0.5, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "GMD_TorsionG3Max", 30.0, 1);
        KAM_ParFactory::CreateLongParameter(list, "GMD_ColorPosition", 0x3F3FFF);
        KAM_ParFactory::CreateLongParameter(list, "GMD_ColorTangential", 0x00A5FF);
        KAM_ParFactory::CreateLongParameter(list, "GMD_ColorCurvature", 0xFFBFFF);
        KAM_ParFactory::CreateLongParameter(list, "GMD_ColorTorsion", 0xBFFF7F);
        KAM_ParFactory::CreateBoolParameter(list, "GMD_ShowDefectivesOnly", false, 1);
        KAM_ParFactory::CreateBoolParameter(list, "GMD_ShowMatchedEdgePairs", true, 1);
        KAM_ParFactory::CreateBoolParameter(list, "GMD_ShowMatchedLabels", true, 1);
        KAM_Array<int> columns;
        for (int type : {1, 3, 3, 3, 3}) columns.Append(type);
        KAM_ParFactory::CreateCustomListParameter(list, KAM_String(kResultArray), columns);
    });
}

void KAM_GlobalMatchingAnalysisDefinition::ApplySelectAllOption(int) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (list && list->GetBoolValue(KAM_String("GMD_SelectAllOption"))) {
        SetInputGroup(0, kInputDocument, KAM_String());
        SetInputGroupFilter(0, kSurfacesAndPolysurfaces);
    } else {
        SetInputGroup(0, kInputObjectList, KAM_String(kObjectSelection));
        SetInputGroupFilter(0, KAM_AnalysisInputGroup::kAllKinds);
    }
}

void KAM_GlobalMatchingAnalysisDefinition::Deactivate() {
    if (m_impl) m_impl->ResetEdgePairing();
    KAM_Rhino_AnalysisDefinition::Deactivate();
}

void KAM_GlobalMatchingAnalysisDefinition::ClearDisplay(bool redraw) { m_impl->ClearDisplay(redraw); }

void KAM_GlobalMatchingAnalysisDefinition::ApplyParameters(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    KAM_GlobalMatchingAnalysisDefinitionImpl& impl = *m_impl;
    auto b = [&list](const char* key) { return list->GetBoolValue(KAM_String(key)); };
    auto d = [&list](const char* key) { return list->GetDoubleValue(KAM_String(key)); };
    auto i = [&list](const char* key) { return list->GetIntValue(KAM_String(key)); };
    impl.m_matchingTolerance = d("GMD_MatchingTol");
    impl.m_numberOfPoints = i("GMD_NumberOfPoints");
    impl.m_checkedOrders =
        (b("GMD_CheckPosition") ? kMatchingPosition : 0) | (b("GMD_CheckTangent") ? kMatchingTangency : 0) |
        (b("GMD_CheckCurvature") ? kMatchingCurvature : 0) | (b("GMD_CheckTorsion") ? kMatchingFlow : 0);
    impl.m_colorPosition = i("GMD_ColorPosition");
    impl.m_colorTangency = i("GMD_ColorTangential");
    impl.m_colorCurvature = i("GMD_ColorCurvature");
    impl.m_colorFlow = i("GMD_ColorTorsion");
    struct Range {
        const char *minKey, *maxKey;
        double *minimum, *maximum;
    };
    const Range ranges[] = {{"GMD_PositionMin", "GMD_PositionMax", &impl.m_positionMin, &impl.m_positionMax},
                            {"GMD_TangentialMin", "GMD_TangentialMax", &impl.m_tangencyMin, &impl.m_tangencyMax},
                            {"GMD_CurvatureMin", "GMD_CurvatureMax", &impl.m_curvatureMin, &impl.m_curvatureMax},
                            {"GMD_TorsionG3Min", "GMD_TorsionG3Max", &impl.m_flowMin, &impl.m_flowMax}};
    for (const Range& r : ranges) {
        const double lo = d(r.minKey), hi = d(r.maxKey);
        if (hi < lo) continue;  // an unordered range keeps the previous one
        *r.minimum = lo;
        *r.maximum = hi;
    }
    impl.m_showDefectivesOnly = b("GMD_ShowDefectivesOnly");
    impl.m_showMatchedEdgePairs = b("GMD_ShowMatchedEdgePairs");
    impl.m_showLabels = b("GMD_ShowMatchedLabels");
    ApplyResultSelection(list);
}

void KAM_GlobalMatchingAnalysisDefinition::ApplyResultSelection(const KAM_ParameterList_ptr& list) {
    const KAM_ParameterBase_ptr table = ResultArrayOf(list);
    if (!table) return;
    const KAM_ParameterCustomListAccess access(table);
    if (!access.GetSelectedRowIds()) return;
    m_impl->m_selectedPairs = access.GetSelectedRowIds()->GetIntListValue();
    (void)m_impl->m_selectedPairs.SortAscending();
}

void KAM_GlobalMatchingAnalysisDefinition::ClearSelectedPairs() {
    const KAM_ParameterBase_ptr table = ResultArrayOf(GetParameterList());
    if (table) {
        const KAM_ParameterCustomListAccess access(table);
        if (access.GetSelectedRowIds()) access.GetSelectedRowIds()->SetIntListValue(KAM_Array<int>(), false);
    }
    m_impl->m_selectedPairs.SetCount(0);
}

void KAM_GlobalMatchingAnalysisDefinition::ClearResultArray() {
    const KAM_ParameterList_ptr list = GetParameterList();
    const KAM_ParameterBase_ptr table = ResultArrayOf(list);
    if (table) {
        KAM_ParameterCustomListAccess access(table);
        access.Clear();
    }
    if (list) list->DispatchModified();
}

void KAM_GlobalMatchingAnalysisDefinition::FillResultArray() {
    const KAM_ParameterList_ptr list = GetParameterList();
    const KAM_ParameterBase_ptr table = ResultArrayOf(list);
    if (table) {
        KAM_ParameterCustomListAccess access(table);
        const int n = m_impl->Pairs().GetCount();
        for (int i = 0; i < n; ++i) {
            KAM_GlobalMatchingEdgePairResult r;
            (void)m_impl->GetEdgePairResult(i, r);  // false only without the G3 maximum, which stays unset
            if (r.index < 0) continue;
            if (m_impl->m_showDefectivesOnly && !r.defective) continue;
            const int row = access.AddRow(i);
            (void)access.SetCellInt(row, r.index);
            (void)access.SetCellDouble(row, 1, r.positionMax);
            (void)access.SetCellDouble(row, 2, Degrees(r.tangencyMax));
            (void)access.SetCellDouble(row, 3, r.curvatureMax);
            (void)access.SetCellDouble(row, 4, Degrees(r.flowMax));
        }
    }
    if (list) list->DispatchModified();
}

void KAM_GlobalMatchingAnalysisDefinition::RefreshDisplay() {
    ApplyParameters(GetParameterList());
    m_impl->UpdateResults();
    if (!m_impl->GetDisplay())
        m_impl->SetDisplay(
            KAM_GlobalMatchingAnalysisDisplay_ptr::Adopt(new KAM_GlobalMatchingAnalysisDisplay(m_impl.Get())));
    m_impl->GetDisplay()->Build();
    ClearResultArray();
    FillResultArray();
}

bool KAM_GlobalMatchingAnalysisDefinition::Calculate(int transactionMode) {
    if (transactionMode == kOkMode) return true;
    const KAM_ParameterList_ptr list = GetParameterList();
    KAM_FeatureList features;
    GetInputFeatures(0, list, features);
    if (!IsActive()) {
        m_impl->ResetEdgePairing();
        return true;
    }
    if (transactionMode == kModelChangedMode) {
        if (KAM_ValueParameter* changed = FindValue(kModelChanged)) {
            changed->ToggleBoolValue(false);
            list->DispatchModified();
        }
        return true;
    }
    (void)m_impl->RemoveInvalidObjects(features);
    if (features.IsEmpty()) {
        // No pairs of an earlier run may outlive it into this run's finished state.
        m_impl->ResetEdgePairing();
        ClearResultArray();
        m_impl->MarkFinished();
        return true;
    }
    ClearResultArray();
    // A new run renumbers the pairs: the selection of the last one would name other pairs.
    ClearSelectedPairs();
    ApplyParameters(list);
    return m_impl->StartEdgePairing(features);
}
