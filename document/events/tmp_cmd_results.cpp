// KAM_TmpCmdResults: the table of open runs' results and its operations.
#include "document/events/tmp_cmd_results.h"

namespace {

// Built at load and freed at exit; only the user-interface thread touches it.
KAM_ObjectArray<KAM_TmpCmdResults>& Table() {
    static KAM_ObjectArray<KAM_TmpCmdResults> table(10);
    return table;
}

int FindRun(int runId) {
    const KAM_ObjectArray<KAM_TmpCmdResults>& table = Table();
    for (int i = 0; i < table.GetCount(); ++i)
        if (table[i].GetRunId() == runId) return i;
    return -1;
}

}  // namespace

KAM_TmpCmdResults::KAM_TmpCmdResults(int runId, const KAM_FeatureList& results) : m_runId(runId) {
    m_results = results;
}

KAM_TmpCmdResults& KAM_TmpCmdResults::operator=(const KAM_TmpCmdResults& other) {
    m_runId = other.m_runId;
    m_results = other.m_results;
    return *this;
}

void KAM_TmpCmdResults::SetResults(int runId, const KAM_FeatureList& results) {
    const int index = FindRun(runId);
    if (index >= 0)
        Table()[index].m_results = results;
    else
        Table().Append(KAM_TmpCmdResults(runId, results));
}

void KAM_TmpCmdResults::GetResults(int excludedRunId, KAM_FeatureList& out) {
    for (const KAM_TmpCmdResults& entry : Table()) {
        if (entry.m_runId == excludedRunId) continue;
        for (const KAM_FeatureObj_ptr& feature : entry.m_results) out.Append(feature);
    }
}

void KAM_TmpCmdResults::RemoveResults(int runId) {
    const int index = FindRun(runId);
    if (index >= 0) Table().RemoveAt(index);
}
