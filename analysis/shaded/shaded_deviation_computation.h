// The shaded deviation computation: every picked surface, face, polysurface or mesh meshed into a value
// mesh whose vertex values are the distances to one reference object, signed by the side of the
// surface when the mesh has vertex normals, drawn in false colour with "Min " and "Max " labels at the
// extremes. Runs on the user-interface thread.
#pragma once

#include <memory>

#include "analysis/shaded/shaded_analysis_mode.h"
#include "analysis/shaded/shaded_normal_curvature_display.h"
#include "analysis/shaded/value_mesh.h"
#include "core/base_unknown.h"
#include "display/host/rhino_display_container.h"
#include "document/model/doc_element.h"

class ON_Surface;
class ON_3dPoint;

// The false-colour conduit: the ramp, refinements and drawing of the normal curvature display.
class KAM_ShadedDistanceDisplay : public KAM_ShadedNormalCurvatureDisplay {
public:
    KAM_ShadedDistanceDisplay();

    void BuildColorRamp() override;  // the distance ramp
    // Frees the buffers, then black, 64 hues blue to red, white; the threshold ramp as the base's.
    virtual void BuildDistanceRamp();
};

// Approximate width and height of a surface: the longest polylines through samples along each
// direction at a few stations across the other. False for an invalid surface or a zero size.
bool GetSurfaceSize(const ON_Surface& surface, double* width, double* height);

class KAM_ShadedDistanceAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ShadedDistanceAnalysisDefinitionImpl)

public:
    KAM_ShadedDistanceAnalysisDefinitionImpl();
    ~KAM_ShadedDistanceAnalysisDefinitionImpl() override;
    KAM_ShadedDistanceAnalysisDefinitionImpl(const KAM_ShadedDistanceAnalysisDefinitionImpl&) = delete;
    KAM_ShadedDistanceAnalysisDefinitionImpl& operator=(const KAM_ShadedDistanceAnalysisDefinitionImpl&) = delete;

    // Empties the value meshes, the refinements and the labels.
    virtual void ClearDisplay(bool redraw);

    // One value mesh per mesh, surface or polysurface face, measured against the reference. Stops at the
    // first object that fails (false); the meshes before it stay shown, the failing object leaves the
    // analysis mode.
    bool CalculateForFeature(const KAM_FeatureList& objects, const KAM_FeatureObj_ptr& reference);
    // The colour range (the data range while either end is unset), refinements, labels, redraw.
    void UpdateDisplay();

    bool AddValueMesh(const KAM_ON_ValueMesh_ptr& valueMesh);
    // Meshed with about five edges per control point each way, then measured.
    bool CreateSurfaceValueMesh(const ON_Surface& surface, const KAM_FeatureObj_ptr& reference,
                                KAM_ON_ValueMesh_ptr& valueMesh);
    void RefineValueMeshes();
    bool BuildMinMaxLabels();

    std::unique_ptr<KAM_ShadedDistanceDisplay> m_display;
    std::unique_ptr<KAM_RhinoDisplayContainer> m_labels;
    std::unique_ptr<KAM_ShadedAnalysisMode> m_analysisMode;
    double m_minimum = kValueUnset;
    double m_maximum = -kValueUnset;
    double m_lower = kValueUnset;
    double m_upper = kValueUnset;
    bool m_showMinimum = false;
    bool m_showMaximum = false;
};
KAM_DECLARE_PTR(KAM_ShadedDistanceAnalysisDefinitionImpl);

// Every topology vertex of the value mesh valued with its distance to the reference (points, curves,
// polylines, meshes, surfaces, polysurfaces). False for another kind, missing geometry or a failing
// query; the values set before a failure stay.
bool ComputeReferenceDistances(const KAM_FeatureObj_ptr& reference, KAM_ON_ValueMesh& valueMesh);
// The distance |C - V|, negative when C lies against the topology vertex's summed normal.
void SetVertexDistance(bool isSigned, int topologyVertex, const ON_3dPoint& vertex, const ON_3dPoint& closest,
                       KAM_ON_ValueMesh& valueMesh);
