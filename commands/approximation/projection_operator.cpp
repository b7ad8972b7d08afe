// KAM_ProjectionOperator: the model side of the Projection command; see projection_operator.h.
#include "commands/approximation/projection_operator.h"

#include <algorithm>
#include <cmath>

#include "commands/approximation/projection_basic_operator.h"
#include "framework/parameters/par_factory.h"

using namespace projection_cmd;

void KAM_ProjectionOperator::DefineParameters() {
    m_resultCheck.SetCommandName(L"Projection");
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    DefineKeepInputParameter(kObjectSelection);
    FetchParameters();
}

void KAM_ProjectionOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    m_fetched = true;
    KAM_ParameterBase_ptr found;
    const auto bind = [&](const char* key, auto& member) {
        if (m_parameterList->FindParameter(key, found, true)) member = found;
    };
    bind(kObjectSelection, m_object);
    bind(kTargetSelection, m_targets);
    bind(kProjectionMode, m_mode);
    bind(kProjectionDirection, m_direction);
    bind(kJoinResultCurves, m_join);
    bind(kTolerance, m_tolerance);
    bind(kDegree, m_maxDegree);
}

bool KAM_ProjectionOperator::CanExecute(const char*, int) {
    return m_object && m_object->GetCount() > 0 && m_targets && m_targets->GetCount() > 0;
}

int KAM_ProjectionOperator::ClampDegree(int degree) { return std::clamp(degree, kMinDegree, kMaxDegree); }

double KAM_ProjectionOperator::ClampTolerance(double tolerance) {
    if (!std::isfinite(tolerance)) return RowOf(kParameters, kTolerance).value;
    return std::clamp(tolerance, kMinTolerance, kMaxTolerance);
}

int KAM_ProjectionOperator::ClampMode(int mode) {
    return mode >= kProjectNormal && mode <= kProjectCPlane ? mode : kProjectNormal;
}

int KAM_ProjectionOperator::Execute(int) {
    m_outputFeatures.FreeAll();
    if (!CanExecute(nullptr, 0)) return kStepNothingDone;
    KAM_BasicProjectionOperator projection;
    projection.m_object = m_object->GetFeatures()[0];
    projection.m_targets = m_targets->GetFeatures();
    projection.m_maxDegree =
        ClampDegree(m_maxDegree ? m_maxDegree->GetIntValue() : RowOf(kParameters, kDegree).IntValue());
    projection.m_tolerance =
        ClampTolerance(m_tolerance ? m_tolerance->GetDoubleValue() : RowOf(kParameters, kTolerance).value);
    projection.m_joinResultCurves = m_join && m_join->GetBoolValue();
    projection.m_mode = ClampMode(m_mode ? m_mode->GetIntValue() : kProjectNormal);
    KAM_Point3d d(0, 0, 0);
    if (m_direction) m_direction->GetPointValue(d);
    projection.m_direction = ON_3dVector(d.x, d.y, d.z);
    if (!projection.Project()) return kStepNothingDone;
    for (const KAM_FeatureObj_ptr& r : projection.m_results) m_outputFeatures.Append(r);
    // Nothing hit: committing an empty list would delete the input with "Keep Input" off.
    return m_outputFeatures.IsEmpty() ? kStepNothingDone : kStepDone;
}

void KAM_ProjectionOperator::Close() {
    m_object.Reset();
    m_targets.Reset();
    m_mode.Reset();
    m_direction.Reset();
    m_join.Reset();
    m_tolerance.Reset();
    m_maxDegree.Reset();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
