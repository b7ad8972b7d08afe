// The host command "TQModeling": shows the control-point modelling dialog, kept between runs, and
// starts a new pick in it at every run.
#pragma once

#include "ui/shell/rhino_command.h"

class KAM_DialogDynamicModeling;

class CCommandKAMDynamicModeling : public KAM_CRhinoCommand {
public:
    CCommandKAMDynamicModeling();
    ON_UUID CommandUUID() const override { return m_uuid; }
    const wchar_t* EnglishCommandName() override { return L"TQModeling"; }
    // Failure when the dialog window cannot be made.
    result RunCommand(const CRhinoCommandContext& context) override;
    void PrepareHelpUrl() override;
    bool ShowOrCreateDialog();

private:
    ON_UUID m_uuid{};
};
