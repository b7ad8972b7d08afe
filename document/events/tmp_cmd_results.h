// KAM_TmpCmdResults: the process-wide table of the current result features of each open command run.
#pragma once

#include "core/object_array.h"
#include "document/model/doc_element.h"

// One entry of the table: a run and its current results. The table itself lives behind the static
// operations, so that other commands can pick a run's results before they are committed.
class KAM_TmpCmdResults {
public:
    KAM_TmpCmdResults() = default;
    KAM_TmpCmdResults(int runId, const KAM_FeatureList& results);
    virtual ~KAM_TmpCmdResults() = default;
    KAM_TmpCmdResults(const KAM_TmpCmdResults& other) = default;
    KAM_TmpCmdResults& operator=(const KAM_TmpCmdResults& other);

    // Entries are the same entry when their runs are.
    virtual bool IsEqual(const KAM_TmpCmdResults& other) const { return m_runId == other.m_runId; }

    // The run's entry takes a copy of the list; a run without an entry gets one appended.
    static void SetResults(int runId, const KAM_FeatureList& results);
    // Appends the results of every run but excludedRunId, in table order; -1 collects every run's.
    static void GetResults(int excludedRunId, KAM_FeatureList& out);
    // Drops the first entry of the run; nothing when it has none.
    static void RemoveResults(int runId);

    int GetRunId() const { return m_runId; }
    const KAM_FeatureList& GetResultList() const { return m_results; }

private:
    int m_runId = -1;
    KAM_FeatureList m_results{10};
};
