// KAM_ControlBaseImpl: the abstract host side of a control (view directions, the background analysis
// command, the document tolerance, the analysis display, displayables for display objects).
#pragma once

#include "core/event_subscriber.h"
#include "core/object_array.h"
#include "core/wstring.h"
#include "display/displayables/display_object.h"
#include "document/model/doc_element.h"
#include "kernel/base/point3d.h"

class KAM_ControlBaseImpl : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_ControlBaseImpl, "KAM_EventSubscriber")

public:
    KAM_ControlBaseImpl() = default;

    // The view direction of the active view through the point; false without one.
    virtual bool GetPickLine(const KAM_Point3d& point, KAM_Point3d& direction) = 0;
    virtual void RunBackgroundAnalysis() = 0;
    virtual double GetDocumentSettings() = 0;
    virtual void CreateAnalysisDisplay() = 0;
    // A displayable for the display object; the host binding owns what it makes.
    virtual KAM_BaseUnknown_ptr CreateDisplayable(const KAM_DisplayObject_ptr& object) = 0;
    virtual void OnDisplayEvent(KAM_Event* event) = 0;

    // Holds the container and follows its display events and those of the display options.
    void AttachContainer(const KAM_DisplayObjectContainer_ptr& container);
    void DetachContainer();

    const KAM_DisplayObjectContainer_ptr& GetContainer() const { return m_container; }
    const KAM_FeatureObj_ptr& GetReferenceFeature() const { return m_referenceFeature; }
    void SetReferenceFeature(const KAM_FeatureObj_ptr& feature) { m_referenceFeature = feature; }
    KAM_ObjectArray<KAM_WString>& GetGroupNames() { return m_groupNames; }

private:
    void UnsubscribeDisplay();
    static void OnDisplayEventCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);

    KAM_DisplayObjectContainer_ptr m_container;
    KAM_FeatureObj_ptr m_referenceFeature;
    KAM_ObjectArray<KAM_WString> m_groupNames{10};
};
KAM_DECLARE_PTR(KAM_ControlBaseImpl);
