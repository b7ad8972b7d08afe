// KAM_FilletSurfaceOperator: the model side of the Fillet Surface command. Its list
// "KAMFilletSurface" holds the two surface sets, the fillet settings and the results; each step hands
// the settings to the shared fillet creator, outputs the trimmed bases, the optional spine and point
// polygons and the fillet surfaces (last), writes degree, spans and deviations back, and after a
// committed step records which result edges lie on which side.
#pragma once

#include "commands/blend/shared/max_deviation_labels.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "framework/commands/modeling_cmd_operator_base.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/creators/fillet_surface_creator.h"

class KAM_FilletSurfaceOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_FilletSurfaceOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr int kUnsetInt = 2147483646;

    // Builds the 41 parameters of "KAMFilletSurface", locks the list and fetches the references.
    void DefineParameters() override;
    // Both sets hold an object; the step and mode are not looked at.
    bool CanExecute(const char* stepName, int mode) override;
    // The base's step, then the result edges of a done step sorted to their sides.
    int Execute(int mode) override;
    // 0 when at least one output geometry was made, else 2.
    int Compute(int mode) override;

    void FetchParameters();
    // Refills "ModificationInput" with the whole objects of the sides that are trimmed.
    void DetermineTrimSides(bool trim[2]);
    // The last output's edges on its sides edgeSide0 and edgeSide1 go into "FilletSurfaceEdge0/1";
    // the edges of every earlier output into both trimmed-edge lists.
    void ClassifyResultEdges(int edgeSide0, int edgeSide1);

    // Deviation labels: a line from R + fraction (E - R) to R labelled "Max " and the side's value.
    void ShowMaxDeviationLabel(int side, double fraction);
    void RemoveMaxDeviationLabel(int side) { m_labels.Remove(side); }
    void UpdateMaxDeviationLabel(int side, bool show, double fraction) {
        RemoveMaxDeviationLabel(side);
        if (show) ShowMaxDeviationLabel(side, fraction);
    }
    bool HasMaxDeviationLabel(int side) const { return m_labels.Has(side); }
    // "Max " and the value: 4 decimals, 5 below 1e-4, 6 below 1e-5, 4 again below 1e-7.
    static KAM_WString MaxDeviationText(double value);
    const KAM_RhinoDisplayContainer_ptr& GetDisplayContainer() const { return m_labels.Container(); }

    // The shared creator; the control makes it on the first set selection.
    KAM_FilletSurfaceCreator* GetCreator() const { return m_creator.Get(); }
    KAM_FilletSurfaceCreator& EnsureCreator();

    // The kernel faces of a set in order, a polysurface giving one face per host face; firstFace[k]
    // is the index of object k's first face in faces, -1 when it gives none.
    static void CollectSetFaces(const KAM_FeatureList& objects, KAM_ArrayHolder<KAM_Geometry3d_ptr>& faces,
                                KAM_Array<int>* firstFace);
    // False for an edge or face of a host object or a wrapper derived from another object.
    static bool IsWholeDocumentObject(const KAM_FeatureObj_ptr& feature);

    // Typed references.
    KAM_ObjListParameter_ptr m_set[2], m_modificationInput, m_filletSurfaceEdge[2], m_trimmedSurfaceEdge[2];
    KAM_ValueParameter_ptr m_invert[2], m_radius, m_smoothingFactor, m_shapeFactor, m_filletType, m_continuity,
        m_match[2], m_trim[2], m_join, m_enlargeMin[2], m_enlargeMax[2], m_curve, m_polygon, m_resultDegree,
        m_resultSegments, m_deviationValue[2], m_deviationExact[2], m_deviationResult[2];

private:
    // Trimmed pieces in output order: each "ModificationInput" entry's own first-face piece first.
    void AppendTrimmedFaces(const bool trim[2]);

    bool m_fetched = false;
    KAM_FilletSurfaceCreator_ptr m_creator;
    KAM_MaxDeviationLabels m_labels;
};
KAM_DECLARE_PTR(KAM_FilletSurfaceOperator);
