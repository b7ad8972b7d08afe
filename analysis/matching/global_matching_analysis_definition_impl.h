// KAM_GlobalMatchingAnalysisDefinitionImpl: the computing half of the global matching analysis: starts
// the background edge pairing, holds the pairs with their diagnoses and classifies them.
#pragma once

#include <memory>

#include "analysis/geometry/surface_matching_diag_base.h"
#include "analysis/matching/global_edge_pairing_thread.h"
#include "core/array.h"
#include "core/base_unknown.h"
#include "core/thread_progress_info.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_polyline.h"

class KAM_GlobalMatchingAnalysisDisplay;
KAM_DECLARE_PTR(KAM_GlobalMatchingAnalysisDisplay);

// The row of one pair in the result list; angles in radians, unset where the order was not computed.
struct KAM_GlobalMatchingEdgePairResult {
    int index = -1;
    bool defective = false;
    double positionMax = KAM_UNSET_VALUE;
    double tangencyMax = KAM_UNSET_VALUE;
    double curvatureMax = KAM_UNSET_VALUE;
    double flowMax = KAM_UNSET_VALUE;
};

class KAM_GlobalMatchingAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_GlobalMatchingAnalysisDefinitionImpl)

public:
    // The class of an index with no pair diagnosis.
    static constexpr int kNoPairClass = 2147483646;
    // The number of points before the definition has written one.
    static constexpr int kDefaultNumberOfPoints = 50;
    // Colours, 0x00BBGGRR.
    static constexpr int kWhite = 0xFFFFFF;
    static constexpr int kMagenta = 0xFF00FF;

    KAM_GlobalMatchingAnalysisDefinitionImpl();
    // Stops and joins a running pairing first.
    ~KAM_GlobalMatchingAnalysisDefinitionImpl() override;
    KAM_GlobalMatchingAnalysisDefinitionImpl(const KAM_GlobalMatchingAnalysisDefinitionImpl&) = delete;
    KAM_GlobalMatchingAnalysisDefinitionImpl& operator=(const KAM_GlobalMatchingAnalysisDefinitionImpl&) = delete;

    virtual void MarkFinished();
    virtual void ClearDisplay(bool redraw);

    // Runs
    // Removes every entry that is not a valid surface or polysurface wrapper; their count.
    int RemoveInvalidObjects(KAM_FeatureList& objects);
    // Starts the pairing on copies of the objects and returns at once; nothing starts for an empty list.
    // False only when no thread could be created (the record is then set to failed).
    bool StartEdgePairing(const KAM_FeatureList& objects);
    // Empties the display, stops and joins a running pairing and releases it.
    void ResetEdgePairing();
    // Stops a running pairing and waits for it; the pairs found stay. True when one was running.
    bool StopAndJoin();
    bool IsPairingRunning() const;

    // Results (after the end state, on the user-interface thread)
    void UpdateResults();
    void ShowDefectivesOnly(bool on);
    bool GetEdgePairResult(int i, KAM_GlobalMatchingEdgePairResult& out) const;
    ON_3dPoint GetEdgePairMidPoint(int i) const;
    bool GetEdgePairPolylines(int i, ON_Polyline& points1, ON_Polyline& points2) const;
    int GetPairClass(int i) const;  // kNoPairClass outside the class list
    // The class colour: white, the order colours, magenta for the invalid classes.
    int GetClassColor(int pairClass) const;

    // Read and written by the pairing thread while it runs
    KAM_ON_SurfaceMatchingDiagArray& Pairs() { return m_pairs; }
    const KAM_ON_SurfaceMatchingDiagArray& Pairs() const { return m_pairs; }
    void ResetResults();
    const KAM_ThreadProgressInfo_ptr& GetProgress() const { return m_progress; }
    void SetProgress(const KAM_ThreadProgressInfo_ptr& progress) { m_progress = progress; }
    const KAM_GlobalEdgePairingThread* GetThread() const { return m_thread.get(); }

    const KAM_GlobalMatchingAnalysisDisplay_ptr& GetDisplay() const { return m_display; }
    void SetDisplay(const KAM_GlobalMatchingAnalysisDisplay_ptr& display);
    const KAM_Array<int>& GetPairClasses() const { return m_pairClasses; }
    int GetDefectiveCount() const { return m_defectiveCount; }
    int GetInvalidObjectCount() const { return m_invalidObjectCount; }

    // Settings (written by the definition before every run and refresh)
    int m_numberOfPoints = kDefaultNumberOfPoints;
    bool m_showDefectivesOnly = false;
    bool m_showMatchedEdgePairs = true;
    bool m_showLabels = true;
    int m_checkedOrders = kMatchingAllOrders;
    int m_colorPosition = 0x3F3FFF;
    int m_colorTangency = 0x00A5FF;
    int m_colorCurvature = 0xFFBFFF;
    int m_colorFlow = 0xBFFF7F;
    double m_positionMin = 0.1, m_positionMax = 1.0;
    double m_tangencyMin = 0.5, m_tangencyMax = 30.0;
    double m_curvatureMin = 0.1, m_curvatureMax = 1.0;
    double m_flowMin = 0.5, m_flowMax = 30.0;
    double m_matchingTolerance = 0.1;
    KAM_Array<int> m_selectedPairs;  // ascending

private:
    std::unique_ptr<KAM_GlobalEdgePairingThread> m_thread;
    KAM_ON_SurfaceMatchingDiagArray m_pairs;
    KAM_Array<int> m_pairClasses;
    int m_invalidObjectCount = 0;
    int m_defectiveCount = 0;
    KAM_ThreadProgressInfo_ptr m_progress;
    KAM_GlobalMatchingAnalysisDisplay_ptr m_display;
};
KAM_DECLARE_PTR(KAM_GlobalMatchingAnalysisDefinitionImpl);
