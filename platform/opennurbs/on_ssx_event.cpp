// Ownership of the curves of a surface intersection event.
#include "platform/opennurbs/on_ssx_event.h"

#include <utility>

namespace {
ON_Curve* Copy(const ON_Curve* c) { return c ? c->DuplicateCurve() : nullptr; }
}  // namespace

ON_SSX_EVENT::ON_SSX_EVENT(const ON_SSX_EVENT& o)
    : m_type(o.m_type),
      m_curve3d(Copy(o.m_curve3d)),
      m_curveA(Copy(o.m_curveA)),
      m_curveB(Copy(o.m_curveB)),
      m_pointA(o.m_pointA),
      m_pointB(o.m_pointB),
      m_pointA2d(o.m_pointA2d),
      m_pointB2d(o.m_pointB2d) {}

ON_SSX_EVENT& ON_SSX_EVENT::operator=(const ON_SSX_EVENT& o) {
    if (this != &o) {
        ON_SSX_EVENT copy(o);
        *this = std::move(copy);
    }
    return *this;
}

ON_SSX_EVENT::ON_SSX_EVENT(ON_SSX_EVENT&& o) noexcept
    : m_type(o.m_type),
      m_curve3d(o.m_curve3d),
      m_curveA(o.m_curveA),
      m_curveB(o.m_curveB),
      m_pointA(o.m_pointA),
      m_pointB(o.m_pointB),
      m_pointA2d(o.m_pointA2d),
      m_pointB2d(o.m_pointB2d) {
    o.m_curve3d = o.m_curveA = o.m_curveB = nullptr;
}

ON_SSX_EVENT& ON_SSX_EVENT::operator=(ON_SSX_EVENT&& o) noexcept {
    if (this != &o) {
        Clear();
        m_type = o.m_type;
        m_curve3d = o.m_curve3d;
        m_curveA = o.m_curveA;
        m_curveB = o.m_curveB;
        m_pointA = o.m_pointA;
        m_pointB = o.m_pointB;
        m_pointA2d = o.m_pointA2d;
        m_pointB2d = o.m_pointB2d;
        o.m_curve3d = o.m_curveA = o.m_curveB = nullptr;
    }
    return *this;
}

ON_SSX_EVENT::~ON_SSX_EVENT() { Clear(); }

void ON_SSX_EVENT::Clear() {
    delete m_curve3d;
    delete m_curveA;
    delete m_curveB;
    m_curve3d = m_curveA = m_curveB = nullptr;
}
