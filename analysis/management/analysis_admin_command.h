// KAM_AnalysisAdminCommand: the framework command behind the analysis management dialog (mode 0) and
// the run that carries the analysis labels in the views (mode 1).
#pragma once

#include "framework/commands/command_base.h"

// Command type ids of the two runs, equal to their command-table rows.
inline constexpr int kAnalysisManagementTypeId = 46;
inline constexpr int kAnalysisBackgroundTypeId = 47;

class KAM_AnalysisAdminCommand : public KAM_CommandBase {
    KAM_DECLARE_KIND(KAM_AnalysisAdminCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    static constexpr int kManagementMode = 0;
    static constexpr int kBackgroundMode = 1;

    KAM_AnalysisAdminCommand() = default;

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }

    // OK or Cancel of the management dialog, when it exists.
    void CloseDialog(bool ok) override;
    KAM_CmdOperatorBase_ptr CreateOperator() override;
    // The labels' control in background mode, the management control otherwise.
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override;
    // The management dialog, or the labels' dialog, hidden at once.
    void ShowDialog(const KAM_ControlBase_ptr& control) override;
    // A second start closes the running dialog with OK and starts afresh.
    bool RestartAfterClose() override { return true; }

private:
    int m_mode = kManagementMode;
};
KAM_DECLARE_PTR(KAM_AnalysisAdminCommand);
