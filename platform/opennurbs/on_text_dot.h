// ON_TextDot: a point with a text, drawn at the point in screen space whatever the view's scale.
#pragma once

#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_string.h"

class KAM_PLATFORM_API ON_TextDot : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_TextDot);

public:
    ON_TextDot() = default;
    ON_TextDot(const ON_3dPoint& point, const wchar_t* text) : m_point(point), m_text(text) {}

    ON::object_type ObjectType() const override { return ON::text_dot; }
    int Dimension() const override { return 3; }
    // A finite point and a text that is not empty: an empty dot shows nothing to pick or read.
    bool IsValid() const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform& xform) override;  // the point moves; the text keeps its size
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    const ON_3dPoint& Point() const { return m_point; }
    void SetPoint(const ON_3dPoint& point) { m_point = point; }
    const wchar_t* TextString() const { return m_text; }
    void SetTextString(const wchar_t* text) { m_text = text; }

    ON_3dPoint m_point;
    ON_wString m_text;
};
