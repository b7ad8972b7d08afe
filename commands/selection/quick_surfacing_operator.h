// The Surface on Mesh command's model side: KAM_QuickSurfacingOperator holds the list "KAMQuickSrf"
// (the submesh selection's parameters, then the degree, the extrapolation switch and the smoothing
// factor) and fits one surface to the grown region, or to the whole picked mesh when none was grown;
// KAM_QuickSurfacingOpImpl is the fit of one execute.
#pragma once

#include "commands/selection/quick_surfacing_keys.h"
#include "commands/selection/submesh_selection_operator.h"
#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "framework/commands/cmd_operator_base.h"

class KAM_QuickSurfacingOpImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_QuickSurfacingOpImpl)

public:
    explicit KAM_QuickSurfacingOpImpl(const KAM_FeatureList& meshes);

    // Fits the first input mesh; true when a surface was made (then the only result).
    bool Execute();

    KAM_FeatureList m_inputMeshes{10};
    KAM_FeatureList m_results{10};
    int m_maxDegree = 3;
    bool m_extrapolate = true;
    double m_smoothingFactor = 0.1;
    // After a made surface: the largest distance of the mesh's vertices (a sample of at most
    // kMeshDistanceSamples) from it; else -1.
    static constexpr int kMeshDistanceSamples = 400;
    double m_meshDistance = -1.0;
};

class KAM_QuickSurfacingOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_QuickSurfacingOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr int kDefaultDegree = quick_surfacing::kDefaultDegree;
    static constexpr int kLargestDegree = 32;
    static constexpr double kDefaultSmoothing = quick_surfacing::kDefaultSmoothing;

    void Close() override;
    // 0 with the fitted surface as the result; 2 without a reference mesh or when the fit failed.
    int Execute(int mode) override;
    void DefineParameters() override;
    // A reference mesh is picked.
    bool CanExecute(const char* stepName, int mode) override;
    // Binds the two mesh lists by key at the first call.
    void FetchSubmeshParameters();

    // The values an execute hands to the fit: out-of-range settings fall back to the defaults.
    static int EffectiveDegree(int stored);
    static double EffectiveSmoothing(double stored);

private:
    KAM_SubmeshLists m_meshes;
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_QuickSurfacingOperator);
