// KAM_DistanceAnalysisDefinitionImpl: the shortest distance between the first object of one group
// and the objects of another, its pair of closest points, the distance of their projections onto a
// construction plane, and the label that shows it.
#pragma once

#include "analysis/geometry/analysis_result_distance_label.h"
#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "kernel/base/plane.h"
#include "kernel/base/point3d.h"

class KAM_DistanceAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_DistanceAnalysisDefinitionImpl)

public:
    KAM_DistanceAnalysisDefinitionImpl();

    // False for an empty group, and when no pair could be measured (a first object that is no host
    // object or of no known kind, every pair skipped or unreadable): the distance is then left unset
    // and the label keeps what it showed.
    bool Calculate(const KAM_FeatureList& group0, const KAM_FeatureList& group1);

    KAM_AnalysisResultDistanceLabel_ptr GetLabel() const { return m_label; }
    KAM_Plane GetPlane() const { return m_plane; }

    // Written by the owner before a calculation.
    bool m_projectToCPlane = false;
    KAM_Plane m_plane;
    // Read by the owner after it: the distance (the projected one with the projection on), the
    // closest points and their projections.
    double m_distance;
    KAM_Point3d m_a{0, 0, 0}, m_b{0, 0, 0};
    KAM_Point3d m_projectedA{0, 0, 0}, m_projectedB{0, 0, 0};

    struct Input;

private:
    void Measure(const Input& first, const Input& second);
    void MeasurePointToMesh(const KAM_Point3d& p, const Input& mesh);
    // 100 samples along the curve, each with its foot on the mesh.
    void MeasureCurveToMesh(const Input& curve, const Input& mesh);
    void MeasurePointToBrep(const KAM_Point3d& p, const Input& brep);
    void MeasureCurveToBrep(const Input& curve, const Input& brep);
    // A surface (natural face) or a trimmed face against every face of a polysurface.
    void MeasureFaceToBrep(const Input& face, const Input& brep);
    void MeasureBrepToBrep(const Input& first, const Input& second);
    // 30 iso-lines of 30 samples on a NURBS surface, a trimmed face or each face of a polysurface,
    // each sample with its foot on the mesh.
    void MeasureSurfaceToMesh(const Input& surface, const Input& mesh);
    void MeasureFaceToMesh(const Input& face, const Input& mesh);
    void MeasureBrepToMesh(const Input& brep, const Input& mesh);
    // Every vertex of the first mesh with its foot on the second.
    void MeasureMeshToMesh(const Input& first, const Input& second);
    void ProjectToCPlane();
    void UpdateLabel();

    KAM_AnalysisResultDistanceLabel_ptr m_label;
};
KAM_DECLARE_PTR(KAM_DistanceAnalysisDefinitionImpl);
