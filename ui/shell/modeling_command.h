// KAM_ModelingHostCommand: the host command of a modelling command, which starts a run of its
// framework command class under its command-table id and rebuilds its help URL at every run.
#pragma once

#include "framework/commands/command_base.h"
#include "framework/commands/command_id.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_object.h"
#include "platform/opennurbs/on_uuid.h"
#include "ui/shell/rhino_command.h"

template <class Framework>
class KAM_ModelingHostCommand : public KAM_CRhinoCommand {
public:
    // uuid: the command's fixed UUID as text; name: its English name; tableId: the row whose script
    // runs it, which is the run's command kind.
    KAM_ModelingHostCommand(const char* uuid, const wchar_t* name, KAM_CommandId tableId)
        : KAM_ModelingHostCommand(uuid, name, KAM_IdNumber(tableId)) {}
    // A row outside the table's names (a test's plug-in).
    KAM_ModelingHostCommand(const char* uuid, const wchar_t* name, int tableId)
        : KAM_CRhinoCommand(false, false), m_name(name), m_tableId(tableId) {
        (void)ON_UuidFromString(uuid, m_uuid);
    }

    ON_UUID CommandUUID() const override { return m_uuid; }
    const wchar_t* EnglishCommandName() override { return m_name; }
    int GetTableId() const { return m_tableId; }

    result RunCommand(const CRhinoCommandContext&) override {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        KAM_Ptr<Framework> command = KAM_Ptr<Framework>::Adopt(new Framework);
        if (!command) return failure;
        (void)BuildHelpUrl(command->GetHelpTopic());
        const bool started = command->Start(m_tableId, KAM_WString(m_helpUrl.Array()));
        // A started run is held by the framework's registry; a refused one goes with this pointer.
        return started ? success : failure;
    }

    void PrepareHelpUrl() override {
        KAM_Ptr<Framework> command = KAM_Ptr<Framework>::Adopt(new Framework);
        if (command) (void)BuildHelpUrl(command->GetHelpTopic());
    }

private:
    ON_UUID m_uuid{};
    const wchar_t* m_name;
    int m_tableId;
};
