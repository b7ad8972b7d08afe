// The global projection base.
#include "framework/parameters/projection_base.h"

#include "document/events/model_event_handler.h"
#include "framework/parameters/par_factory.h"

namespace {

KAM_GlobalProjectionBase* g_projectionBase = nullptr;

void OnCloseDocument(KAM_EventSubscriber* subscriber, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
    auto* base = KAM_KindCast<KAM_GlobalProjectionBase>(subscriber);
    if (!base) return;
    base->Reset();
    base->PublishKind(KAM_GlobalProjectionBaseEvent::kDocumentClosed);
}

}  // namespace

void SetObjListFeatures(KAM_ObjListParameter& list, const KAM_FeatureList& features, bool notify) {
    if (IsEqual(list.GetFeatures(), features)) return;
    list.Clear(false);
    (void)list.AddObjects(features);  // false only when the features are all empty
    list.SetModified(notify);
}

KAM_GlobalProjectionBase::KAM_GlobalProjectionBase() {
    m_baseList = KAM_ParFactory::CreateObjListParameter(KAM_ParameterList_ptr(), KAM_String("GlobalSelectionBase"), 1);
    SubscribeToModelEvents();
}

KAM_GlobalProjectionBase::~KAM_GlobalProjectionBase() {
    Reset();
    PublishInvalidate();
    m_baseList.Reset();
}

KAM_GlobalProjectionBase_ptr KAM_GlobalProjectionBase::Instance() {
    if (!g_projectionBase) g_projectionBase = new KAM_GlobalProjectionBase;
    g_projectionBase->AddRef();
    KAM_GlobalProjectionBase_ptr p;
    p = g_projectionBase;
    return p;
}

void KAM_GlobalProjectionBase::ReleaseInstance() {
    KAM_GlobalProjectionBase* base = g_projectionBase;
    if (!base) return;
    g_projectionBase = nullptr;
    // The handler holds a reference to its subscriber: without this the base would never go.
    if (KAM_ModelEventHandler_ptr handler = KAM_ModelEventHandler::Existing()) handler->Unsubscribe(base);
    base->Reset();
    base->Release();
}

void KAM_GlobalProjectionBase::SubscribeToModelEvents() {
    KAM_ModelEventHandler::Instance()->Subscribe(this, KAM_CloseDocumentEvent(), &OnCloseDocument);
}

void KAM_GlobalProjectionBase::PublishKind(int kind) {
    KAM_GlobalProjectionBaseEvent event(kind);
    Publish(event);
}

int KAM_GlobalProjectionBase::FindFollower(const KAM_ParameterBase& list) const {
    for (int i = 0; i < m_followers.GetCount(); ++i)
        if (m_followers[i] && m_followers[i]->IsSame(list)) return i;
    return -1;
}

void KAM_GlobalProjectionBase::SetBaseObjects(const KAM_FeatureList& features, int kind) {
    if (m_baseList) SetObjListFeatures(*m_baseList, features, false);
    for (int i = 0; i < m_followers.GetCount(); ++i)
        if (auto* list = KAM_KindCast<KAM_ObjListParameter>(m_followers[i])) SetObjListFeatures(*list, features, true);
    PublishKind(kind);
}

bool KAM_GlobalProjectionBase::RegisterList(const KAM_ParameterBase_ptr& list) {
    const bool holds = m_baseList && m_baseList->GetCount() > 0;
    if (!list || FindFollower(*list) >= 0) return holds;
    m_followers.Append(list);
    if (holds)
        if (auto* objects = KAM_KindCast<KAM_ObjListParameter>(list))
            SetObjListFeatures(*objects, m_baseList->GetFeatures(), true);
    PublishKind(KAM_GlobalProjectionBaseEvent::kUsersChanged);
    return holds;
}

void KAM_GlobalProjectionBase::UnregisterList(const KAM_ParameterBase_ptr& list) {
    const int i = list ? FindFollower(*list) : -1;
    if (i < 0) return;
    m_followers.RemoveAt(i);
    PublishKind(KAM_GlobalProjectionBaseEvent::kUsersChanged);
}

void KAM_GlobalProjectionBase::Reset() {
    m_userCount = 0;
    if (m_baseList) m_baseList->Clear(false);
    // The followers' change events may reach handlers that unregister: work on a copy.
    const KAM_ObjectArray<KAM_ParameterBase_ptr> followers = m_followers;
    for (int i = 0; i < followers.GetCount(); ++i)
        if (auto* list = KAM_KindCast<KAM_ObjListParameter>(followers[i])) list->Clear(true);
    m_followers.Empty();
    if (m_display) {
        m_display = false;
        PublishKind(KAM_GlobalProjectionBaseEvent::kDisplayChanged);
    }
}
