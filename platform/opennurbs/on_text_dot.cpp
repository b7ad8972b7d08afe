// ON_TextDot: validity, box, transform and archive payload.
#include "platform/opennurbs/on_text_dot.h"

#include <algorithm>

#include "platform/opennurbs/on_binary_archive.h"

ON_OBJECT_IMPLEMENT(ON_TextDot, ON_Geometry, "3b0f6c2e-91d4-4a87-b5e3-7c1d9a2f4e60")

bool ON_TextDot::IsValid() const { return m_point.IsValid() && m_text.Length() > 0; }

bool ON_TextDot::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (!m_point.IsValid()) return false;
    grow = grow && box_min[0] <= box_max[0] && box_min[1] <= box_max[1] && box_min[2] <= box_max[2];
    for (int i = 0; i < 3; ++i) {
        box_min[i] = grow ? std::min(box_min[i], m_point[i]) : m_point[i];
        box_max[i] = grow ? std::max(box_max[i], m_point[i]) : m_point[i];
    }
    return true;
}

bool ON_TextDot::Transform(const ON_Xform& xform) {
    m_point.Transform(xform);
    return m_point.IsValid();
}

bool ON_TextDot::Write(ON_BinaryArchive& archive) const {
    return archive.WritePoint(m_point) && archive.WriteString(m_text);
}

bool ON_TextDot::Read(ON_BinaryArchive& archive) {
    ON_3dPoint p;
    ON_wString text;
    if (!archive.ReadPoint(p) || !archive.ReadString(text)) return false;
    m_point = p;
    m_text = text;
    return true;
}
