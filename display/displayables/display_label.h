// KAM_DisplayLabel and its kinds: short texts attached to displayables, with where each kind's text
// sits on the geometry of its displayable kind.
#pragma once

#include "core/base_unknown.h"
#include "core/wstring.h"
#include "display/displayables/display_parameter.h"
#include "platform/opennurbs/on_point.h"

class ON_Brep;
class ON_Curve;
class ON_Mesh;
class ON_Polyline;
class ON_Surface;

// Drawn as a framed dot beside its point, or as plain text at the point.
class KAM_DisplayLabel : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_DisplayLabel)

public:
    // Only this many characters are drawn as plain text.
    static constexpr int kPlainTextLength = 15;
    // The justification that centres plain text on its point.
    static constexpr int kCentred = 0;

    explicit KAM_DisplayLabel(const wchar_t* text);

    KAM_WString m_text;
    int m_textColor = kColorBlack;
    int m_dotColor = kColorWhite;
    bool m_dot = true;
    KAM_WString m_fontFace{L"Arial"};
    int m_height = 16;
    int m_justification = kCentred;
    int m_extraText = 0;  // handed to the host's text drawing with the height
};

class KAM_DisplayLabelPoint : public KAM_DisplayLabel {
    KAM_DECLARE_KIND(KAM_DisplayLabelPoint, "KAM_DisplayLabel")

public:
    explicit KAM_DisplayLabelPoint(const wchar_t* text) : KAM_DisplayLabel(text) {}
};

class KAM_DisplayLabelLine : public KAM_DisplayLabel {
    KAM_DECLARE_KIND(KAM_DisplayLabelLine, "KAM_DisplayLabel")

public:
    explicit KAM_DisplayLabelLine(const wchar_t* text) : KAM_DisplayLabel(text) {}

    // (1 - t) start + t end.
    ON_3dPoint Place(const ON_3dPoint& start, const ON_3dPoint& end) const;

    double m_position = 0.5;
};

class KAM_DisplayLabelPolyline : public KAM_DisplayLabel {
    KAM_DECLARE_KIND(KAM_DisplayLabelPolyline, "KAM_DisplayLabel")

public:
    static constexpr int kAtVertex = 0;
    static constexpr int kInSegment = 1;

    explicit KAM_DisplayLabelPolyline(const wchar_t* text) : KAM_DisplayLabel(text) {}

    // The vertex of the index, or the point at index + fraction; an index out of range counts as 0.
    // False for an empty polyline, a segment placement on a single point or an unknown kind.
    bool Place(const ON_Polyline& polyline, ON_3dPoint& point) const;

    int m_placement = kAtVertex;
    int m_index = 0;
    double m_fraction = 0.5;
};

class KAM_DisplayLabelCurve : public KAM_DisplayLabel {
    KAM_DECLARE_KIND(KAM_DisplayLabelCurve, "KAM_DisplayLabel")

public:
    KAM_DisplayLabelCurve(const wchar_t* text, double parameter) : KAM_DisplayLabel(text), m_parameter(parameter) {}

    // The curve point at the parameter, at the domain start when the parameter is outside the
    // domain; false when the curve cannot be evaluated there.
    bool Place(const ON_Curve& curve, ON_3dPoint& point) const;

    double m_parameter = 0.0;
};

class KAM_DisplayLabelBrepEdge : public KAM_DisplayLabel {
    KAM_DECLARE_KIND(KAM_DisplayLabelBrepEdge, "KAM_DisplayLabel")

public:
    KAM_DisplayLabelBrepEdge(const wchar_t* text, double parameter) : KAM_DisplayLabel(text), m_parameter(parameter) {}

    // As for curves, on the edge's curve.
    bool Place(const ON_Curve& edgeCurve, ON_3dPoint& point) const;

    double m_parameter = 0.0;
};

class KAM_DisplayLabelSurface : public KAM_DisplayLabel {
    KAM_DECLARE_KIND(KAM_DisplayLabelSurface, "KAM_DisplayLabel")

public:
    explicit KAM_DisplayLabelSurface(const wchar_t* text) : KAM_DisplayLabel(text) {}

    // The point at (u, v), each taken at its domain start when outside the domain.
    bool Place(const ON_Surface& surface, ON_3dPoint& point) const;

    double m_u = 0.0;
    double m_v = 0.0;
};

class KAM_DisplayLabelBrep : public KAM_DisplayLabel {
    KAM_DECLARE_KIND(KAM_DisplayLabelBrep, "KAM_DisplayLabel")

public:
    explicit KAM_DisplayLabelBrep(const wchar_t* text) : KAM_DisplayLabel(text) {}

    // The point at (u, v) on the face of the index, face 0 when there is no such face; false for a
    // brep without faces or a point that cannot be evaluated.
    bool Place(const ON_Brep& brep, ON_3dPoint& point) const;

    int m_faceIndex = 0;
    double m_u = 0.0;
    double m_v = 0.0;
};

class KAM_DisplayLabelMesh : public KAM_DisplayLabel {
    KAM_DECLARE_KIND(KAM_DisplayLabelMesh, "KAM_DisplayLabel")

public:
    static constexpr int kAtVertex = 0;
    static constexpr int kAtEdge = 1;
    static constexpr int kAtFace = 2;

    explicit KAM_DisplayLabelMesh(const wchar_t* text) : KAM_DisplayLabel(text) {}

    // The topology vertex, the midpoint of the topology edge or the centre of the face of the index;
    // an index out of range counts as 0. False when the mesh has none of that element or for an
    // unknown kind.
    bool Place(const ON_Mesh& mesh, ON_3dPoint& point) const;

    int m_placement = kAtVertex;
    int m_index = 0;
};

KAM_DECLARE_PTR(KAM_DisplayLabel);
KAM_DECLARE_PTR(KAM_DisplayLabelPoint);
KAM_DECLARE_PTR(KAM_DisplayLabelLine);
KAM_DECLARE_PTR(KAM_DisplayLabelPolyline);
KAM_DECLARE_PTR(KAM_DisplayLabelCurve);
KAM_DECLARE_PTR(KAM_DisplayLabelBrepEdge);
KAM_DECLARE_PTR(KAM_DisplayLabelSurface);
KAM_DECLARE_PTR(KAM_DisplayLabelBrep);
KAM_DECLARE_PTR(KAM_DisplayLabelMesh);
