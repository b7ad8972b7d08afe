// Intersection events of two curves: a crossing point or a stretch over which they overlap.
#pragma once

#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/opennurbs_api.h"

class KAM_PLATFORM_API ON_X_EVENT {
public:
    // Values of m_type.
    enum TYPE : int {
        no_x_event = 0,
        ccx_point = 1,     // the curves cross or touch at one place
        ccx_overlap = 2,   // the curves stay within the overlap tolerance over a stretch
    };

    // Used when a caller passes a tolerance of 0 or less.
    static constexpr double kDefaultIntersectionTolerance = 0.001;

    bool IsPointEvent() const { return m_type == ccx_point; }
    bool IsOverlapEvent() const { return m_type == ccx_overlap; }

    int m_type = no_x_event;
    // On the first curve: a point event has m_a[0] == m_a[1] and m_A[0] == m_A[1]; an overlap runs
    // from m_a[0] to m_a[1] (increasing).
    double m_a[2] = {0.0, 0.0};
    ON_3dPoint m_A[2];
    // On the second curve, at the places of m_a[0] and m_a[1] (an overlap's m_b may decrease). Two more
    // slots, so that an event against a surface can hold (u, v) at both ends.
    double m_b[4] = {0.0, 0.0, 0.0, 0.0};
    ON_3dPoint m_B[2];
};
