// KAM_SelectionRequest, KAM_Selector, KAM_SelectorImpl and KAM_AutoSelector: the run's selection
// parameters, which of them is being filled, and the abstract host side that picks in the views.
#pragma once

#include "core/event_subscriber.h"
#include "core/object_array.h"
#include "document/model/doc_element.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/parameter_ui.h"
#include "display/displayables/display_object.h"

// The selection parameters of one run, in order of addition, no two the same.
class KAM_SelectionRequest : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SelectionRequest)

public:
    KAM_SelectionRequest() = default;

    // Appends a parameter that is not empty and not listed yet.
    void Add(const KAM_SelectionParameter_ptr& parameter);
    bool Contains(const KAM_SelectionParameter_ptr& parameter) const;
    void Clear() { m_parameters.Clear(); }
    // Whether the host object may go into the parameter, given the other selections of the run.
    bool IsObjectAllowed(const KAM_SelectionParameter_ptr& parameter, const KAM_FeatureObj_ptr& object) const;
    // The features the parameter must keep away from (its exclusion list, else the run's selections).
    void CollectSelectedFeatures(const KAM_SelectionParameter_ptr& parameter, bool excludeSelf,
                                 KAM_FeatureList& out) const;

    int GetRunId() const { return m_runId; }
    void SetRunId(int runId) { m_runId = runId; }
    const KAM_ObjectArray<KAM_SelectionParameter_ptr>& GetParameters() const { return m_parameters; }

private:
    int m_runId = -1;
    KAM_ObjectArray<KAM_SelectionParameter_ptr> m_parameters{10};
};
KAM_DECLARE_PTR(KAM_SelectionRequest);

// The automatic completion of a selection; the host binding implements Run.
class KAM_AutoSelector : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_AutoSelector)

public:
    KAM_AutoSelector() = default;
    virtual void Hook() {}
    virtual bool Run() { return false; }
    void SetSelectionParameter(const KAM_SelectionParameter_ptr& parameter);

    int m_mode = 0;
    int m_runId = -1;
    KAM_SelectionParameter_ptr m_selectionParameter;
    KAM_SelectionParameter_ptr m_partnerParameter;
    bool m_feedback = true;
    double m_overlapTolerance = 1.0;
    double m_endTolerance = 1.0;
    double m_angleTolerance = 0.017453292519943295;
    bool m_ownSurface = false;
    bool m_temporaryResults = true;
    int m_sampleCount = 7;
    KAM_FeatureList m_candidates{10};
    KAM_FeatureList m_secondCandidates{10};
    KAM_FeatureList m_temporaryCandidates{10};
};
KAM_DECLARE_PTR(KAM_AutoSelector);

// The host side of the selector. The host binding keeps the three state fields; the framework reads them.
class KAM_SelectorImpl : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_SelectorImpl, "KAM_EventSubscriber")

public:
    KAM_SelectorImpl() = default;

    virtual void RunSelection() = 0;
    virtual void PickUnderCursor() = 0;
    virtual void StopSelection(const KAM_SelectionParameter_ptr& parameter) = 0;
    // True when a selection was in progress.
    virtual bool CancelSelection() = 0;
    virtual void SetRequest(const KAM_SelectionRequest_ptr& request) { m_request = request; }
    // A switch to another parameter resets the start parameter of the one held before.
    virtual void SetCurrentSelectionParameter(const KAM_SelectionParameter_ptr& parameter);
    virtual KAM_AutoSelector_ptr CreateAutoSelector() = 0;
    virtual bool CanAutoComplete() = 0;

    // A get waits for the user, or nested routines are active.
    bool IsSelectionInProgress() const { return !m_getReturned || m_nestingDepth > 0; }
    const KAM_SelectionParameter_ptr& GetCurrentSelectionParameter() const { return m_current; }
    const KAM_SelectionRequest_ptr& GetRequest() const { return m_request; }

    bool m_running = false;
    int m_nestingDepth = 0;
    bool m_getReturned = true;

protected:
    KAM_SelectionParameter_ptr m_current;
    KAM_SelectionRequest_ptr m_request;
};
KAM_DECLARE_PTR(KAM_SelectorImpl);

class KAM_Selector : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_Selector, "KAM_EventSubscriber")

public:
    explicit KAM_Selector(const KAM_SelectorImpl_ptr& impl = KAM_SelectorImpl_ptr());

    // The feedback of every selection parameter of the list: the value reached for the last one.
    virtual bool UpdateSelectionFeedback(const KAM_ParameterListUI_ptr& list, bool redraw);
    virtual bool RemoveSelectionFeedback(const KAM_ParameterListUI_ptr& list);
    virtual void AttachFeedbackContainer(const KAM_ParameterListUI_ptr& list,
                                         const KAM_DisplayObjectContainer_ptr& container);
    virtual void AddSelectionParameter(const KAM_SelectionParameter_ptr& parameter) { m_request->Add(parameter); }

    void Reset();
    void Initialize(int runId, const KAM_ParameterListUI_ptr& list);
    bool StartSelection(const KAM_SelectionParameter_ptr& parameter, bool restart);
    bool StopSelection(const KAM_SelectionParameter_ptr& parameter);
    // True while a selection is still in progress.
    bool Cancel();
    void RunCurrentSelection();
    bool AutoComplete(const KAM_SelectionParameter_ptr& parameter);
    KAM_SelectionParameter_ptr GetCurrentSelectionParameter() const { return m_current; }

    bool IsStarted() const { return m_started; }
    const KAM_SelectionRequest_ptr& GetRequest() const { return m_request; }
    const KAM_SelectorImpl_ptr& GetImpl() const { return m_impl; }
    void SetImpl(const KAM_SelectorImpl_ptr& impl) { m_impl = impl; }

    // The selection parameters of a list, at all levels, in iteration order.
    static void CollectSelectionParameters(const KAM_ParameterListUI_ptr& list,
                                           KAM_ObjectArray<KAM_SelectionParameter_ptr>& out);

private:
    bool m_started = false;
    KAM_SelectionParameter_ptr m_current;
    KAM_SelectionRequest_ptr m_request;
    KAM_SelectorImpl_ptr m_impl;
};
KAM_DECLARE_PTR(KAM_Selector);
