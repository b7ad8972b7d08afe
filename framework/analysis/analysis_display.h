// KAM_AnalysisDisplay: the displayables of the analyses' results, kept in step with the analysis
// manager; KAM_RhinoAnalysisDisplay, its one host instance over a conduit container; and the
// converters of graphs, curve deviations and surface normal graphs into composites.
#pragma once

#include "analysis/geometry/analysis_result.h"
#include "analysis/geometry/curve_deviation.h"
#include "core/event_subscriber.h"
#include "display/displayables/displayable_composite.h"
#include "display/host/display_container.h"

class ON_Surface;

class KAM_AnalysisDisplay : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_AnalysisDisplay, "KAM_EventSubscriber")

public:
    virtual void Clear() = 0;
    virtual void Update(const KAM_AnalysisResult_ptr& result) = 0;
    virtual void Remove(const KAM_AnalysisResult_ptr& result) = 0;
    virtual void Reserved1() {}
    virtual void Reserved2() {}

    KAM_DisplayContainer* GetContainer() const { return m_container; }

protected:
    KAM_AnalysisDisplay() = default;
    KAM_DisplayContainer* m_container = nullptr;  // owned by the host class
};
KAM_DECLARE_PTR(KAM_AnalysisDisplay);

class KAM_RhinoAnalysisDisplay : public KAM_AnalysisDisplay {
    KAM_DECLARE_KIND(KAM_RhinoAnalysisDisplay, "KAM_AnalysisDisplay", "KAM_EventSubscriber")

public:
    // The one instance, made on first request; every request renews its subscriptions on the model
    // events and on the analysis manager of the moment. ReleaseInstance drops it (plug-in unload, tests).
    static KAM_AnalysisDisplay_ptr Instance();
    static void ReleaseInstance();

    ~KAM_RhinoAnalysisDisplay() override;

    void Clear() override;
    void Update(const KAM_AnalysisResult_ptr& result) override;
    void Remove(const KAM_AnalysisResult_ptr& result) override;
    void OnAnalysisModify(KAM_Event* event);
    // The result drawn, removed or left as the change asks, then marked synchronised.
    void Synchronise(const KAM_AnalysisResult_ptr& result, int kind);

private:
    KAM_RhinoAnalysisDisplay();
    void EnsureSubscriptions();
    void Unsubscribe();
    void AddResultLabel(const KAM_AnalysisResult& result, KAM_AnalysisResultElement& element);
    void AddGraphOnCurve(const KAM_AnalysisResult& result, KAM_AnalysisResultElement& element);
    void AddDistanceLabel(const KAM_AnalysisResult& result, KAM_AnalysisResultElement& element);
    // The composite under the result's name into the container; the identifier into the element.
    void AddComposite(const KAM_AnalysisResult& result, KAM_DisplayableComposite& composite,
                      KAM_AnalysisResultElement& element);

    KAM_BaseUnknown_ptr m_manager;  // the manager subscribed to
    bool m_documentSubscribed = false;
};

// Every primitive of the analysis displays carries these.
inline constexpr int kAnalysisDisplayFlags = 3;

// Teeth from base + scale (graph - base), red; unless teeth-only the cleaned base polyline (blue,
// with the base-line flag) and the cleaned outline (green). False for no base points or when a
// primitive cannot be added.
bool AddGraphOnCurveDisplay(const KAM_AnalysisResultGraphOnCurve& graph, KAM_DisplayableComposite& composite,
                            double scale);
// The deviation's needles scaled by its factor (negated with flip), red; the cleaned base polyline
// purple and the cleaned outline blue. False when not computed or without points.
bool AddCurveDeviationDisplay(KAM_CurveDeviation deviation, KAM_DisplayableComposite& composite, bool flip);
// Needles of scale * value along the surface normal at each (u, v); true and nothing for no points,
// false for another number of values.
bool AddSurfaceNormalGraphDisplay(const ON_Surface& surface, const ON_2dPointArray& parameters,
                                  const KAM_Array<double>& values, KAM_DisplayableComposite& composite, double scale);
