// The host commands of the analysis management: "TQAnalysisManager" opens the management dialog,
// "TQAnalysisManagement" asks for one of nine actions on all analyses, or opens the dialog.
#pragma once

#include "ui/shell/rhino_command.h"

class CCommandKAMAnalysisManager : public KAM_CRhinoCommand {
public:
    CCommandKAMAnalysisManager();
    ON_UUID CommandUUID() const override { return m_uuid; }
    const wchar_t* EnglishCommandName() override { return L"TQAnalysisManager"; }
    result RunCommand(const CRhinoCommandContext& context) override;
    void PrepareHelpUrl() override;

private:
    ON_UUID m_uuid{};
};

class CCommandKAMAnalysisAdmin : public KAM_CRhinoCommand {
public:
    CCommandKAMAnalysisAdmin();
    ON_UUID CommandUUID() const override { return m_uuid; }
    const wchar_t* EnglishCommandName() override { return L"TQAnalysisManagement"; }
    result RunCommand(const CRhinoCommandContext& context) override;
    void PrepareHelpUrl() override;

    // The options in the order asked.
    enum Action : int {
        kEdit = 1,
        kActivateAll,
        kDeactivateAll,
        kShowHandles,
        kHideHandles,
        kActivateShow,
        kDeactivateHide,
        kDeleteAll,
        kResetHandles,
    };

private:
    ON_UUID m_uuid{};
};
