// KAM_DisplayParameter and its kinds: plain records that say how a displayable is drawn (channels,
// colours, widths, patterns, point styles and the extras of curves, surfaces, breps and meshes).
#pragma once

#include <cstdint>

#include "core/base_unknown.h"

// Channel bits of the host display conduits; every mask is cut to kChannelMaskBits.
inline constexpr int kChannelMaskBits = 0x1FFFF;
inline constexpr int kGeometryChannel = 0x200;
inline constexpr int kLabelChannel = 0x400;
inline constexpr int kForegroundChannel = 0x800;

// Colours in the host layout 0x00BBGGRR.
inline constexpr int kColorBlue = 0xFF0000;
inline constexpr int kColorRed = 0x0000FF;
inline constexpr int kColorYellow = 0x00FFFF;
inline constexpr int kColorGrey = 0xC0C0C0;
inline constexpr int kColorWhite = 0xFFFFFF;
inline constexpr int kColorBlack = 0;

inline constexpr uint32_t kSolidPattern = 0xFFFFFFFF;

// Never created by itself; its kinds carry the fields of one kind of drawing.
class KAM_DisplayParameter : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_DisplayParameter)

public:
    // Bits of m_flags.
    static constexpr int kGeometryFlag = 1;
    static constexpr int kLabelFlag = 2;

    int m_flags = kGeometryFlag | kLabelFlag;
    int m_geometryMask = kGeometryChannel;
    int m_labelMask = kLabelChannel;

protected:
    KAM_DisplayParameter() = default;
};

class KAM_DisplayParameterPoint : public KAM_DisplayParameter {
    KAM_DECLARE_KIND(KAM_DisplayParameterPoint, "KAM_DisplayParameter")

public:
    KAM_DisplayParameterPoint() = default;

    int m_color = kColorBlue;
    int m_size = 10;
    int m_style = 3;
};

class KAM_DisplayParameterLine : public KAM_DisplayParameter {
    KAM_DECLARE_KIND(KAM_DisplayParameterLine, "KAM_DisplayParameter")

public:
    KAM_DisplayParameterLine() = default;

    int m_color = kColorRed;
    int m_width = 5;  // pixels, multiplied by the display scale when drawn
    uint32_t m_pattern = kSolidPattern;
};

// Also the parameter of polygon arrays.
class KAM_DisplayParameterPolyline : public KAM_DisplayParameter {
    KAM_DECLARE_KIND(KAM_DisplayParameterPolyline, "KAM_DisplayParameter")

public:
    KAM_DisplayParameterPolyline() = default;

    int m_color = kColorRed;
    int m_width = 5;
    uint32_t m_pattern = kSolidPattern;
    bool m_fill = false;
    bool m_showVertices = false;
    int m_vertexColor = kColorYellow;
    int m_vertexSize = 3;
    int m_vertexStyle = 3;
};

class KAM_DisplayParameterCurve : public KAM_DisplayParameter {
    KAM_DECLARE_KIND(KAM_DisplayParameterCurve, "KAM_DisplayParameter")

public:
    KAM_DisplayParameterCurve() = default;

    int m_color = kColorBlue;
    int m_width = 5;
    uint32_t m_pattern = kSolidPattern;
    int m_knotColor = kColorGrey;
    int m_polygonColor = kColorWhite;
    int m_polygonWidth = 1;
    int m_controlPointColor = kColorYellow;
    int m_controlPointSize = 3;
    bool m_showKnots = false;
    bool m_showControlPoints = true;
    bool m_seeThrough = false;
    bool m_showEndPoints = true;
    int m_controlPointMask = kForegroundChannel;
};

class KAM_DisplayParameterBrepEdge : public KAM_DisplayParameterCurve {
    KAM_DECLARE_KIND(KAM_DisplayParameterBrepEdge, "KAM_DisplayParameterCurve", "KAM_DisplayParameter")

public:
    KAM_DisplayParameterBrepEdge() = default;
};

class KAM_DisplayParameterBrep : public KAM_DisplayParameter {
    KAM_DECLARE_KIND(KAM_DisplayParameterBrep, "KAM_DisplayParameter")

public:
    KAM_DisplayParameterBrep() = default;

    int m_color = kColorBlue;  // face borders
    int m_width = 5;
    bool m_shaded = false;
    double m_transparency = 0.0;  // 0 opaque .. 1 clear
    int m_shadingMask = kGeometryChannel;
};

class KAM_DisplayParameterSurface : public KAM_DisplayParameter {
    KAM_DECLARE_KIND(KAM_DisplayParameterSurface, "KAM_DisplayParameter")

public:
    KAM_DisplayParameterSurface() = default;

    int m_borderColor = kColorBlue;
    int m_borderWidth = 5;  // 0: no border
    int m_isoColor = kColorGrey;
    int m_isoWidth = 2;
    int m_polygonColor = kColorWhite;
    int m_polygonWidth = 1;
    int m_controlPointColor = kColorYellow;
    bool m_showControlPointPoints = true;
    int m_controlPointSize = 3;
    bool m_showSegments = false;  // iso-curves at the span boundaries
    bool m_showControlPoints = true;
    bool m_seeThrough = false;
    bool m_shaded = true;
    double m_transparency = 0.0;
    bool m_showUV = false;  // u, v and normal arrows at the parameter origin
    int m_controlPointMask = kGeometryChannel;
    int m_shadingMask = kGeometryChannel;
};

class KAM_DisplayParameterMesh : public KAM_DisplayParameter {
    KAM_DECLARE_KIND(KAM_DisplayParameterMesh, "KAM_DisplayParameter")

public:
    KAM_DisplayParameterMesh() = default;

    int m_color = kColorRed;  // wires
    bool m_shaded = true;
    double m_transparency = 0.0;
    bool m_wires = true;
    int m_shadingMask = kGeometryChannel;
};

KAM_DECLARE_PTR(KAM_DisplayParameter);
KAM_DECLARE_PTR(KAM_DisplayParameterPoint);
KAM_DECLARE_PTR(KAM_DisplayParameterLine);
KAM_DECLARE_PTR(KAM_DisplayParameterPolyline);
KAM_DECLARE_PTR(KAM_DisplayParameterCurve);
KAM_DECLARE_PTR(KAM_DisplayParameterBrepEdge);
KAM_DECLARE_PTR(KAM_DisplayParameterBrep);
KAM_DECLARE_PTR(KAM_DisplayParameterSurface);
KAM_DECLARE_PTR(KAM_DisplayParameterMesh);
