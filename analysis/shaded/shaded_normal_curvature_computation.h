// The shaded normal curvature computation: a family of planes laid from one or two picked curves
// across the picked surfaces, each surface cut by every plane, the sections resampled at equal arc
// length and the surface's normal curvature along each section sampled into a value mesh, which the
// false-colour display draws. Runs on the user-interface thread.
#pragma once

#include <memory>
#include <vector>

#include "analysis/shaded/shaded_normal_curvature_display.h"
#include "analysis/shaded/value_mesh.h"
#include "core/base_unknown.h"
#include "display/host/rhino_display_container.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_plane.h"

class ON_Curve;
class ON_PolylineCurve;
class ON_Surface;
class KAM_ON_CurveOnSurface;

// The mesh of the sections of the surface by the planes, one vertex per sample, valued with the
// normal curvature along the section (negated when reversed). With chord lengths each section is first
// trimmed to the stretch between its plane's origin and its chord's end. Planes that cut the surface
// in more than one piece, or not at all, add nothing. False below two planes, two samples, or two
// remaining sections, or when a section cannot be sampled or evaluated.
bool BuildNormalCurvatureMesh(const ON_Surface& surface, KAM_ON_ValueMesh_ptr& slot, int planeCount,
                              const ON_Plane* planes, int evaluationCount, bool reversed, const double* chordLengths);
// Each section turned to run the way its predecessor runs (ends matched by squared distances); the
// number turned.
int OrientSectionCurves(ON_SimpleArray<ON_Curve*>& sections);
// Each section resampled at count equal arc-length steps in space into a new curve on the surface
// (parameter polyline only), appended to out; the caller deletes them. False for count below 3.
bool ResampleSectionCurves(const ON_Surface& surface, const ON_SimpleArray<ON_Curve*>& sections, int count,
                           ON_SimpleArray<KAM_ON_CurveOnSurface*>& out);
// The polyline's parameters at the fractions of its length; fractions within tolerance of 0 or 1 are
// the domain's ends. False for a fraction outside [0, 1] or a walk past the last segment.
bool ParametersAtArcLengthFractions(const ON_PolylineCurve& polyline, int count, const double* fractions,
                                    double* parameters, double tolerance);
// The parameter curve trimmed to the stretch between the surface feet of p and q; false when a foot
// or the trim fails (the curve then stays as it was).
bool TrimCurveOnSurfaceBetween(KAM_ON_CurveOnSurface& curve, const ON_3dPoint& p, const ON_3dPoint& q);

inline constexpr int kNormalCurvatureRadialMode = 1;
inline constexpr int kNormalCurvatureConnectingMode = 2;
inline constexpr double kNormalCurvatureMaxIndent = 0.4;

class KAM_ShadedNormalCurvatureAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ShadedNormalCurvatureAnalysisDefinitionImpl)

public:
    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl();
    ~KAM_ShadedNormalCurvatureAnalysisDefinitionImpl() override;
    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl(const KAM_ShadedNormalCurvatureAnalysisDefinitionImpl&) = delete;
    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl& operator=(const KAM_ShadedNormalCurvatureAnalysisDefinitionImpl&) =
        delete;

    // Empties the meshes, the refinements and the container; planes and settings stay.
    virtual void ClearDisplay(bool redraw);
    // One value mesh per surface feature (a face sections its whole underlying surface), the found
    // range over all of them. On failure the entries from the failing surface on stay empty. In every
    // case the display takes the colour range and is refined and redrawn.
    bool Calculate(const KAM_FeatureList& surfaces, const KAM_FeatureList& curves);
    // The meshes refined along the colour range where it cuts into the found range.
    void RefineValueMeshes();
    // The colour range handed to the display: lower and upper, or the found range while either is
    // unset (unset bounds would draw every face black).
    void ApplyRangeToDisplay();
    void FreePlanes();
    // Planes perpendicular to the one curve at equal arc-length steps.
    bool PlaceRadialPlanes(const KAM_FeatureList& curves);
    // Planes through the chords between two curves, holding the surface normal at the first end; the
    // reversed pairing when it crosses less.
    bool PlaceConnectingPlanes(const KAM_FeatureList& curves);
    bool BuildConnectingPlanes(const double* tA, const double* tB, double* lengths, ON_Plane* planes,
                               bool forward) const;
    // The number of planes from the first on whose chords do not cross the previous plane.
    int CountSeparatedPlanes(const ON_Plane* planes, const double* lengths) const;

    std::unique_ptr<KAM_ShadedNormalCurvatureDisplay> m_display;
    std::unique_ptr<KAM_RhinoDisplayContainer> m_container;
    int m_mode = kNormalCurvatureConnectingMode;
    int m_curveCount = 20;
    double m_indent = 0.1;
    int m_evaluationCount = 20;
    double m_minimum = kValueUnset;
    double m_maximum = -kValueUnset;
    double m_lower = kValueUnset;
    double m_upper = kValueUnset;
    bool m_warningPending = true;
    std::vector<const ON_Surface*> m_surfaces;
    std::vector<unsigned char> m_reversed;
    const ON_Curve* m_firstCurve = nullptr;
    const ON_Curve* m_secondCurve = nullptr;
    std::vector<ON_Plane> m_planes;
    std::vector<double> m_chordLengths;  // mode 2 only
};
KAM_DECLARE_PTR(KAM_ShadedNormalCurvatureAnalysisDefinitionImpl);
