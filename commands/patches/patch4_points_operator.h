// KAM_Patch4PointsOperator: the model side of the Surface from Points command. Its list
// "KAMSurfaceFromPoints" holds the four picked points, the four corner tools, the degrees and the
// reference objects; each step builds a one-span patch through the tools' corners and, with a
// reference, fits it onto that and moves the tools onto the fitted corners.
// KAM_Patch4PointsOpImpl: the patch on host geometry and its fit.
#pragma once

#include "commands/patches/patch4_points_keys.h"
#include "core/object_array.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/parameter_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point3d.h"

class KAM_Patch4PointsOpImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Patch4PointsOpImpl)

public:
    // The fit goal onto a reference.
    static constexpr double kFitGoal = 0.1;

    KAM_Patch4PointsOpImpl() = default;
    ~KAM_Patch4PointsOpImpl() override = default;

    // The patch through P1..P4 (fitted onto the first reference when the flag is set), as one surface
    // feature; P1..P4 then hold its corners. True when a result was made.
    bool Execute();
    // A new copy of the result list.
    KAM_FeatureList CopyResults() const { return m_results; }

    KAM_Point3d m_P[4];
    int m_degreeU = 3;
    int m_degreeV = 3;
    KAM_FeatureList m_results{10};
    double m_bestDeviation = KAM_UNSET_VALUE;
    bool m_project = false;
    KAM_FeatureList m_references{10};
};
KAM_DECLARE_PTR(KAM_Patch4PointsOpImpl);

class KAM_Patch4PointsOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_Patch4PointsOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_Patch4PointsOperator();
    ~KAM_Patch4PointsOperator() override;

    void DefineParameters() override;
    // Four points, and a reference when "ProjectOnReference" is on.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the patch; 2 when the tools are not placed, not four, or no patch could be made.
    int Execute(int mode) override;
    void Close() override;

    void FetchParameters();
    KAM_Patch4PointsOpImpl& GetImpl() { return *m_impl; }

private:
    // The corners of the implementation into the four tools, each announced.
    void WriteCornersToTools();

    KAM_Patch4PointsOpImpl* m_impl;
    KAM_ObjListParameter_ptr m_points, m_reference;
    KAM_ParameterArray_ptr m_tools;
    KAM_ValueParameter_ptr m_initialized, m_degrees[2], m_projectOnReference, m_deviation;
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_Patch4PointsOperator);
