// KAM_CurveApproximationOperator: the model side of the Curve Approximation command. Its list
// "KAMCrvApprox" holds the input curves, the split points (a point-tool array with a parallel list of
// continuity orders) and the fit options; each step chains the inputs, fits NURBS curves of rising
// degree on knots made from the split points until the deviation is met, cuts the result at the
// split points and reports the deviation it reached, which it can mark with a labelled line.
#pragma once

#include "commands/approximation/curve_approximation_keys.h"
#include "core/array.h"
#include "core/object_array.h"
#include "commands/approximation/approximation_deviation_line.h"
#include "display/host/rhino_display_container.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/parameter_array.h"
#include "kernel/base/point3d.h"
#include "kernel/strips/strip.h"

class KAM_CurveApproximationOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_CurveApproximationOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_CurveApproximationOperator();
    ~KAM_CurveApproximationOperator() override;

    void Close() override;
    // 0 with the result curves in the output list and the deviation written; 2 when nothing was made.
    int Execute(int mode) override;
    void DefineParameters() override;
    bool CanExecute(const char* stepName, int mode) override;

    void FetchParameters();
    // Removes the marker line; with show, draws it again scaled by `scale`.
    void UpdateMaxDeviationLine(bool show, double scale);
    void DrawMaxDeviationLine(double scale);
    bool HasMaxDeviationLine() const { return m_line.IsShown(); }
    // The first chain of the listed curves (polylines simplified first); empty when nothing chains.
    static KAM_Strip_ptr ChainInputCurves(const KAM_ObjListParameter_ptr& list, double gap, double angle);

    // The settings as the fit uses them, clamped to the dialog's ranges.
    int MaxDegree() const;
    double MaxDeviation() const;
    int DiscMethod() const;

    // Results of the last successful Execute.
    int ResultDegree() const { return m_resultDegree; }

private:
    void RemoveLine(bool redraw);

    KAM_ObjListParameter_ptr m_curveSelection;
    KAM_ValueParameter_ptr m_solitary, m_gap, m_angle, m_maxDegree, m_maxDeviation, m_discMethod, m_singleCurve,
        m_deviation, m_exact, m_result, m_continuity;
    KAM_ParameterArray_ptr m_toolArray;
    bool m_fetched = false;
    int m_resultDegree = 0;
    KAM_ApproximationDeviationLine m_line;
    KAM_RhinoDisplayContainer_ptr m_container;
};
KAM_DECLARE_PTR(KAM_CurveApproximationOperator);

// Degree-1 strips with more than two control points rebuilt as simplified chord-length polylines
// (vertices within 1e-5 of the one before or of the segment joining their neighbours dropped);
// every other strip passes unchanged.
void ConvertPolylineStrips(const KAM_ObjectArray<KAM_Strip_ptr>& in, KAM_ObjectArray<KAM_Strip_ptr>& out);
// The "ToolPosition" of every element of the array, in element order.
void ReadSplitPointPositions(const KAM_ParameterArray_ptr& tools, KAM_ObjectArray<KAM_Point3d>& out);
// The clamped value of a stored setting (the dialogs' ranges).
int ClampStoredInt(int value, int minimum, int maximum);
double ClampStoredDouble(double value, double minimum, double maximum);
