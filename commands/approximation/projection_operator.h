// KAM_ProjectionOperator: the model side of the Projection command. Its list "KAMProjection" holds the
// object to project, the targets, the direction mode and direction, the join flag, the tolerance and
// the maximal degree; each step projects through KAM_BasicProjectionOperator.
#pragma once

#include "commands/approximation/projection_keys.h"
#include "framework/commands/cmd_operator_base.h"

class KAM_ProjectionOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_ProjectionOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    // The dialog's ranges; stored values outside them are clamped when read.
    static constexpr int kMinDegree = projection_cmd::kLowestDegree;
    static constexpr int kMaxDegree = projection_cmd::kHighestDegree;
    static constexpr double kMinTolerance = projection_cmd::kLeastTolerance;
    static constexpr double kMaxTolerance = projection_cmd::kMostTolerance;

    void DefineParameters() override;
    // An object and at least one target.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the projected objects in the output list; 2 when nothing can be executed, the projection
    // failed or it hit nothing (an empty result must not replace the input on OK).
    int Execute(int mode) override;
    void Close() override;

    // Binds the typed members at the first call.
    void FetchParameters();

    static int ClampDegree(int degree);
    static double ClampTolerance(double tolerance);
    // Unknown modes read as "Normal".
    static int ClampMode(int mode);

private:
    bool m_fetched = false;
    KAM_ObjListParameter_ptr m_object, m_targets;
    KAM_ValueParameter_ptr m_mode, m_direction, m_join, m_tolerance, m_maxDegree;
};
KAM_DECLARE_PTR(KAM_ProjectionOperator);
