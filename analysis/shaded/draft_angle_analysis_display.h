// KAM_DraftAngleAnalysisDisplay: the conduit of the draft angle analysis. Each face, or each piece of a
// face the refinement divided along the class thresholds, is drawn in the colour of its class: green
// good, yellow critical, red bad. The border polylines of the refinements are kept as displayables.
#pragma once

#include <memory>

#include "display/host/display_container.h"
#include "display/host/shaded_analysis_display.h"
#include "platform/opennurbs/on_point.h"

class KAM_DraftAngleAnalysisDefinitionImpl;
class KAM_ON_MeshRefinement;

class KAM_DraftAngleAnalysisDisplay : public KAM_ShadedAnalysisDisplay {
public:
    static constexpr double kGood = 0.1;
    static constexpr double kCritical = 0.5;
    static constexpr double kBad = 0.9;

    explicit KAM_DraftAngleAnalysisDisplay(KAM_DraftAngleAnalysisDefinitionImpl* implementation);
    ~KAM_DraftAngleAnalysisDisplay() override;

    // Channel 0x80 only, with meshes, while no light lines show. Always true.
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override;
    // 12 texels: 4 green, 4 yellow, 4 red.
    const unsigned char* GetColorRamp(int& count) override;
    void GetMeshBuffers(int& triangleCount, float*& positions, float*& normals, float*& textureCoordinates) override;

    // The class texture coordinate of a value against the implementation's thresholds: good above the
    // upper by at least the tolerance, bad below the lower by as much (or whenever both thresholds
    // coincide), else critical; unset values critical.
    double ClassTexCoord(double value, double tolerance) const;
    static double RegionTexCoord(int region) { return region < 0 ? kBad : region > 0 ? kGood : kCritical; }
    // White lower and yellow upper border composites, shown by the implementation's flag.
    void BuildBorderLines();
    void ForgetComposites();

    KAM_DraftAngleAnalysisDefinitionImpl* m_implementation;  // not owned
    KAM_DisplayContainer_ptr m_container;
    KAM_ContainerDisplayableID m_lowerId;
    KAM_ContainerDisplayableID m_upperId;

private:
    void DrawWholeFaces(int index, const KAM_ON_MeshRefinement* refinement, bool shade,
                        const ON_3dVector& camera) const;
    void DrawRefinedFaces(int index, const KAM_ON_MeshRefinement* refinement, bool shade,
                          const ON_3dVector& camera) const;
};
