// KAM_PatchTrimOperator: the model side of the Surface Split command; see patch_trim_operator.h.
#include "commands/patches/patch_trim_operator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "kernel/base/kernel_constants.h"

using namespace patch_trim;

KAM_PatchTrimOperator::KAM_PatchTrimOperator() : m_impl(KAM_PatchTrimOpImpl_ptr::Adopt(new KAM_PatchTrimOpImpl)) {}

void KAM_PatchTrimOperator::DefineParameters() {
    m_resultCheck.SetCommandName(L"Surface Split");
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    DefineKeepInputParameter(kSelectSurface);
    FetchParameters();
}

void KAM_PatchTrimOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    const auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_surface = find(kSelectSurface);
    m_trimObject = find(kSelectTrimObject);
    m_calculatedTrimObject = find(kCalculatedTrimObject);
    m_surfacePoint = find(kSurfacePoint);
    m_bothSurfaces = find(kBothSurfaces);
    m_edgeTolerance = find(kEdgeTolerance);
    m_maxEdgeDeviation = find(kMaxEdgeDeviationKey);
    m_maxDegree = find(kDegree);
    m_allowExtrapolate = find(kAllowExtrapolate);
    if (m_surfacePoint) m_surfacePoint->SetPointValue(KAM_Point3d(0, 0, 0), false);
    m_fetched = true;
}

bool KAM_PatchTrimOperator::CanExecute(const char*, int) {
    return m_surface && m_surface->GetCount() > 0 && m_trimObject && m_trimObject->GetCount() > 0;
}

int KAM_PatchTrimOperator::Execute(int) {
    m_outputFeatures.Clear();
    if (!CanExecute(nullptr, 0)) return kStepNothingDone;
    KAM_PatchTrimOpImpl& impl = *m_impl;
    impl.m_target = m_surface->GetObject(0);
    KAM_Point3d pick(0, 0, 0);
    if (m_surfacePoint) m_surfacePoint->GetPointValue(pick);
    if (!std::isfinite(pick.x) || !std::isfinite(pick.y) || !std::isfinite(pick.z) || KAM_IsUnset(pick.x) ||
        KAM_IsUnset(pick.y) || KAM_IsUnset(pick.z))
        pick = KAM_Point3d(0, 0, 0);
    impl.m_pickPoint = ON_3dPoint(pick.x, pick.y, pick.z);
    impl.m_bothParts = !m_bothSurfaces || m_bothSurfaces->GetBoolValue();
    impl.SetLimitingObjects(new KAM_FeatureList(m_trimObject->GetFeatures()));
    impl.m_edgeTolerance =
        m_edgeTolerance ? m_edgeTolerance->GetDoubleValue() : RowOf(kParameters, kEdgeTolerance).value;
    impl.m_maxEdgeDeviation =
        m_maxEdgeDeviation ? m_maxEdgeDeviation->GetDoubleValue() : RowOf(kParameters, kMaxEdgeDeviationKey).value;
    // A hand-edited settings file may hold a degree outside the dialog's range.
    const int degree = m_maxDegree ? m_maxDegree->GetIntValue() : RowOf(kParameters, kDegree).IntValue();
    if (degree < kLowestDegree || degree > kHighestDegree || !(impl.m_maxEdgeDeviation > 0.0)) return kStepNothingDone;
    impl.m_maxDegree = degree;
    impl.m_allowExtrapolation = !m_allowExtrapolate || m_allowExtrapolate->GetBoolValue();
    if (!impl.Execute()) return kStepNothingDone;
    m_outputFeatures = impl.m_results;
    // Both measures answer to the one deviation asked.
    for (const auto& [measure, achieved] : {std::pair{L"edge deviation", impl.EdgeDeviationAchieved()},
                                            std::pair{L"distance to the target", impl.TargetDistanceAchieved()}})
        if (achieved < KAM_PatchTrimOpImpl::kNoDeviation)
            m_resultCheck.AddTolerance(measure, achieved, impl.m_maxEdgeDeviation);
    if (m_calculatedTrimObject) {
        const KAM_FeatureList& calculated = impl.m_calculatedTrimObjects;
        bool same = calculated.GetCount() == m_calculatedTrimObject->GetCount();
        for (int i = 0; same && i < calculated.GetCount(); ++i)
            same = calculated[i].Get() == m_calculatedTrimObject->GetObject(i).Get();
        if (!same) {
            m_calculatedTrimObject->Clear(false);
            (void)m_calculatedTrimObject->AddObjects(calculated);
            m_calculatedTrimObject->SetModified(true);
        }
    }
    return m_outputFeatures.IsEmpty() ? kStepNothingDone : kStepDone;
}

void KAM_PatchTrimOperator::Close() {
    m_surface.Reset();
    m_trimObject.Reset();
    m_calculatedTrimObject.Reset();
    for (KAM_ValueParameter_ptr* p :
         {&m_surfacePoint, &m_bothSurfaces, &m_edgeTolerance, &m_maxEdgeDeviation, &m_maxDegree, &m_allowExtrapolate})
        p->Reset();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
