// KAM_PatchTrimOpImpl: the Surface Split computation on host objects. It finds the split curve on
// the target from the limiting object (with widened tolerances and extensions as retries), rebuilds
// the parts on either side with the degree across the split raised until the new edges meet the
// curve, and wraps the kept parts as host objects; a failure leaves a preview of the closest miss.
#pragma once

#include <memory>

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "document/model/doc_element.h"
#include "kernel/base/surface.h"
#include "platform/opennurbs/on_point.h"

class KAM_Display;
class KAM_SurfaceTrimOperator;
struct KAM_TrimCurveFinder;
class ON_Curve;
class ON_Surface;

class KAM_PatchTrimOpImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_PatchTrimOpImpl)
public:
    static constexpr int kListCapacity = 10;
    static constexpr int kMaxRebuilds = 30;
    // Dense enough that an edge accepted here meets the curve between the samples too.
    static constexpr int kEdgeSamples = 200;
    static constexpr int kPreviewSamples = 30;
    static constexpr int kPreviewColour = 255;
    static constexpr int kPreviewWidth = 4;
    static constexpr double kNoDeviation = 6.17160506171605e307;

    KAM_PatchTrimOpImpl();
    ~KAM_PatchTrimOpImpl() override;
    KAM_PatchTrimOpImpl(const KAM_PatchTrimOpImpl&) = delete;
    KAM_PatchTrimOpImpl& operator=(const KAM_PatchTrimOpImpl&) = delete;

    // Takes over the heap list: the curve objects become the calculated trim objects, the list the
    // limiting objects.
    void SetLimitingObjects(KAM_ObjectArray<KAM_FeatureObj_ptr>* list);
    // True when at least one result was made.
    bool Execute();
    // New heap copies, owned by the caller.
    KAM_ObjectArray<KAM_FeatureObj_ptr>* GetResults() const;
    KAM_ObjectArray<KAM_FeatureObj_ptr>* GetCalculatedTrimObjects() const;

    // The edge deviation of a part: its side nearest the split curve against that curve.
    static double EdgeDeviation(const KAM_Surface_ptr& part, const ON_Curve* splitCurve);
    // The largest distance of a part's points from the target.
    static double TargetDistance(const KAM_Surface_ptr& part, const ON_Surface* target);
    // How many rebuilds the last execute ran, and the degree across the split of its parts.
    int RebuildCount() const { return m_rebuilds; }
    int ResultDegree() const { return m_resultDegree; }
    const KAM_Display* Preview() const { return m_preview.get(); }
    // What the returned parts of the last execute achieved: the largest edge deviation and target
    // distance; kNoDeviation when not measured.
    double EdgeDeviationAchieved() const { return m_edgeDeviation; }
    double TargetDistanceAchieved() const { return m_targetDistance; }

    KAM_FeatureObj_ptr m_target;
    KAM_ObjectArray<KAM_FeatureObj_ptr> m_limitingObjects{kListCapacity};
    KAM_ObjectArray<KAM_FeatureObj_ptr> m_results{kListCapacity};
    KAM_ObjectArray<KAM_FeatureObj_ptr> m_calculatedTrimObjects{kListCapacity};
    ON_3dPoint m_pickPoint{0, 0, 0};
    bool m_bothParts = true;
    double m_edgeTolerance = 1.0;
    double m_maxEdgeDeviation = 0.1;
    int m_maxDegree = 3;
    bool m_allowExtrapolation = false;

private:
    // Rebuilds the parts along the finder's curve into m_results; false when none was built.
    bool BuildParts(KAM_TrimCurveFinder& finder);
    void ShowMiss(const KAM_TrimCurveFinder& finder);

    std::unique_ptr<KAM_Display> m_preview;
    int m_rebuilds = 0;
    int m_resultDegree = 0;
    double m_edgeDeviation = kNoDeviation;
    double m_targetDistance = kNoDeviation;
};
KAM_DECLARE_PTR(KAM_PatchTrimOpImpl);
