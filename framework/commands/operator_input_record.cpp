// KAM_OperatorInputRecord and its list: refresh, classification of inaccurate edges, owner rebuilds.
#include "framework/commands/operator_input_record.h"

#include "document/wrappers/feature_converter.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/queries/closest_points_between_curves.h"

bool KAM_OperatorInputRecord::Refresh() {
    if (!m_parameter) return false;
    const KAM_FeatureList current = m_parameter->GetFeatures();
    if (IsEqual(current, m_inputs)) return false;
    m_owners.Clear();
    m_rebuilt.Clear();
    m_inputs = current;
    m_state = kStateFresh;
    Classify();
    return true;
}

bool KAM_OperatorInputRecord::Classify() {
    if (m_state != kStateFresh) return false;
    for (const KAM_FeatureObj_ptr& input : m_inputs) {
        if (!IsInaccurateEdge(input)) continue;
        // An edge answers its brep's serial number: one owner per host object.
        bool listed = false;
        for (const KAM_FeatureObj_ptr& owner : m_owners)
            if (owner && owner->GetSerialNumber() == input->GetSerialNumber()) listed = true;
        if (listed) continue;
        KAM_FeatureObj_ptr owner;
        if (input->GetOwnerBrep(owner) && owner) m_owners.Append(owner);
    }
    m_state = m_owners.IsEmpty() ? kStateAccurate : kStateCollected;
    return true;
}

bool KAM_OperatorInputRecord::IsInaccurateEdge(const KAM_FeatureObj_ptr& feature) const {
    // Features the program made carry a temporary serial number and are not tested again.
    if (!feature || feature->GetFeatureKind() != KAM_FeatureObj::kFeatureEdge || feature->GetStoredSerialNumber() != 0)
        return false;
    const KAM_Curve3d_ptr strip(GetFeatureStrip(feature));
    if (!strip || !strip->IsValid()) return false;
    const KAM_Curve3d_ptr curve = GetFeatureCurve3d(feature);
    if (!curve) return false;
    const double distance = ClosestPointsBetweenCurves3dTessellated(curve, strip);
    // A distance that could not be measured says nothing about the edge.
    if (distance >= KAM_UNSET_VALUE) return false;
    return distance > m_tolerance;
}

bool KAM_OperatorInputRecord::RebuildOwners() {
    if (m_state != kStateCollected && m_state != kStatePartly) return false;
    for (const KAM_FeatureObj_ptr& owner : m_owners) {
        KAM_FeatureObj_ptr copy;
        if (owner && owner->RebuildEdges(copy, m_tolerance) && copy) m_rebuilt.Append(copy);
    }
    m_state = m_rebuilt.GetCount() == m_owners.GetCount() ? kStateRebuilt : kStatePartly;
    return true;
}

int KAM_OperatorInputRecordList::Find(const KAM_OperatorInputRecord& record) const {
    for (int i = 0; i < GetCount(); ++i) {
        const KAM_ObjListParameter_ptr& mine = (*this)[i].m_parameter;
        if (!mine && !record.m_parameter) return i;
        if (mine && record.m_parameter && mine->IsSame(*record.m_parameter)) return i;
    }
    return -1;
}
