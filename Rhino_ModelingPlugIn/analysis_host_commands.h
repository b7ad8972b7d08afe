// The host commands over the analyses as a whole: "TQAnalysisBackground" starts the run that shows
// the analyses' labels in the views, "TQAnalysisToggleCmd" switches one analysis kind off and back on.
#pragma once

#include "framework/commands/command_id.h"
#include "platform/opennurbs/on_uuid.h"
#include "ui/shell/rhino_command.h"

class CCommandKAMAnalysisBackgroundCmd : public KAM_CRhinoCommand {
public:
    CCommandKAMAnalysisBackgroundCmd();
    ON_UUID CommandUUID() const override { return m_uuid; }
    const wchar_t* EnglishCommandName() override { return L"TQAnalysisBackground"; }
    // 3 at once while a label run exists.
    result RunCommand(const CRhinoCommandContext& context) override;
    void PrepareHelpUrl() override;

private:
    ON_UUID m_uuid{};
};

class CCommandKAMAnalysisToggleCmd : public KAM_CRhinoCommand {
public:
    CCommandKAMAnalysisToggleCmd();
    ON_UUID CommandUUID() const override { return m_uuid; }
    const wchar_t* EnglishCommandName() override { return L"TQAnalysisToggleCmd"; }
    result RunCommand(const CRhinoCommandContext& context) override;
    void PrepareHelpUrl() override;

    // The kinds in option order: their option names and the command ids their definitions store.
    static constexpr int kKindCount = 9;
    static const wchar_t* const kKindNames[kKindCount];
    static const KAM_CommandId kKindCommandIds[kKindCount];

private:
    ON_UUID m_uuid{};
};
