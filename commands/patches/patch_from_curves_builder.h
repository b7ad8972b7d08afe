// KAM_PatchFromCurvesBuilder: one NURBS surface bounded by two to four host curves that cross one
// another within a tolerance. Two crossing curves give the translational patch of the first along the
// second, two others their ruled surface; three give a base, two sides and a straight closing curve;
// four the quadrilateral their crossings cut out. Opposite boundaries are made compatible (one span,
// one degree) except in the two-curve crossing case, whose translated copies keep their spans.
#pragma once

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_point.h"

class ON_Curve;
class ON_NurbsSurface;

class KAM_PatchFromCurvesBuilder {
public:
    // The curves are not owned and must outlive Build; null ones come last. A minimum degree not
    // above 0 becomes 3.
    KAM_PatchFromCurvesBuilder(const ON_Curve* a, const ON_Curve* b, const ON_Curve* c, const ON_Curve* d,
                               double tolerance, int minimumDegreeU, int minimumDegreeV);
    // Deletes a result nobody took.
    ~KAM_PatchFromCurvesBuilder();
    KAM_PatchFromCurvesBuilder(const KAM_PatchFromCurvesBuilder&) = delete;
    KAM_PatchFromCurvesBuilder& operator=(const KAM_PatchFromCurvesBuilder&) = delete;

    // Prepares the boundaries once, then makes the ruled or the edge surface.
    void Build();
    // Forgets the inputs and the result (not deleted: the caller took it) and drops the boundaries.
    void Reset();

    bool SurfaceMade() const { return m_surfaceMade; }
    ON_NurbsSurface* Result() const { return m_result; }
    // The result handed over: the builder no longer deletes it.
    ON_NurbsSurface* TakeResult();
    bool GapRecorded() const { return m_gapRecorded; }
    double SmallestGap() const { return m_smallestGap; }
    const ON_3dPoint& GapPoint1() const { return m_gapPoint1; }
    const ON_3dPoint& GapPoint2() const { return m_gapPoint2; }
    bool Prepared() const { return m_prepared; }
    bool Ruled() const { return m_ruled; }
    int CurveCount() const { return m_curveCount; }
    // The tolerance the crossings were sought with (after the clamp).
    double Tolerance() const { return m_tolerance; }
    const ON_NurbsCurve& Boundary(int i) const { return m_boundary[i]; }

private:
    void PrepareTwoCurves();
    void PrepareThreeCurves();
    void PrepareFourCurves();
    void BuildRuledSurface();
    void BuildEdgeSurface();

    // Narrows the tolerance when it is large against the inputs' box.
    void ClampTolerance(int count);
    // The first crossing of X and Y (parameters on each); false, with the gap record kept, otherwise.
    bool Cross(const ON_Curve* x, const ON_Curve* y, double& tx, double& ty);
    void SetResult(ON_NurbsSurface* surface);

    const ON_Curve* m_curves[4] = {nullptr, nullptr, nullptr, nullptr};
    ON_NurbsSurface* m_result = nullptr;
    double m_tolerance;
    int m_minimumDegreeU;
    int m_minimumDegreeV;
    ON_NurbsCurve m_boundary[4];
    bool m_prepared = false;
    int m_curveCount = 0;
    bool m_ruled = false;
    bool m_surfaceMade = false;
    bool m_gapRecorded = false;
    double m_smallestGap;
    ON_3dPoint m_gapPoint1, m_gapPoint2;
};
