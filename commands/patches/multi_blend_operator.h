// KAM_MultiBlendOperator: the model side of the Multi Blend command. Its list "KAMMultiBlend" holds the
// selected edges, the options and the lists derived from the edges: the holes (chains that close),
// per edge its continuities and split definition, the split points where the patches of a hole meet
// its edges, and the star points the patches report. Each step fills the holes with the multi-blend
// creator; chains that do not close show their smallest gap as a labelled line.
#pragma once

#include <vector>

#include "commands/patches/multi_blend_keys.h"
#include "commands/patches/multi_blend_lists.h"
#include "core/array.h"
#include "core/object_array.h"
#include "core/wstring.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "framework/commands/cmd_operator_base.h"
#include "kernel/base/point3d.h"
#include "kernel/creators/multi_blend_creator.h"
#include "kernel/strips/strip.h"

// How the creator reads the chains it finds: per chain, its strip count, whether it closes and the
// hole it is (-1 for an open chain and for a closed one of several strips without a corner).
struct KAM_MultiBlendChainLayout {
    KAM_Array<int> edgeCounts;
    KAM_Array<bool> closed;
    KAM_Array<int> holes;
    KAM_ObjectArray<KAM_Strip_ptr> strips;  // every chain's strips, chain after chain
};

// An edge of an accepted hole as a step blends it: its strip, where it lies (hole and side, from 0)
// and the continuity asked of the patches along it.
struct KAM_MultiBlendEdge {
    KAM_Strip_ptr strip;
    int hole = -1;
    int side = -1;
    int asked = 0;
};

class KAM_MultiBlendOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_MultiBlendOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr int kSplitByParameter = 0;
    static constexpr int kSplitByArcLength = 1;
    static constexpr int kSplitFree = 3;

    KAM_MultiBlendOperator();
    ~KAM_MultiBlendOperator() override;

    void DefineParameters() override;
    // At least one edge is selected.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 when at least one patch was made, 2 otherwise; each accepted hole left unfilled is printed.
    int Execute(int mode) override;
    void Close() override;

    void FetchParameters();
    // The creator set up for a step: strips, options and the lists laid out in the order the creator
    // reads them. False when nothing is selected.
    bool PrepareCreator(KAM_MultiBlendCreator& creator, int mode);
    // The chain and hole analysis of the selected edges.
    void BuildEdgeChains(KAM_MultiBlendChainLists& lists, KAM_MultiBlendChainLayout* layout = nullptr);
    // The gap line from a to b, labelled "P: " and the distance.
    void ShowSmallestGap(const KAM_Point3d& a, const KAM_Point3d& b);
    static KAM_WString GapLabel(double distance);

    bool HasGapLine() const { return m_gapId.IsInContainer(); }
    const KAM_ContainerDisplayableID& GetGapLineId() const { return m_gapId; }
    const KAM_RhinoDisplayContainer_ptr& GetDisplayContainer() const { return m_container; }
    const KAM_DisplayParameterPolyline_ptr& GetGapParameter() const { return m_gapParameter; }
    // The accepted holes (in chain order) the last computation could not fill.
    const KAM_Array<int>& GetUnfilledHoles() const { return m_unfilledHoles; }
    // The edges of the accepted holes of the last prepared step, in chain order.
    const std::vector<KAM_MultiBlendEdge>& GetBlendedEdges() const { return m_blendedEdges; }

    // How many star points the creator reports for, and takes back from, the filling of a hole of
    // that corner count under the options.
    static int ReportedStarCount(int cornerCount, bool single, int seamContinuity);
    static int TakenStarCount(int cornerCount, bool single, int seamContinuity);

private:
    void RemoveGapLine(bool redraw);
    // Each edge of a filled hole measured on the patch sides that lie along it, for the result check.
    void CheckBlendedEdges(const KAM_ArrayHolder<KAM_Surface_ptr>& surfaces, const KAM_Array<bool>& holesBuilt);

    KAM_ObjListParameter_ptr m_selectEdges;
    KAM_ValueParameter_ptr m_gapTolerance, m_angleTolerance, m_degreeFlag, m_degreeU, m_degreeV, m_edgeContinuity,
        m_seamContinuity, m_singleFlag, m_crossVariationFlag, m_curvatureFlag, m_shapeFlag, m_shapeFactor,
        m_starDefinition, m_splitDefinition;
    KAM_MultiBlendChainParameters m_chain;
    KAM_ValueParameter_ptr m_starPositions, m_starNormals, m_starCounts;
    bool m_fetched = false;
    KAM_Array<int> m_unfilledHoles;
    std::vector<KAM_MultiBlendEdge> m_blendedEdges;
    KAM_DisplayParameterPolyline_ptr m_gapParameter;
    KAM_RhinoDisplayContainer_ptr m_container;
    KAM_ContainerDisplayableID m_gapId;
};
KAM_DECLARE_PTR(KAM_MultiBlendOperator);
