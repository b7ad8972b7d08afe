// The shaded curvature computation: every selected surface or polysurface meshed face by face, one
// curvature measure evaluated at every mesh vertex into a value mesh, the meshes handed to the
// false-colour display and the objects put into the shaded analysis mode. Objects are meshed and
// evaluated on worker threads in batches; the calling (user-interface) thread waits for each batch.
#pragma once

#include <memory>

#include "analysis/shaded/shaded_analysis_mode.h"
#include "analysis/shaded/shaded_curvature_display.h"
#include "analysis/shaded/value_mesh.h"
#include "core/base_unknown.h"
#include "core/thread.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_3dm_settings.h"

class ON_Brep;
class ON_Surface;
struct KAM_SurfaceDerivatives;

// One measure of a surface record; the argument is the axis of types 4 to 6; reversed faces turn the
// sign of the signed measures. The unset value where the measure does not exist.
using KAM_ShadedValueFunction = double (*)(KAM_SurfaceDerivatives& record, int argument, bool reversed);

// The measure of a type 0 to 11 with its argument and the derivative order it needs; false for
// another type.
bool GetShadedCurvatureFunction(int type, KAM_ShadedValueFunction& function, int& argument, int& depth);

// The mesh parameters of a computation: the quality render mesh with a grid minimum of 4096 for the
// third-order types (9 to 11), else 64, and the refine angle from the angle sensitivity (10 degrees
// up to 0.2, 5 up to 0.4, 3 up to 0.6, 2 up to 0.8, else 1).
ON_MeshParameters ShadedCurvatureMeshParameters(int type, double angleSensitivity);

// Objects started at once: 8 per processor, at most 64 (the wait's handle limit).
int ShadedCurvatureBatchSize(int processors);

// The value mesh of a surface (a brep face meshes its trimmed face), handed out also on failure;
// false when the mesh is not valid, has no surface parameters or a topology vertex has no mesh vertex.
bool ComputeSurfaceValueMesh(const ON_Surface& surface, KAM_ON_ValueMesh_ptr& out, KAM_ShadedValueFunction function,
                             int argument, bool reversed, const ON_MeshParameters* parameters, int depth);
// The values of a value mesh already made of the surface (its mesh's surface parameters are the
// surface's), so that several measures can share one meshing; false as above.
bool ComputeSurfaceValues(const ON_Surface& surface, KAM_ON_ValueMesh& vm, KAM_ShadedValueFunction function,
                          int argument, bool reversed, int depth);
// One value mesh per face in order, stopping at the first that fails: 0 every face, 1 some, 2 none.
int ComputeBrepValueMeshes(const ON_Brep& brep, KAM_ON_ValueMeshArray& out, KAM_ShadedValueFunction function,
                           int argument, const ON_MeshParameters* parameters, int depth);

class KAM_ShadedCurvatureAnalysisDefinitionImpl;

class KAM_ShadedCurvatureWorkerThread : public KAM_Thread {
public:
    KAM_ShadedCurvatureWorkerThread(const KAM_ShadedCurvatureAnalysisDefinitionImpl* implementation,
                                    const ON_Brep* brep, const ON_Surface* surface, const ON_MeshParameters* parameters,
                                    KAM_ON_ValueMeshArray* results)
        : m_implementation(implementation),
          m_brep(brep),
          m_surface(surface),
          m_parameters(parameters),
          m_results(results) {}

    int Run() override;

    const KAM_ShadedCurvatureAnalysisDefinitionImpl* m_implementation;
    const ON_Brep* m_brep;
    const ON_Surface* m_surface;
    const ON_MeshParameters* m_parameters;
    KAM_ON_ValueMeshArray* m_results;
    bool m_succeeded = false;
};

class KAM_ShadedCurvatureAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ShadedCurvatureAnalysisDefinitionImpl)

public:
    KAM_ShadedCurvatureAnalysisDefinitionImpl();
    // The mode switched off on all its objects, the display cleared with a redraw, both deleted.
    ~KAM_ShadedCurvatureAnalysisDefinitionImpl() override;
    KAM_ShadedCurvatureAnalysisDefinitionImpl(const KAM_ShadedCurvatureAnalysisDefinitionImpl&) = delete;
    KAM_ShadedCurvatureAnalysisDefinitionImpl& operator=(const KAM_ShadedCurvatureAnalysisDefinitionImpl&) = delete;

    // Empties the display's meshes; with redraw the active document redraws later.
    virtual void ClearDisplay(bool redraw);
    // The display's range from the settings, without remeshing: the radius types 7 and 8 as thresholds,
    // the others as a gradient over [lower, upper]. Nothing while the display holds no mesh.
    void ApplyColorRange();
    // Features that are neither breps nor surfaces are skipped; false when an object's worker failed
    // (its object gets no mesh and stays out of the mode). Minimum and maximum over all meshes.
    bool Calculate(const KAM_FeatureList& features);

    std::unique_ptr<KAM_ShadedCurvatureDisplay> m_display;
    std::unique_ptr<KAM_ShadedAnalysisMode> m_analysisMode;
    int m_type = 0;
    double m_radiusMin = 1.0;
    double m_radiusMax = 2.0;
    double m_lower = 0.0;
    double m_upper = 0.0;
    double m_minimum = kValueUnset;
    double m_maximum = -kValueUnset;
    double m_angleSensitivity = 0.4;

    // For tests and benchmarks: the sizes of the batches of the last Calculate, in order.
    std::vector<int> m_lastBatches;
};
KAM_DECLARE_PTR(KAM_ShadedCurvatureAnalysisDefinitionImpl);
