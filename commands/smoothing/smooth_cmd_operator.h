// KAM_SmoothCmdOperator: the model side of the Smoothing command. Its list "KAMSmooth" holds one
// NURBS curve or surface, the fairing weights in u and v, the continuity kept at each end or edge, the
// edge influence and the blend factor between the input (0) and the fully smoothed geometry (1). A
// full step re-fits through the kernel smoothers, which are kept, so that a blend step only mixes
// control points; both publish the largest deviation and the end or edge-midpoint positions.
#pragma once

#include "framework/commands/deviation_marker.h"
#include "framework/commands/modeling_cmd_operator_base.h"
#include "kernel/fitting/smoothing_operators.h"

class KAM_SmoothCmdOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_SmoothCmdOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr int kFullSmoothing = 0;
    static constexpr int kReblend = 1;

    void DefineParameters() override;
    // A curve or surface is picked.
    bool CanExecute(const char* stepName, int mode) override;
    // Resets the smoothers and factors, then collects: a new selection is shown unsmoothed.
    void CollectInputGeometry() override;
    // 0 with one geometry in the output list, 2 otherwise.
    int Compute(int mode) override;
    void Close() override;

    void FetchParameters();
    bool CanBlendResult() const;
    void ResetSmoothing();
    void CollectInput(bool force);

    // Empty here; the host subclass draws the deviation line.
    virtual void ShowDeviation() {}
    virtual void HideDeviation() {}
    virtual void UpdateDeviationDisplay(bool) {}

    int GetStepKind() const { return m_stepKind; }
    void SetStepKind(int kind) { m_stepKind = kind; }
    const KAM_Curve3dSmoothOperator* GetCurveSmoother() const { return m_curveSmoother.Get(); }
    const KAM_SurfaceSmoothOperator* GetSurfaceSmoother() const { return m_surfaceSmoother.Get(); }

    // "P: " and the deviation, "%f" (%g above 1e12), below 1e-10 as 0.
    static KAM_WString DeviationLabel(double deviation);

protected:
    KAM_ValueParameter_ptr m_deviation, m_deviationExact, m_deviationResult;

private:
    void SmoothCurve(const KAM_Geometry3d_ptr& input, int mode);
    void SmoothSurface(const KAM_Geometry3d_ptr& input, int mode);
    void PublishDeviation(double value, const KAM_Point3d& exact, const KAM_Point3d& result);
    void PublishCurve(const KAM_Curve3dSmoothOperator& smoother);
    void PublishSurface(const KAM_SurfaceSmoothOperator& smoother);
    // The result against the input at each end or edge whose continuity is kept, into the result check.
    void CheckKeptContinuity();
    // The continuity kept at each edge in the kernel's edge order; -1 where none is.
    void EdgeContinuities(int out[4]) const;
    // An iterative full step starts from the one result of the last step.
    bool IteratesOnLastResult(int mode) const;
    // After a full smoothing: the blend stands at the smoothed geometry and may be changed.
    void OfferBlend();
    int IntOf(const KAM_ValueParameter_ptr& p, int fallback) const { return p ? p->GetIntValue() : fallback; }
    double DoubleOf(const KAM_ValueParameter_ptr& p, double fallback) const {
        return p ? p->GetDoubleValue() : fallback;
    }

    int m_stepKind = kFullSmoothing;
    KAM_Curve3dSmoothOperator_ptr m_curveSmoother;
    KAM_SurfaceSmoothOperator_ptr m_surfaceSmoother;
    bool m_fetched = false;
    KAM_ObjListParameter_ptr m_selection;
    KAM_ValueParameter_ptr m_factorU, m_factorV, m_efficiency, m_blendPossible, m_edgeInfluence, m_iterative,
        m_keepControlPoints;
    // Per end (start, end) and per edge in the kernel's edge order, as the keys' arrays.
    KAM_ValueParameter_ptr m_endContinuity[2], m_endPosition[2], m_edgeContinuity[4], m_edgePosition[4];
};
KAM_DECLARE_PTR(KAM_SmoothCmdOperator);

// The host side: the largest deviation as a short green line with its value at the middle.
class KAM_RhSmoothCmdOperator : public KAM_SmoothCmdOperator {
    KAM_DECLARE_KIND(KAM_RhSmoothCmdOperator, "KAM_SmoothCmdOperator", "KAM_ModelingCmdOperatorBase",
                     "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    ~KAM_RhSmoothCmdOperator() override;

    void ShowDeviation() override;
    void HideDeviation() override;
    void UpdateDeviationDisplay(bool show) override;
    bool HasDeviationDisplay() const { return m_marker.IsShown(); }
    const KAM_RhinoDisplayContainer_ptr& GetContainer() const { return m_marker.GetContainer(); }

private:
    void RemoveDeviationDisplay(bool redraw);

    KAM_DeviationMarker m_marker;
};
KAM_DECLARE_PTR(KAM_RhSmoothCmdOperator);
