// KAM_GlobalEdgePairingThread: the background search for the boundary edges of a set of surfaces that
// lie against each other, with the continuity diagnosis of every pair found.
#pragma once

#include <memory>
#include <vector>

#include "core/thread.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_array.h"

class KAM_GlobalMatchingAnalysisDefinitionImpl;
class ON_Curve;
class ON_CurveOnSurface;

class KAM_GlobalEdgePairingThread : public KAM_Thread {
public:
    // The progress texts of the five phases.
    static const wchar_t* PhaseText(int phase);

    // The face list is the thread's own; the owner must outlive the thread.
    KAM_GlobalEdgePairingThread(const KAM_FeatureList& faces, KAM_GlobalMatchingAnalysisDefinitionImpl* owner);
    // Frees the work data, which empties the owner's pair list; the thread must have ended.
    ~KAM_GlobalEdgePairingThread() override;

    int Run() override;
    // The stop request, or the progress record asking for a stop (3) or stopped (4).
    bool IsStopRequested() const;
    // Phase text, running state and the overall value (phase + fraction) / 5.
    void ReportProgress(int phase, double fraction);

    void AllocateWorkData();
    void FreeWorkData();

    // The phases: a count, or -1 (false) on failure. A stop ends a phase early as a success.
    int AnalyzeSurfaceNeighborhood();
    int AnalyzeEdgeNeighborhood();
    int RemoveSurplusEdgePairs();
    int AddInnerEdgePairs();
    bool CalculateMatchingData();

    // Queries of the work data (after the run)
    int GetFaceCount() const { return m_faceCount; }
    // The matrix entry of faces i >= j: kind code on the diagonal, else 1 neighbours, 0 not, -1 unexamined.
    int GetMatrixEntry(int i, int j) const;
    // Pairs of curves that phase 2 put to the along-test.
    long long GetCurveTestCount() const { return m_curveTests; }

private:
    struct BorrowedViewDeleter {
        void operator()(ON_CurveOnSurface* view) const;
    };
    using BorrowedView = std::unique_ptr<ON_CurveOnSurface, BorrowedViewDeleter>;

    void FreeCurves();
    int& Entry(int i, int j) { return m_matrix[static_cast<std::size_t>(i) * (i + 1) / 2 + j]; }
    double NeighbourhoodFraction(int facesDone) const;

    KAM_FeatureList m_faces;
    KAM_GlobalMatchingAnalysisDefinitionImpl* m_owner = nullptr;
    bool m_ok = false;
    int m_faceCount = -1;
    std::vector<int> m_matrix;                                // lower triangle, row i holds i + 1 entries
    std::vector<ON_SimpleArray<ON_Curve*>> m_boundaryCurves;  // owned; the pairs of phase 2 refer to them
    std::vector<BorrowedView> m_innerEdgeViews;               // the inner-edge pairs refer to them
    long long m_curveTests = 0;
};
