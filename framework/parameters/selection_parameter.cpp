// KAM_SelectionParameter and KAM_SelectionInfo: the mirror of an operator's object list, its write-back,
// the chain settings, the projection base link and the kind acceptance of the geometry filter.
#include "framework/parameters/selection_parameter.h"

#include <algorithm>

#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/projection_base.h"

namespace {

void AppendOnce(KAM_Array<int>& codes, int code) {
    for (int c : codes)
        if (c == code) return;
    codes.Append(code);
}

bool Holds(const KAM_Array<int>& codes, int code) {
    for (int c : codes)
        if (c == code) return true;
    return false;
}

double LimitChainAngle(double angle) {
    return angle < KAM_SelectionParameter::kMaximumChainAngle ? angle : KAM_SelectionParameter::kMaximumChainAngle;
}

}  // namespace

// KAM_SelectionInfo

KAM_SelectionInfo::KAM_SelectionInfo() : m_geometryFilter(10), m_attributeFilter(10) {}

void KAM_SelectionInfo::AddGeometryFilter(int code) { AppendOnce(m_geometryFilter, code); }

void KAM_SelectionInfo::AddAttributeFilter(int code) { AppendOnce(m_attributeFilter, code); }

bool KAM_SelectionInfo::AcceptsKind(int featureKindMinusOne) const {
    switch (featureKindMinusOne + 1) {
        case KAM_FeatureObj::kFeaturePoint: return Holds(m_geometryFilter, 1) || Holds(m_geometryFilter, 2);
        case KAM_FeatureObj::kFeatureCurve:
        case KAM_FeatureObj::kFeaturePolylineCurve:
        case KAM_FeatureObj::kFeatureEdge: return Holds(m_geometryFilter, 4);
        case KAM_FeatureObj::kFeatureMesh: return Holds(m_geometryFilter, 32);
        case KAM_FeatureObj::kFeatureSurface: return Holds(m_geometryFilter, 8) || Holds(m_geometryFilter, 16);
        case KAM_FeatureObj::kFeaturePolysurface:
            return Holds(m_geometryFilter, 16) || Holds(m_geometryFilter, 0x200000);
        default: return false;
    }
}

// KAM_SelectionParameter

KAM_SelectionParameter::KAM_SelectionParameter(const KAM_EventSubscriber_ptr& father,
                                               const KAM_ObjListParameter_ptr& modelList)
    : KAM_ObjListParameter(father, modelList ? modelList->GetKey() : KAM_String(""), 0),
      m_info(KAM_SelectionInfo_ptr::Adopt(new KAM_SelectionInfo())) {
    // The features are taken before the model list is bound, so that taking them writes nothing back.
    if (modelList) CopyData(*modelList, false);
    m_modelList = modelList;
    m_feedback = KAM_SelectionFeedback_ptr::Adopt(new KAM_SelectionFeedback(this));
}

KAM_SelectionParameter::~KAM_SelectionParameter() {
    if (m_feedback) m_feedback->DetachOwner();
}

KAM_ParameterBase_ptr KAM_SelectionParameter::Clone() {
    if (!m_modelList) return KAM_ParameterBase_ptr();
    KAM_SelectionParameter_ptr copy =
        KAM_SelectionParameter_ptr::Adopt(new KAM_SelectionParameter(m_father, m_modelList));
    copy->CopyData(*this, false);
    return KAM_ParameterBase_ptr(copy);
}

void KAM_SelectionParameter::Invalidate() {
    SetUseGlobalProjectionBase(false);
    // The model list goes first: the mirror's end must not empty the operator's inputs, which a
    // persistent analysis keeps beyond the run.
    if (m_modelList) m_modelList->Unsubscribe(this, KAM_ParameterChangeEvent());
    m_modelList = KAM_ObjListParameter_ptr();
    const bool hadRemoved = !GetRemovedReferences().IsEmpty();
    ClearReferenceIds();
    if (hadRemoved) KAM_ParameterBase::SetModified(false);
    ReleaseFeedback();
    m_startParameter = KAM_ValueParameter_ptr();
    m_chainPartner = KAM_SelectionParameter_ptr();
    m_exclusionList = KAM_ObjListParameter_ptr();
    m_info = KAM_SelectionInfo_ptr();
    m_constraintList = KAM_ObjListParameter_ptr();
    m_referenceSelection = false;
    m_useProjectionBase = false;
    m_chainTolerancesSet = false;
    m_pickPointValid = false;
    m_pickDirectionValid = false;
    m_constraintFeatures.Clear();
    KAM_ObjListParameter::Invalidate();
}

