// KAM_SurfaceApproximationOperator: the model side of the Surface Approximation command. Its list
// "KAMSrfApprox" holds the reference surface, the maximum degrees in u and v, the deviation to meet
// and the parameterisation; each step fits one-span NURBS surfaces of rising degrees until the
// deviation is met and reports the deviation reached, which it can mark with a labelled line.
#pragma once

#include "commands/approximation/surface_approximation_keys.h"
#include "commands/approximation/approximation_deviation_line.h"
#include "display/host/rhino_display_container.h"
#include "framework/commands/cmd_operator_base.h"
#include "kernel/base/surface.h"

class KAM_SurfaceApproximationOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_SurfaceApproximationOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_SurfaceApproximationOperator();
    ~KAM_SurfaceApproximationOperator() override;

    void DefineParameters() override;
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the surface in the output list and the deviation written; 2 when nothing was made.
    int Execute(int mode) override;
    void Close() override;

    void FetchParameters();
    void UpdateDeviationLabel(bool show, double scale);
    void CreateDeviationLabel(double scale);
    bool HasDeviationLabel() const { return m_line.IsShown(); }
    // "Max " and the deviation with 4 decimals; 5 or 6 when 4 show no digit but 7 do.
    static KAM_WString DeviationLabel(double deviation);

    // The settings as the fit uses them, clamped to the dialog's ranges.
    int MaxDegreeU() const { return MaxDegree(surface_approximation::kDegreeU); }
    int MaxDegreeV() const { return MaxDegree(surface_approximation::kDegreeV); }
    double MaxDeviation() const;
    int DiscMethod() const;

private:
    int MaxDegree(const char* key) const;
    void RemoveLabel(bool redraw);
    // The step's answer from a fitted surface: a copy of it in the output list and the deviation written.
    int Answer(const KAM_FeatureObj_ptr& reference, const KAM_Surface_ptr& fitted, double deviation,
               const KAM_Point3d& exact, const KAM_Point3d& result);
    KAM_ValueParameter_ptr Value(const char* key) const;

    KAM_ObjListParameter_ptr m_reference;
    KAM_ValueParameter_ptr m_deviation, m_exact, m_result;
    // The last step's input and answer: OK after an Apply with nothing changed asks for the same fit
    // again, which is taken from here rather than fitted and measured twice.
    struct LastFit {
        KAM_Surface_ptr input, fitted;
        int maxU = 0, maxV = 0, method = 0;
        double tolerance = 0.0, deviation = 0.0;
        KAM_Point3d exact, result;
    } m_last;
    bool m_fetched = false;
    KAM_ApproximationDeviationLine m_line;
    KAM_RhinoDisplayContainer_ptr m_container;
};
KAM_DECLARE_PTR(KAM_SurfaceApproximationOperator);
