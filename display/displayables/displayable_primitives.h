// The displayables of plain geometry: a point, a line, a polyline and an array of polygons.
#pragma once

#include <memory>
#include <vector>

#include "display/displayables/displayable.h"
#include "platform/opennurbs/on_polyline.h"

class KAM_DisplayablePoint : public KAM_DisplayablePrimitive {
    KAM_DECLARE_KIND(KAM_DisplayablePoint, "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // Drawn with a KAM_DisplayParameterPoint.
    KAM_DisplayablePoint(const ON_3dPoint& point, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override { return m_point.IsValid(); }
    void SetChannelMask(int which, int mask) override;
    void UpdateBoundingBox() override;

    ON_3dPoint m_point;

private:
    KAM_DisplayablePoint(const KAM_DisplayablePoint&) = default;
};

class KAM_DisplayableLine : public KAM_DisplayablePrimitive {
    KAM_DECLARE_KIND(KAM_DisplayableLine, "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // Drawn with a KAM_DisplayParameterLine.
    KAM_DisplayableLine(const ON_3dPoint& start, const ON_3dPoint& end, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override { return m_start.IsValid() && m_end.IsValid(); }
    void SetChannelMask(int which, int mask) override;
    void UpdateBoundingBox() override;

    ON_3dPoint m_start;
    ON_3dPoint m_end;

private:
    KAM_DisplayableLine(const KAM_DisplayableLine&) = default;
};

class KAM_DisplayablePolyline : public KAM_DisplayablePrimitive {
    KAM_DECLARE_KIND(KAM_DisplayablePolyline, "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // Drawn with a KAM_DisplayParameterPolyline.
    KAM_DisplayablePolyline(const ON_Polyline& polyline, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override { return m_polyline.IsValid(0.0); }
    void SetChannelMask(int which, int mask) override;
    void UpdateBoundingBox() override;

    ON_Polyline m_polyline;

private:
    KAM_DisplayablePolyline(const KAM_DisplayablePolyline&) = default;
};

class KAM_DisplayablePolygonArray : public KAM_DisplayablePrimitive {
    KAM_DECLARE_KIND(KAM_DisplayablePolygonArray, "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // Keeps copies of the valid polylines only; drawn with a KAM_DisplayParameterPolyline.
    KAM_DisplayablePolygonArray(const ON_SimpleArray<ON_Polyline*>& polylines, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override;  // every polyline valid; true for none
    void SetChannelMask(int which, int mask) override;
    void UpdateBoundingBox() override;

    int GetPolylineCount() const { return static_cast<int>(m_polylines.size()); }
    const ON_Polyline* GetPolyline(int index) const;  // null out of range

    std::vector<std::unique_ptr<ON_Polyline>> m_polylines;

private:
    KAM_DisplayablePolygonArray(const KAM_DisplayablePolygonArray& other);
};

KAM_DECLARE_PTR(KAM_DisplayablePoint);
KAM_DECLARE_PTR(KAM_DisplayableLine);
KAM_DECLARE_PTR(KAM_DisplayablePolyline);
KAM_DECLARE_PTR(KAM_DisplayablePolygonArray);
