// KAM_MultiBlendCreator: the holes between blends filled with patches chosen by side count and
// closing angle.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"

// Chains the input strips into hole loops and fills each closed loop with the patch routine its
// strip count and closing angle call for: one smooth strip the closed-loop patch, one cornered
// strip the split-triangle patch, two strips the two-sided patch, three and four strips the
// single patches (or the star patch), more the star patch. The caller writes the fields, calls
// Create and copies the results out. Holes that cannot be filled are skipped, the others still
// built; a hole whose routine fails leaves nothing of it in the outputs.
class KAM_MultiBlendCreator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_MultiBlendCreator)
public:
    KAM_MultiBlendCreator();
    ~KAM_MultiBlendCreator() override;

    // Starts from empty outputs; true when at least one surface was made.
    [[nodiscard]] bool Create();
    // Copies of the outputs (the surfaces shared).
    KAM_ArrayHolder<KAM_Surface_ptr> ResultSurfaces() const;
    KAM_ArrayHolder<KAM_Point3d> StarPoints() const;
    KAM_ArrayHolder<KAM_Point3d> StarNormals() const;

    KAM_ObjectArray<KAM_Strip_ptr> m_inputStrips;       // any order and orientation
    KAM_ObjectArray<KAM_Surface_ptr> m_resultSurfaces;  // hole after hole
    KAM_ArrayHolder<KAM_Point3d> m_starPoints;
    KAM_ArrayHolder<KAM_Point3d> m_starNormals;      // unit
    double m_gapTolerance = 0.01;                    // chaining; closed loop
    double m_angleTolerance = 0.017453292519943295;  // closing tangents count as smooth
    int m_degreeU = 0;                               // 0: each routine chooses
    int m_degreeV = 0;                               // four-sided patch only
    int m_seamContinuity = 1;                        // between the patches of one hole
    bool m_singleFlag = true;                        // one patch for three and four sides
    bool m_crossVariationFlag = false;
    bool m_manyEdgesFlag = false;   // star patch option
    KAM_Array<bool> m_invertFlags;  // per hole, closed-loop patch
    double m_shapeFactor = 1.0;
    KAM_Array<int> m_edgeContinuities;               // per strip of the closed holes
    KAM_Array<int> m_splitDefinitions;               // 1 arc length, 2 curvature weighted, else parameter
    KAM_ArrayHolder<KAM_Point3d> m_splitPositions;   // unset: not given
    KAM_ArrayHolder<KAM_Point3d> m_starPositionsIn;  // unset or missing: free
    KAM_ArrayHolder<KAM_Point3d> m_starNormalsIn;
    KAM_ArrayHolder<KAM_Geometry3d_ptr> m_referenceGeometry;  // star points projected onto these

    // The routine Create called for each closed hole, in hole order (a hole it skips adds none), so
    // that a caller can tell which patch filled a hole or failed to.
    enum class Routine { kClosedLoop, kSplitTriangle, kTwoSided, kThreeSided, kFourSided, kMultiSided };
    KAM_Array<Routine> m_routinesCalled;
    // Beside each routine called: whether its hole's surfaces are in the results, so that a caller
    // can name the holes left unfilled.
    KAM_Array<bool> m_holesBuilt;
};
KAM_DECLARE_PTR(KAM_MultiBlendCreator);

// Strip preparation for Create: split positions and definitions placed on the hole's strips,
// reparametrising a strip (a KAM_CurveOnStrip in the hole's array) where they move its split
// parameters. Both running indices advance by what the hole consumes.
void PrepareClosedLoopStrips(KAM_Strip_ptr& strip, const KAM_ArrayHolder<KAM_Point3d>& splitPositions, int& splitIndex,
                             const KAM_Array<int>& splitDefinitions, int& definitionIndex);
void PrepareSplitLoopStrips(KAM_Strip_ptr& strip, const KAM_ArrayHolder<KAM_Point3d>& splitPositions, int& splitIndex,
                            const KAM_Array<int>& splitDefinitions, int& definitionIndex);
void PrepareTwoSidedStrips(KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_ArrayHolder<KAM_Point3d>& splitPositions,
                           int& splitIndex, const KAM_Array<int>& splitDefinitions, int& definitionIndex);
void PrepareMultiSidedStrips(KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_ArrayHolder<KAM_Point3d>& splitPositions,
                             int& splitIndex, const KAM_Array<int>& splitDefinitions, int& definitionIndex);
