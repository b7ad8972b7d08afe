// KAM_AnalysisAdminOperator: the model side of the analysis management and label runs. It computes
// nothing; it defines the list "KAM_AnalysisAdmin" that both controls bind by name, and the
// management actions below act on the analysis manager's persistent analyses and its selection.
#pragma once

#include "framework/analysis/analysis_manager.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/command_id.h"
#include "framework/parameters/parameter_array.h"

inline constexpr const char* kAnalysisAdminListName = "KAM_AnalysisAdmin";
inline constexpr const char* kAnalysisAdminCurrentIndex = "CurrentAnalysisListIndex";
inline constexpr const char* kAnalysisAdminRegistered = "RegisteredAnalyses";
inline constexpr const char* kAnalysisAdminItemList = "RegisteredAnalysesItemList";
inline constexpr const char* kAnalysisAdminSelItems = "RegisteredAnalysesSelItems";
inline constexpr const char* kAnalysisAdminDelItems = "RegisteredAnalysesDelItems";
inline constexpr const char* kAnalysisAdminItemRsc = "RegisteredAnalysesItemRsc";
inline constexpr const char* kAnalysisAdminItemDblClick = "RegisteredAnalysesItemDblClick";
inline constexpr const char* kAnalysisAdminItemAttr = "RegisteredAnalysesItemAttr";
inline constexpr const char* kAnalysisAdminAttrModified = "RegisteredAnalysesAttrModifiedFlag";
inline constexpr const char* kAnalysisAdminToolArray = "AnalysisAdminToolArray";

// Item attributes: inactive, and edited by a running command.
inline constexpr int kAnalysisItemInactive = 1;
inline constexpr int kAnalysisItemEdited = 4;

// The nine kinds a new analysis can be started of, in table order.
struct KAM_AnalysisCreationRow {
    KAM_CommandId commandId;
    const char* actionName;
};
inline constexpr int kAnalysisCreationCount = 9;
extern const KAM_AnalysisCreationRow AnalysisCreationTable[kAnalysisCreationCount];
// The action name of the entry with that command id; empty when none has it.
KAM_String GetAnalysisCreationName(int commandId);

// The management actions. A list position counts among the persistent analyses in manager order; an
// analysis edited by a running command is never switched, deleted or renamed here.
void GetSelectedAnalysisIndices(KAM_Array<int>& out);
void GetAnalysisItemAttributes(KAM_Array<int>& out);
void SelectAnalysesByIndices(const KAM_Array<int>& positions);
// The first selected analysis becomes the manager's current one: its command id, 0 when none.
int MakeFirstSelectedCurrent();
bool SetAnalysisActive(const KAM_AnalysisDefinition_ptr& definition, bool active);
bool SetSelectedAnalysesActive(bool active);
bool DeleteSelectedAnalyses();
bool DeleteAnalysesAtIndices(const KAM_Array<int>& positions);
void ShowSelectedAnalysisTools(bool show);
void ResetSelectedToolPositions();

class KAM_AnalysisAdminOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_AnalysisAdminOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_AnalysisAdminOperator();

    void Close() override;
    int Execute(int mode) override;
    bool MakesResults() const override { return false; }  // OK edits analyses, not geometry
    void DefineParameters() override;

    // After the list widget changed the item texts: the first selected analysis takes the text at its
    // position, made unique among its kind.
    void RenameFromList();

    const KAM_ParameterList_ptr& GetRegisteredAnalyses() const { return m_registered; }
    const KAM_ParameterArray_ptr& GetToolArray() const { return m_toolArray; }

private:
    KAM_ParameterList_ptr m_registered;
    KAM_ValueParameter_ptr m_itemList;
    KAM_ValueParameter_ptr m_selItems;
    KAM_ParameterArray_ptr m_toolArray;
};
KAM_DECLARE_PTR(KAM_AnalysisAdminOperator);
