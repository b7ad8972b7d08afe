// Intersection events of two surfaces: a curve (with its parameter curves on both surfaces) or a point.
#pragma once

#include "platform/opennurbs/on_curve.h"

class KAM_PLATFORM_API ON_SSX_EVENT {
public:
    enum TYPE : int {
        no_ssx_event = 0,
        ssx_transverse = 1,        // the surfaces cross along the curve
        ssx_tangent = 2,           // they touch along it
        ssx_overlap = 3,           // they coincide over a region bounded by the curve
        ssx_transverse_point = 4,  // they cross at an isolated point
        ssx_tangent_point = 5,     // they touch at an isolated point
    };

    ON_SSX_EVENT() = default;
    // Copies own copies of the curves; a move takes them.
    ON_SSX_EVENT(const ON_SSX_EVENT& other);
    ON_SSX_EVENT& operator=(const ON_SSX_EVENT& other);
    ON_SSX_EVENT(ON_SSX_EVENT&& other) noexcept;
    ON_SSX_EVENT& operator=(ON_SSX_EVENT&& other) noexcept;
    ~ON_SSX_EVENT();

    bool IsCurveEvent() const { return m_type >= ssx_transverse && m_type <= ssx_overlap; }
    bool IsPointEvent() const { return m_type == ssx_transverse_point || m_type == ssx_tangent_point; }

    int m_type = no_ssx_event;
    // A curve event: the space curve and the curves in the parameter planes of the first surface (A)
    // and of the second (B), all three over the same domain, so that one parameter names one place.
    ON_Curve* m_curve3d = nullptr;
    ON_Curve* m_curveA = nullptr;
    ON_Curve* m_curveB = nullptr;
    // A point event: the point on each surface and its parameters there (x, y).
    ON_3dPoint m_pointA;
    ON_3dPoint m_pointB;
    ON_2dPoint m_pointA2d;
    ON_2dPoint m_pointB2d;

private:
    void Clear();
};