void KAM_SelectionParameter::SetModified(bool notify) {
    if (m_modelList && m_modelList.Get() != this) m_modelList->CopyData(*this, true);
    KAM_ObjListParameter::SetModified(notify);
}

void KAM_SelectionParameter::Clear(bool notify) {
    KAM_ObjListParameter::Clear(notify);
    if ((IsModified() || notify) && m_feedback) m_feedback->Show(true);
}

void KAM_SelectionParameter::ReleaseFeedback() {
    if (!m_feedback) return;
    m_feedback->DetachOwner();
    m_feedback = KAM_SelectionFeedback_ptr();
}

void KAM_SelectionParameter::SetHighlight(bool show, bool includeMeshes) {
    if (!m_feedback || m_feedback->IsShown() == show) return;
    m_feedback->SetSkipMeshes(!includeMeshes);
    m_feedback->SetShown(show);
    if (show)
        m_feedback->Show(true);
    else
        m_feedback->Hide(true);
}

bool KAM_SelectionParameter::UpdateFeedback(bool redraw) { return m_feedback ? m_feedback->Show(redraw) : false; }

void KAM_SelectionParameter::UpdateDocumentSelection() {
    if (!m_feedback || !m_feedback->IsShown()) return;
    if (const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess()) access->SetDocumentSelection(GetFeatures());
}

void KAM_SelectionParameter::AddSubObjectFilter(int code) {
    if (m_info) m_info->AddAttributeFilter(code);
}

bool KAM_SelectionParameter::ContainsHostObject(const KAM_FeatureObj_ptr& feature) const {
    if (!feature) return false;
    for (const KAM_FeatureObj_ptr& listed : GetFeatures())
        if (listed && listed->IsSameHostObject(*feature)) return true;
    return false;
}

void KAM_SelectionParameter::SetUseGlobalProjectionBase(bool use) {
    if (m_useProjectionBase == use) return;
    m_useProjectionBase = use;
    Clear(false);
    const KAM_ParameterBase_ptr self(this);
    if (use)
        KAM_GlobalProjectionBase::Instance()->RegisterList(self);
    else
        KAM_GlobalProjectionBase::Instance()->UnregisterList(self);
}

void KAM_SelectionParameter::BindStartParameter(const KAM_ParameterList_ptr& list, const KAM_String& key) {
    if (!list) return;
    KAM_ParameterBase_ptr found;
    list->FindParameter(key, found, true);
    m_startParameter = KAM_ValueParameter_ptr(found);
    if (m_startParameter) m_startParameter->SetBoolValue(false, true);
}

bool KAM_SelectionParameter::CanAutoComplete() const {
    if ((m_chainModeFlags & kChainAutoComplete) == 0 || !m_info) return false;
    if (m_info->m_maximumCount != 0 && m_info->m_maximumCount <= GetCount()) return false;
    return KAM_FeatureOptions::Instance()->GetChainSelection() != 0;
}

void KAM_SelectionParameter::SetChainSelection(const KAM_SelectionParameter_ptr& partner, int modeFlags,
                                               double searchDistance, double gapTolerance, double angle) {
    m_chainPartner = partner;
    m_chainModeFlags = modeFlags;
    m_chainSearchDistance = searchDistance;
    m_chainGapTolerance = gapTolerance;
    m_chainAngleTolerance = LimitChainAngle(angle);
    m_chainTolerancesSet = false;
}

void KAM_SelectionParameter::SetChainTolerances(double gapTolerance, double angle) {
    m_chainGapTolerance = gapTolerance;
    m_chainModeFlags += kChainAutoComplete;
    m_chainAngleTolerance = LimitChainAngle(angle);
    m_chainTolerancesSet = true;
}

bool KAM_SelectionParameter::GetPickPoint(KAM_Point3d& point) const {
    if (m_pickPointValid) point = m_pickPoint;
    return m_pickPointValid;
}

void KAM_SelectionParameter::SetPickPoint(const KAM_Point3d& point) {
    m_pickPoint = point;
    m_pickPointValid = true;
}

bool KAM_SelectionParameter::GetPickDirection(KAM_Point3d& direction) const {
    if (m_pickDirectionValid) direction = m_pickDirection;
    return m_pickDirectionValid;
}

void KAM_SelectionParameter::SetPickDirection(const KAM_Point3d& direction) {
    m_pickDirection = direction;
    m_pickDirectionValid = true;
}

void KAM_SelectionParameter::ClearPick() {
    m_pickPointValid = false;
    m_pickDirectionValid = false;
}

void KAM_SelectionParameter::SetConstraintFeatures(const KAM_FeatureList& features) {
    m_constraintFeatures.Clear();
    for (const KAM_FeatureObj_ptr& feature : features) m_constraintFeatures.Append(feature);
}
