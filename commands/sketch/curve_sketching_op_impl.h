// KAM_CurveSketchingOpImpl: the computation both sketch commands share. It fits the stroke's points
// into a NURBS curve, lays points and curves onto the projection reference along the active view's
// line of sight, snaps new or dragged curve ends to the ends of the curves already sketched, lets a
// stroke replace part of an existing curve (oversketching), and moves curve ends when their tools are
// dragged. Screen-dependent decisions (pixel tolerances, view direction) read the active view at the
// moment of the step; without one, nothing snaps, merges or projects.
#pragma once

#include <vector>

#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

class ON_NurbsCurve;

class KAM_CurveSketchingOpImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_CurveSketchingOpImpl)

public:
    // Points closer than this are one end point.
    static constexpr double kEndPointCoincidence = 1e-5;
    static constexpr int kDefaultMaxDegree = 3;
    static constexpr int kDefaultPixelTolerance = 30;

    KAM_CurveSketchingOpImpl() = default;
    ~KAM_CurveSketchingOpImpl() override = default;

    // Takes the list over. With at least one point it replaces the sketch points and clears the moved
    // and no-new-points flags.
    void SetSketchPoints(ON_3dPointArray* points);
    // Fits the sketch points and stores the curve in the curves list; false when the fit or the wrap
    // fails (the list unchanged). Nothing is fitted after a move of ends or without new points.
    bool ComputeCurves();
    // The distinct end points of all curves and, per curve, the index of its start and end point.
    void CollectCurveEndPoints(ON_3dPointArray& points, std::vector<int>& starts, std::vector<int>& ends) const;
    // Moves the ends of every curve attached to a moved end point to that point's new place.
    void MoveCurveEnds(const std::vector<int>& modified, const ON_3dPointArray& points, const std::vector<int>& starts,
                       const std::vector<int>& ends);
    void GetResultObjects(KAM_FeatureList& out) const;
    // Onto the first reference object along the line of sight: the hit nearest the viewer.
    void ProjectPoint(ON_3dPoint& point, bool closestPoint) const;
    void ProjectCurve(ON_NurbsCurve& curve) const;
    // The new curve's start, then its end, moved onto the nearest existing end point within the pixel
    // tolerance; the end never onto the point the start took. True when an end moved.
    bool SnapCurveEnds(ON_NurbsCurve& curve) const;
    // The point onto the nearest end, on the screen, of the curves not excluded.
    bool SnapPointToCurveEnds(const std::vector<int>& excluded, ON_3dPoint& point) const;
    // The index of the curve the stroke replaced part of (the curve becoming the merged refit), or -1.
    int Oversketch(ON_NurbsCurve& curve) const;
    // The curve whose samples lie nearest the stroke in the view plane, or -1.
    int FindOversketchedCurve(const ON_NurbsCurve& curve) const;

    // Settings, written by the operator before each step.
    bool GetNewCurve() const { return m_newCurve; }
    void SetNewCurve(bool on) { m_newCurve = on; }
    int GetMaxDegree() const { return m_maxDegree; }
    void SetMaxDegree(int degree) { m_maxDegree = degree; }
    int GetBlendLaw() const { return m_blendLaw; }
    void SetBlendLaw(int law) { m_blendLaw = law; }
    bool GetSnap() const { return m_snap; }
    void SetSnap(bool on) { m_snap = on; }
    bool GetOversketch() const { return m_oversketch; }
    void SetOversketch(bool on) { m_oversketch = on; }
    int GetPixelTolerance() const { return m_pixelTolerance; }
    void SetPixelTolerance(int pixels) { m_pixelTolerance = pixels; }
    bool GetProjection() const { return m_projection; }
    void SetProjection(bool on) { m_projection = on; }
    bool GetMoved() const { return m_moved; }
    bool GetNoNewPoints() const { return m_noNewPoints; }
    void SetNoNewPoints(bool on) { m_noNewPoints = on; }
    const ON_3dPointArray& GetSketchPoints() const { return m_points; }
    KAM_FeatureList& GetCurves() { return m_curves; }
    const KAM_FeatureList& GetCurves() const { return m_curves; }
    KAM_FeatureList& GetReferenceObjects() { return m_references; }

private:
    // The fitted curve wrapped as a free host curve; empty (the curve deleted) when the wrap fails.
    static KAM_FeatureObj_ptr Wrap(ON_NurbsCurve* curve);
    static void MoveControlPoint(ON_NurbsCurve& curve, int index, const ON_3dPoint& target, int law);

    bool m_newCurve = true;
    int m_maxDegree = kDefaultMaxDegree;
    int m_blendLaw = 0;
    bool m_snap = false;
    bool m_oversketch = false;
    int m_pixelTolerance = kDefaultPixelTolerance;
    ON_3dPointArray m_points{10};
    KAM_FeatureList m_curves{10};
    bool m_moved = false;
    bool m_noNewPoints = false;
    bool m_projection = false;
    KAM_FeatureList m_references{10};
};
KAM_DECLARE_PTR(KAM_CurveSketchingOpImpl);

// The curves attached to moved end points: per id, every curve starting there, then every curve ending
// there (a closed curve twice).
std::vector<int> CollectAffectedCurves(const std::vector<int>& modified, const std::vector<int>& starts,
                                       const std::vector<int>& ends);
