// KAM_DraftAngleMeshEdgeFunction: N . D - target along a straight segment of a surface's parameter
// plane, h in [0, 1] from start to end, with its derivative by the Weingarten equations, for the
// Newton search of the draft angle's class borders on the exact surface.
#pragma once

#include "kernel/queries/newton_solver.h"
#include "platform/opennurbs/on_point.h"

class ON_Surface;

class KAM_DraftAngleMeshEdgeFunction : public KAM_NLEBoundedDifferentiableEquation {
public:
    KAM_DraftAngleMeshEdgeFunction(const ON_Surface* surface, bool reversed, const ON_2dPoint& start,
                                   const ON_2dPoint& end, const ON_3dVector& draft, double target);

    // The invalid value where the surface cannot be evaluated.
    double Value(double h, int index) override;
    double Derivative(double h, int index) override;
    // The record at h; false when the evaluation fails or the first form is degenerate
    // (|EG - F^2| < 2^-23).
    bool EvaluateAt(double h);

    const ON_Surface* m_surface;
    bool m_reversed;
    ON_2dPoint m_start;
    ON_2dVector m_delta;
    ON_3dVector m_draft;
    double m_target;
    int m_cachedIndex = -2;
    bool m_valid = false;
    ON_3dPoint m_point;
    ON_3dVector m_su, m_sv, m_suu, m_suv, m_svv, m_normal;
    double m_E = 0, m_F = 0, m_G = 0, m_det = 0, m_L = 0, m_M = 0, m_N = 0;

private:
    void Cache(double h, int index);
};
