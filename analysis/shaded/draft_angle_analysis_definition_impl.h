// KAM_DraftAngleAnalysisDefinitionImpl: the draft angle computation. Every input surface, face and mesh
// becomes a value mesh of N . D at its vertices; each is cut along the class thresholds, the areas of
// the bad, critical and good classes are summed, and the mean normal is offered as a draft vector.
#pragma once

#include <memory>
#include <vector>

#include "analysis/shaded/draft_angle_analysis_display.h"
#include "analysis/shaded/mesh_refinement.h"
#include "analysis/shaded/shaded_analysis_mode.h"
#include "analysis/shaded/value_mesh.h"
#include "core/array.h"
#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_point.h"

class CRhinoDoc;
class ON_Interval;
class ON_Surface;

class KAM_DraftAngleAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_DraftAngleAnalysisDefinitionImpl)

public:
    static constexpr double kRefinementTolerance = 0.0001;
    enum { kBad = 0, kCritical = 1, kGood = 2 };

    KAM_DraftAngleAnalysisDefinitionImpl();
    ~KAM_DraftAngleAnalysisDefinitionImpl() override;
    KAM_DraftAngleAnalysisDefinitionImpl(const KAM_DraftAngleAnalysisDefinitionImpl&) = delete;
    KAM_DraftAngleAnalysisDefinitionImpl& operator=(const KAM_DraftAngleAnalysisDefinitionImpl&) = delete;

    // Thresholds of N . D for the angle (radians) and flags: 0 and 0 for |a| <= 0.001.
    static void GetThresholds(double angle, bool bothDirections, bool invertDirection, double& lower, double& upper);

    // False without features, usable inputs or a valid area sum; then nothing is kept or drawn.
    bool Calculate(const KAM_FeatureList& features);
    void ClearDisplay();
    void RebuildDisplay();
    // A named construction plane normal to D ("DAA-CPlane 01" to "09") pushed on the active viewport.
    bool CreateConstructionPlane();
    void ReleaseMeshes();

    // The class borders written as curves in one undo record "Create Border Curves": for a surface
    // entry each chain of both border lines searched on the exact surface and refined; for a mesh the
    // refinement's border polylines. The number of surface curves made, or minus the failed chains.
    int CreateDefectCurves();
    bool BuildChainPolyline(const ON_Surface* surface, bool reversed, double target,
                            const KAM_ON_MeshRefinement* refinement, const KAM_ON_VertexChainLink_ptr& head,
                            ON_2dPointArray& polyline) const;
    void AppendLinkPoint(const ON_Surface* surface, const bool closed[2], const ON_Interval domains[2],
                         const double halfLengths[2], bool reversed, double target,
                         const KAM_ON_MeshRefinement* refinement, const KAM_ON_VertexChainLink_ptr& link,
                         ON_2dPointArray& polyline) const;
    // The parameter segment (S, E) of a link's mesh edge and the edge point's fraction along it.
    static bool GetLinkSegment(const KAM_ON_MeshRefinement* refinement, const KAM_ON_VertexChainLink_ptr& link,
                               ON_2dPoint segment[2], double& fraction);
    int RefineSegment(const ON_Surface* surface, bool reversed, double target, int index,
                      ON_2dPointArray& polyline) const;
    bool NeedsRefinement(const ON_Surface* surface, bool reversed, double target, const ON_2dPoint& p,
                         const ON_2dPoint& q) const;
    bool FindBoundaryPoint(const ON_Surface* surface, bool reversed, double target, const ON_2dPoint& a,
                           const ON_2dPoint& b, ON_2dPoint& point) const;
    static bool AddPolylineCurve(const ON_Surface* surface, const ON_2dPointArray& polyline, CRhinoDoc* document,
                                 bool add);
    // D as the computation uses it: (0, 0, 0) unless all three components are set.
    ON_3dVector DraftVector() const;

    int BuildValueMeshes(const KAM_FeatureList& features);
    bool ComputeVertexValues();
    bool BuildRefinements();
    bool ComputeAreas();
    // The triangle's area, times scale, to the kind's share; its area vector to the mean normal.
    void AddTriangleArea(int kind, const ON_3dPoint& p0, const ON_3dPoint& p1, const ON_3dPoint& p2,
                         double scale = 1.0);

    double m_draft[3] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    double m_angle = 0.0;
    bool m_bothDirections = false;
    bool m_invertDirection = false;
    bool m_showBorderLines = false;
    double m_positionTolerance = 0.01;
    double m_defectTolerance = 0.001;
    double m_minimumSpacing2 = 1e-6;
    double m_maxSegmentLength2 = 0.1;
    KAM_Array<int> m_inputIndices{10};
    int m_entryCount = 0;
    std::vector<const ON_Surface*> m_surfaces;
    KAM_Array<int> m_dropped{10};
    std::vector<bool> m_reversed;
    double m_lower = 0.0;
    double m_upper = 0.0;
    double m_areas[3] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};  // bad, critical, good
    double m_suggested[3] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    KAM_ON_ValueMeshArray m_valueMeshes{10};
    KAM_ON_MeshRefinementArray m_refinements{10};
    std::unique_ptr<KAM_ShadedAnalysisMode> m_analysisMode;
    std::unique_ptr<KAM_DraftAngleAnalysisDisplay> m_display;

private:
    void RemoveEntry(int i);
    double m_sum[3] = {0, 0, 0};
};
KAM_DECLARE_PTR(KAM_DraftAngleAnalysisDefinitionImpl);
