// Intersection events of two curves: a crossing point or a stretch over which they overlap.
#pragma once

#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/opennurbs_api.h"

class KAM_PLATFORM_API ON_X_EVENT {
public:
    // Values of m_type.
    enum TYPE : int {
        no_x_event = 0,
        ccx_point = 1,    // the curves cross or touch at one place
        ccx_overlap = 2,  // the curves stay within the overlap tolerance over a stretch
        csx_point = 3,    // a curve meets a surface at one place
        csx_overlap = 4,  // a curve stays on a surface over a stretch
    };

    // Used when a caller passes a tolerance of 0 or less.
    static constexpr double kDefaultIntersectionTolerance = 0.001;

    bool IsPointEvent() const { return m_type == ccx_point || m_type == csx_point; }
    bool IsOverlapEvent() const { return m_type == ccx_overlap || m_type == csx_overlap; }

    int m_type = no_x_event;
    // On the first curve: a point event has m_a[0] == m_a[1] and m_A[0] == m_A[1]; an overlap runs
    // from m_a[0] to m_a[1] (increasing).
    double m_a[2] = {0.0, 0.0};
    ON_3dPoint m_A[2];
    // On the second curve, at the places of m_a[0] and m_a[1] (an overlap's m_b may decrease). Against
    // a surface: (m_b[0], m_b[1]) are the surface parameters at m_a[0], (m_b[2], m_b[3]) at m_a[1].
    double m_b[4] = {0.0, 0.0, 0.0, 0.0};
    ON_3dPoint m_B[2];
};
