// KAM_TopologicalSelectionOpImpl: the chain of document surfaces that meet a seed surface along their
// boundaries by position, tangency, average normals and curvature. A preparation collects the
// document's surfaces and single-face polysurfaces once and marks the box-overlapping pairs; each run
// grows the chain depth first from the seeds and hands the members, in batches, to a display thread
// that highlights them.
#pragma once

#include <memory>
#include <vector>

#include "commands/selection/topological_selection_display_thread.h"
#include "core/base_unknown.h"
#include "display/host/display_container.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_point.h"

class ON_Curve;
class KAM_ON_Surf2SurfMatchingDiag;

class KAM_TopologicalSelectionOpImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_TopologicalSelectionOpImpl)

public:
    // Members accepted before a hand-over to the display thread is tried.
    static constexpr int kDisplayBatch = 100;
    // Failing samples tolerated per criterion along one boundary stretch.
    static constexpr int kToleratedFailures = 5;

    // Highlights into a new host display container.
    KAM_TopologicalSelectionOpImpl();
    // Highlights into the given container (tests hand a probe).
    explicit KAM_TopologicalSelectionOpImpl(const KAM_DisplayContainer_ptr& container);
    ~KAM_TopologicalSelectionOpImpl() override;

    // Collects the candidates and, when there are any, builds the neighbour table; the candidate count.
    int Prepare();
    // One chain growth from the seeds: the member count (seeds included), 0 when nothing was done.
    int Execute(const KAM_FeatureList& seeds);
    // Redraws the last chain with the present colour and shading on the calling thread; false while
    // the display thread still runs.
    bool StartDisplayThread();
    // Selects the host objects of the last chain: how many.
    int SelectResultsInDocument();

    int CollectDocumentSurfaces();
    void CollectCandidates();
    bool CompareAlongEdge(int a, int i);
    bool TestEdgeDiagnosis(KAM_ON_Surf2SurfMatchingDiag& diagnosis) const;
    bool CompareAverageNormals(int a, int i, bool opposite);
    bool ComputeAverageNormal(int k, ON_3dVector& normal);
    // The prefilter of an edge pair: both boxes (grown by half the tolerance) meet in a box whose
    // diagonal is at least 2 % of each one's.
    static bool EdgeBoxesOverlap(const ON_Curve* a, const ON_Curve* b, double tolerance);

    const KAM_FeatureList& GetCandidates() const { return m_candidates; }
    int GetCandidateCount() const { return m_candidates.GetCount(); }
    // Entry (i, j) of the table for j <= i: the kind code on the diagonal, 1/0 neighbours or not, -1
    // never tested; -1 outside.
    int GetTableEntry(int i, int j) const;
    bool IsInChain(int i) const { return i >= 0 && i < int(m_chainFlags.size()) && m_chainFlags[i] != 0; }
    KAM_DisplayContainer* GetDisplayContainer() const { return m_container.Get(); }
    KAM_TopologicalSelectionDisplayThread* GetDisplayThread() const { return m_thread.get(); }

    bool m_checkPosition = true;
    double m_positionTolerance = 0.1;
    bool m_checkTangency = false;
    double m_tangencyLimit = 0.5;  // cosine of the tangency angle
    bool m_checkAverageNormals = true;
    bool m_checkCurvature = false;
    double m_curvatureTolerance = 0.1;
    int m_numberOfPoints = 20;
    bool m_transitivity = true;
    bool m_shadedDisplay = true;
    int m_resultColor = kColorBlue;

private:
    void AllocateTables();
    void FreeTables();
    int& Entry(int i, int j) { return m_table[size_t(i) * size_t(i + 1) / 2 + size_t(j)]; }
    void SeedChain(const KAM_FeatureList& seeds, std::vector<int>& stack);
    int GrowStep(std::vector<int>& stack);
    bool AddToDisplayBatch(const KAM_FeatureObj_ptr& member);
    bool FlushDisplayBatch();
    void EnsureDisplay();
    void ApplyDisplayAttributes();
    void WaitForDisplayThread();
    void ClearDisplay();

    KAM_FeatureList m_candidates{10};
    std::vector<int> m_table;
    std::vector<ON_3dVector> m_averageNormals;
    std::vector<unsigned char> m_chainFlags;
    KAM_DisplayContainer_ptr m_container;
    std::unique_ptr<KAM_TopologicalSelectionDisplayThread> m_thread;
    KAM_FeatureList m_displayBatch{kDisplayBatch};
};
KAM_DECLARE_PTR(KAM_TopologicalSelectionOpImpl);
