// KAM_AnalysisCmdOperator: the operator base of the analysis commands, which creates or edits an
// analysis definition that outlives the command and hands it to the analysis manager.
#pragma once

#include "framework/commands/command_id.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/cmd_operator_base.h"

class KAM_AnalysisCmdOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_AnalysisCmdOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_AnalysisCmdOperator();
    ~KAM_AnalysisCmdOperator() override;

    // Overrides of the command framework
    void Close() override;
    int Execute(int mode) override;  // always kStepDone
    void DefineParameters() override;
    // The working definition's updateInput (the backup's too). Inside a background step the change
    // is remembered and the answer is false.
    bool HandleInputModification(int runId, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                 KAM_ObjectArray<KAM_FeatureModificationInfo>& applied) override;
    // kStepNothingDone without a working definition; else its CalculateIncremental decides handled.
    int ExternalUpdate(int mode, const KAM_UpdateRequest* request, bool& handled) override;
    void CommitResults(const KAM_WString& commandName) override;
    // OK keeps the analysis; it commits no geometry.
    bool MakesResults() const override { return false; }

    // What each concrete analysis supplies
    virtual void SetCommandIds(const KAM_ParameterList_ptr& list);
    virtual void CreateDefinition() = 0;  // makes the working definition
    virtual void BindParameters() = 0;    // at least the definition's InitInputGroups
    virtual KAM_WString GetDisplayName() const { return L"Analysis"; }

    // The road of the analysis
    KAM_AnalysisDefinition_ptr GetDefinition() const { return m_definition; }
    // From its first letter on; a text without letters changes nothing.
    void SetMenuText(const KAM_WString& text);
    const KAM_WString& GetMenuText() const { return m_commandText; }
    void StoreExternalNamePrefix();
    KAM_WString MakeExternalName() const;
    void UpdateDocumentElement(const KAM_WString& text);
    // True when the manager's current definition was taken over for editing; else the new one is listed.
    bool CreatePersistentAnalysis();
    bool TakeOverForEditing(const KAM_AnalysisDefinition_ptr& definition);
    void FinishAnalysis();  // OK
    void RemoveAnalysis();  // Cancel
    void PublishModify(int serialNumber, int kind) const;

    // Settings of the concrete operators
    void SetDefinitionName(const KAM_String& name) { m_definitionName = name; }
    const KAM_String& GetDefinitionName() const { return m_definitionName; }
    void SetCommandId(int id) { m_commandId = id; }
    void SetCommandId(KAM_CommandId id) { m_commandId = KAM_IdNumber(id); }
    int GetCommandId() const { return m_commandId; }
    void SetBitmapId(int id) { m_bitmapId = id; }
    int GetBitmapId() const { return m_bitmapId; }
    void SetPersistent(bool on) { m_persistent = on; }
    bool IsPersistent() const { return m_persistent; }
    void SetInputsSelected(bool on) { m_inputsSelected = on; }
    void RequestCommit() { m_commitRequest = true; }
    bool IsLabelPlaced() const { return m_labelPlaced; }
    KAM_AnalysisDefinition_ptr GetBackupDefinition() const { return m_backup; }

protected:
    KAM_AnalysisDefinition_ptr m_definition;
    KAM_AnalysisDefinition_ptr m_backup;
    KAM_AnalysisManager_ptr m_manager;
    bool m_commitRequest = false;
    KAM_String m_definitionName;
    KAM_WString m_commandText;
    int32_t m_commandId = 0;
    int32_t m_bitmapId = 0;
    bool m_inputsSelected = false;
    bool m_labelPlaced = false;
    bool m_persistent = true;
};
KAM_DECLARE_PTR(KAM_AnalysisCmdOperator);
