// KAM_GetPosition: cursor sampling on the host's clock, constraints and the bound parameter.
#include "framework/host/get_position.h"

#include "framework/parameters/value_parameter.h"
#include "platform/windows/win_time.h"

KAM_GetPosition::~KAM_GetPosition() {
    m_curve = nullptr;
    m_mesh = nullptr;
    m_surface = nullptr;
    m_brep = nullptr;
    m_constrainToTarget = false;
    m_parameter.Reset();
}

void KAM_GetPosition::OnMouseMove(CRhinoViewport&, unsigned int, const ON_3dPoint& cursor, const ON_2dPoint*) {
    const int n = m_points.Count();
    if (!m_sampling) {
        if (n >= 1) OnPointsSampled(&cursor);  // the preview follows the cursor, unrecorded
        return;
    }
    if (n == 0) {
        m_lastSampleTime = WinClock();
        m_points.Append(cursor);  // one point shows nothing yet
        return;
    }
    if (m_lastSampleTime < 0) return;
    const double elapsed = static_cast<double>(WinClock() - m_lastSampleTime) / 1000.0;
    if (!(elapsed > kSampleInterval) || !(cursor.DistanceTo(m_points[n - 1]) > kSampleDistance)) return;
    RecordPoint(cursor);
    m_lastSampleTime = WinClock();
}

void KAM_GetPosition::RecordPoint(const ON_3dPoint& p) {
    m_points.Append(p);
    if (m_points.Count() < 2 && m_sampling)
        m_lastSampleTime = WinClock();
    else
        OnPointsSampled(nullptr);
}

bool KAM_GetPosition::SetConstrainToTargetPlane(bool flag) {
    m_constrainToTarget = flag;
    if (flag && (m_mesh || m_surface || m_brep)) return ConstrainToTargetPlane();
    return ConstrainToConstructionPlane(true);
}

void KAM_GetPosition::ClearPoints() { m_points.Empty(); }

void KAM_GetPosition::BindSelectionParameter(const KAM_SelectionParameter_ptr& parameter) {
    if (!m_parameter && !parameter) return;
    if (m_parameter && parameter && m_parameter->IsSame(*parameter)) return;
    if (m_parameter)
        if (const KAM_ValueParameter_ptr start = m_parameter->GetStartParameter()) start->SetBoolValue(false, true);
    m_parameter = parameter;
}

ON_3dPointArray KAM_GetPosition::GetSampledPoints() const {
    ON_3dPointArray copy(m_points.Count());
    for (int i = 0; i < m_points.Count(); ++i) copy.Append(m_points[i]);
    return copy;
}
