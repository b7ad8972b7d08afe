// KAM_SubmeshSelectionOperator: the parameters and computation of a mesh region pick; see submesh_selection_operator.h.
#include "commands/selection/submesh_selection_operator.h"

#include "commands/selection/mesh_subset_creator.h"
#include "document/wrappers/rhino_point_object.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/value_parameter.h"
#include "framework/parameters/parameter_lookup.h"

using namespace submesh_selection;

namespace {

constexpr auto ObjList = &FindBelow<KAM_ObjListParameter_ptr>;
constexpr auto Value = &FindBelow<KAM_ValueParameter_ptr>;

bool SameFeatures(const KAM_FeatureList& a, const KAM_FeatureList& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

void KAM_SubmeshSelectionOperator::AddParameters(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    static_assert(RowOf(kParameters, kSubmeshMode).IntValue() == kModeAdd);
    KAM_ParFactory::CreateParameters(list, kParameters);
}

bool KAM_SubmeshSelectionOperator::ComputeSubmesh(const KAM_ParameterList_ptr& list) {
    if (!list) return false;
    const KAM_ObjListParameter_ptr refMesh = ObjList(list, kSelectedRefMesh);
    if (!refMesh || refMesh->GetCount() == 0) return false;
    const KAM_FeatureList meshes = CopyFeatureList(refMesh->GetFeatures());

    const KAM_ValueParameter_ptr refPoint = Value(list, kRefPoint);
    if (!refPoint) return false;
    const KAM_ObjListParameter_ptr picked = ObjList(list, kSelectedPoint);
    const auto* point = picked ? KAM_KindCast<KAM_Rhino_Point_Object>(picked->GetObject(0).Get()) : nullptr;
    if (point) {
        const ON_3dPoint p = point->GetLocation();
        refPoint->SetPointValue(KAM_Point3d(p.x, p.y, p.z), true);
        list->SetBoolValue(kRefPointIsValid, true, false);
    } else if (!list->GetBoolValue(kRefPointIsValid)) {
        return false;
    }
    KAM_Point3d reference;
    refPoint->GetPointValue(reference);

    const double addTolerance = list->GetDoubleValue(kAddAngleTol);
    const double reduceTolerance = list->GetDoubleValue(kReduceAngleTol);
    const int mode = list->GetIntValue(kSubmeshMode);

    KAM_MeshSubsetCreatorOpImpl_ptr worker = KAM_MeshSubsetCreatorOpImpl_ptr::Adopt(new KAM_MeshSubsetCreatorOpImpl);
    worker->m_ReferencePoint[0] = reference.x;
    worker->m_ReferencePoint[1] = reference.y;
    worker->m_ReferencePoint[2] = reference.z;
    if (addTolerance >= 0.0 && addTolerance < kToleranceLimit) worker->m_GrowAngleTolerance = addTolerance;
    if (reduceTolerance >= 0.0 && reduceTolerance < kToleranceLimit) worker->m_ReduceAngleTolerance = reduceTolerance;
    worker->m_InputObjects = meshes;
    worker->m_ReduceRegion = (mode & kModeReduce) != 0;
    worker->m_AddToRegion = !worker->m_ReduceRegion && (mode & kModeAdd) != 0;
    const KAM_ValueParameter_ptr previous = Value(list, kPreviousSubmeshes);
    if ((mode & (kModeAdd | kModeReduce)) && previous) worker->m_RegionFaces = previous->GetIntListValue();

    if (!worker->GrowRegion()) return false;
    const KAM_FeatureList results = worker->GetResultObjects();
    const KAM_Array<int> faces = worker->m_RegionFaces;
    const bool computed = results.GetCount() > 0;
    if (computed) {
        if (list->GetBoolValue(kExtractBoundary))
            if (const KAM_ObjListParameter_ptr boundary = ObjList(list, kExtractedBoundary)) {
                KAM_FeatureObj_ptr curve;
                curve = worker->GetBoundaryCurve();
                if (curve)
                    boundary->SetObject(curve, true);
                else
                    boundary->Clear(true);
            }
        if (const KAM_ObjListParameter_ptr inverse = ObjList(list, kInverseMesh)) {
            inverse->Clear(true);
            if (list->GetBoolValue(kCreateInverseMesh)) {
                KAM_FeatureObj_ptr complement;
                complement = worker->BuildInverseMesh();
                if (complement) inverse->SetObject(complement, true);
            }
        }
    }
    if (previous) previous->SetIntListValue(faces, false);
    if (const KAM_ObjListParameter_ptr region = ObjList(list, kResultSubmesh))
        if (!SameFeatures(region->GetFeatures(), results)) {
            region->Clear(false);
            (void)region->AddObjects(results);
            region->SetModified(true);
        }
    return computed;
}

void KAM_SubmeshSelectionOperator::ClearResults(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    if (const KAM_ValueParameter_ptr previous = Value(list, kPreviousSubmeshes))
        previous->SetIntListValue(KAM_Array<int>(10), false);
    for (const char* key : {kResultSubmesh, kExtractedBoundary, kInverseMesh})
        if (const KAM_ObjListParameter_ptr p = ObjList(list, key)) p->Clear(true);
}

void KAM_SubmeshSelectionOperator::GetInverseMesh(const KAM_ParameterList_ptr& list, KAM_FeatureList& out) {
    out.Empty();
    if (const KAM_ObjListParameter_ptr p = ObjList(list, kInverseMesh)) out = CopyFeatureList(p->GetFeatures());
}

void KAM_SubmeshLists::Fetch(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    result = FindBelow(list, kResultSubmesh);
    reference = FindBelow(list, kSelectedRefMesh);
}

void KAM_SubmeshLists::Reset() {
    result.Reset();
    reference.Reset();
}
