// KAM_SubmeshCreationOperator: the model side of the Submesh Creation command. Its list
// "KAMSubmeshCreation" holds the mode ("SubmeshCmdMode": 0 split, 1 add new mesh, 2 trim, 3 boundary
// only), "CreateBoundary" and the submesh selection's parameters; it computes nothing before OK, when
// it hands the region, the complement and the boundary to the commit as the mode says.
#pragma once

#include "commands/selection/submesh_creation_keys.h"
#include "commands/selection/submesh_selection_operator.h"
#include "framework/commands/cmd_operator_base.h"

class KAM_SubmeshCreationOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_SubmeshCreationOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr int kSplitMesh = 0;
    static constexpr int kAddNewMesh = 1;
    static constexpr int kTrimMesh = 2;
    static constexpr int kJustBoundary = 3;

    void Close() override;
    // 2 when no reference mesh is picked; 0 otherwise, with the results filled only at OK.
    int Execute(int mode) override;
    void DefineParameters() override;
    // A reference mesh is picked.
    bool CanExecute(const char* stepName, int mode) override;
    // Binds the typed members by key at the first call.
    void FetchParameters();

private:
    KAM_SubmeshLists m_meshes;
    KAM_ObjListParameter_ptr m_extractedBoundary;
    KAM_ValueParameter_ptr m_createInverseMesh, m_mode, m_createBoundary;
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_SubmeshCreationOperator);
