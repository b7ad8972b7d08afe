// KAM_DynSketchOperator and KAM_PointSketchOperator: the model sides of Sketch Curve Dynamically and
// Sketch Curve Point By Point. They hold the lists "KAMDynSketch" and "KAMPointSketch", take the
// stroke's or the picked points, the curves taken into the sketch and the projection reference, and
// run each step through one curve sketching computation; the result objects are the sketched curves,
// with one colour each and one point tool per distinct curve end.
#pragma once

#include <vector>

#include "commands/sketch/curve_sketching_op_impl.h"
#include "commands/sketch/sketch_keys.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/value_parameter.h"

class KAM_DynSketchOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_DynSketchOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_DynSketchOperator();

    void DefineParameters() override;
    // Something to fit or take, and with projection on a reference to project onto.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 done, 2 not done.
    int Execute(int mode) override;
    void Close() override;

    // Two or more selected points become the stroke (the selection is emptied); fewer only empty it.
    virtual bool TakeSelectedPoints();
    // The selected curves in front of the results, in place of the ones taken before.
    bool TakeSelectedCurves();
    // One colour per result: a new curve appends the current colour, a renewed last one takes it.
    void UpdateColorArray();
    // One tool per distinct end point, at that point; "PointsInitialized" once there are two.
    void UpdatePointTools();
    // The moved tools' ids and every tool's position handed to the computation's end move.
    void ApplyPointToolMoves();

    bool GetNewCurve() const { return m_newCurve; }
    void SetNewCurve(bool on) { m_newCurve = on; }
    const ON_3dPointArray& GetSketchPoints() const { return m_points; }
    void SetSketchPoints(const ON_3dPointArray& points) { m_points = points; }
    const KAM_CurveSketchingOpImpl_ptr& GetComputation() const { return m_computation; }

protected:
    // What differs between the two commands.
    virtual const char* ListName() const { return sketch::kDynSketchListName; }
    virtual bool OversketchAllowed() const { return true; }
    // Whether a stroke step clears the new-curve flag.
    virtual bool ClearsNewCurveAfterStroke() const { return true; }
    virtual void AfterColorUpdate() {}
    void FetchParameters();

    KAM_CurveSketchingOpImpl_ptr m_computation;
    KAM_ObjListParameter_ptr m_selectedPoints, m_selectedCurves, m_selectedReference;
    KAM_ValueParameter_ptr m_color, m_colorArray, m_blendLaw;
    KAM_ParameterArray_ptr m_toolArray;
    KAM_ValueParameter_ptr m_startPoints, m_endPoints, m_pointsInitialized, m_pixelTolerance, m_maxDegree,
        m_checkProjection, m_checkSnap, m_overSketch;
    bool m_newCurve = false;
    int m_takenCurves = 0;
    ON_3dPointArray m_points{10};
};
KAM_DECLARE_PTR(KAM_DynSketchOperator);

// The same design; its kind chain names the framework base, not the dynamic operator.
class KAM_PointSketchOperator : public KAM_DynSketchOperator {
    KAM_DECLARE_KIND(KAM_PointSketchOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    // Takes any number of selected points and keeps the selection; true for more than one.
    bool TakeSelectedPoints() override;
    // Where the next picked point continues: the last curve's end (the curve is renewed), or the one
    // picked point (a new curve starts).
    bool GetContinuationPoint(ON_3dPoint& point);

protected:
    const char* ListName() const override { return sketch::kPointSketchListName; }
    bool OversketchAllowed() const override { return false; }
    bool ClearsNewCurveAfterStroke() const override;
    void AfterColorUpdate() override;
};
KAM_DECLARE_PTR(KAM_PointSketchOperator);
