// KAM_DistanceAnalysisDefinition: its parameters, the calculation around the computing part and the
// hand-over of the label to the result.
#include "analysis/distance/distance_analysis_definition.h"

#include <cmath>

#include "document/wrappers/feature_geometry.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/plane.h"
#include "framework/analysis/definition_parameter_list.h"
#include "framework/analysis/tool_position.h"

KAM_DistanceAnalysisDefinition::KAM_DistanceAnalysisDefinition() : m_impl(new KAM_DistanceAnalysisDefinitionImpl) {}

KAM_DistanceAnalysisDefinition::~KAM_DistanceAnalysisDefinition() { m_impl->Release(); }

KAM_String KAM_DistanceAnalysisDefinition::GetActivityFlagKey() const { return MakeInstanceKey(kDistanceActivityFlag); }

KAM_ParameterList_ptr KAM_DistanceAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                       const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateBoolParameter(list, kDistanceProjectToCPlane, false, 1);
        KAM_ParFactory::CreatePlaneParameter(list, kDistanceResultPlane, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDistanceResult, 0.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDistanceX, 0.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDistanceY, 0.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kDistanceZ, 0.0, 1);
    });
}

bool KAM_DistanceAnalysisDefinition::Calculate(int) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!IsActive() || !list) {
        BuildResult();
        return true;
    }
    KAM_FeatureList objects = NewFeatureList(10), references = NewFeatureList(10);
    GetInputFeatures(0, list, objects);
    GetInputFeatures(1, list, references);
    m_impl->m_projectToCPlane = list->GetBoolValue(kDistanceProjectToCPlane);
    auto* planeParameter = KAM_KindCast<KAM_ValueParameter>(list->FindChild(kDistanceResultPlane, true));
    KAM_Plane plane;
    // Nothing stored, or a stored plane that is no plane (garbage from a document): world XY.
    if (!planeParameter || !planeParameter->GetPlaneValue(plane) || !plane.IsValid()) plane = KAM_Plane();
    m_impl->m_plane = plane;
    if (!m_impl->Calculate(objects, references)) return false;
    list->SetDoubleValue(MakeInstanceKey(kDistanceResult), m_impl->m_distance, true);
    if (planeParameter) planeParameter->SetPlaneValue(m_impl->GetPlane(), true);
    const KAM_Point3d& p = m_impl->m_projectToCPlane ? m_impl->m_projectedA : m_impl->m_a;
    const KAM_Point3d& q = m_impl->m_projectToCPlane ? m_impl->m_projectedB : m_impl->m_b;
    list->SetDoubleValue(MakeInstanceKey(kDistanceX), std::fabs(p.x - q.x), true);
    list->SetDoubleValue(MakeInstanceKey(kDistanceY), std::fabs(p.y - q.y), true);
    list->SetDoubleValue(MakeInstanceKey(kDistanceZ), std::fabs(p.z - q.z), true);
    BuildResult();
    return true;
}

bool KAM_DistanceAnalysisDefinition::CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) {
    const KAM_ParameterList_ptr sub =
        clear ? KAM_ParameterList_ptr() : GetSubList(MakeInstanceKey(kDistanceParList), transaction);
    if (sub && IsActive()) {
        KAM_FeatureList objects = NewFeatureList(10), references = NewFeatureList(10);
        CollectGroupFeatures(0, transaction, objects);
        CollectGroupFeatures(1, transaction, references);
        if (!m_impl->Calculate(objects, references)) return false;
    }
    BuildResult();
    return true;
}

void KAM_DistanceAnalysisDefinition::BuildResult() {
    KAM_AnalysisResult& result = Result();
    const bool active = IsActive();
    if (active) {
        KAM_AnalysisResultElementArray& elements = result.Elements();
        for (KAM_AnalysisResultElement_ptr& e : elements)
            if (e) e->SetState(KAM_AnalysisResultElement::kStateToRemove);
        if (const KAM_AnalysisResultDistanceLabel_ptr label = m_impl->GetLabel()) {
            label->MarkChanged();
            bool held = false;
            for (const KAM_AnalysisResultElement_ptr& e : elements) held = held || label->IsSameElement(e.Get());
            if (!held) elements.Append(KAM_AnalysisResultElement_ptr(label.Get()));
        }
    }
    result.SetActive(active);
}

bool KAM_DistanceAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    if (key == GetActivityFlagKey()) return true;
    for (const char* k : {kDistanceProjectToCPlane, kDistanceResult, kDistanceX, kDistanceY, kDistanceZ})
        if (key == MakeInstanceKey(k)) return true;
    return false;
}

bool KAM_DistanceAnalysisDefinition::ResetToolPosition() {
    // The objects' box only when the references' is strictly larger.
    return KAM_PlaceToolAtGroupBox(*this, [](double objects, double references) {
        return references < 0 || (objects >= 0 && references > objects) ? 0 : 1;
    });
}
