// KAM_Abstract_FeatureConverter and its host implementation KAM_Rhino_FeatureConverter: the one
// process-wide way from features to kernel geometry and back, and the free forwarders over it.
#pragma once

#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "document/wrappers/result_commit.h"
#include "kernel/base/curve_derivatives2d.h"
#include "platform/opennurbs/on_point.h"

class KAM_Curve3d;
class KAM_CurveOnSurface;
class KAM_Ellipse3d;
class KAM_CompositeCurve3d;
class KAM_RevolutionSurface;
class KAM_SumSurface;
class KAM_Surface;
class KAM_NurbsCurve3d;
class KAM_NurbsSurface;
class KAM_MeshAdapter;
class KAM_Strip;
KAM_DECLARE_PTR(KAM_Curve3d);
KAM_DECLARE_PTR(KAM_CurveOnSurface);
KAM_DECLARE_PTR(KAM_Ellipse3d);
KAM_DECLARE_PTR(KAM_CompositeCurve3d);
KAM_DECLARE_PTR(KAM_RevolutionSurface);
KAM_DECLARE_PTR(KAM_SumSurface);
KAM_DECLARE_PTR(KAM_Surface);
KAM_DECLARE_PTR(KAM_NurbsCurve3d);
KAM_DECLARE_PTR(KAM_NurbsSurface);
KAM_DECLARE_PTR(KAM_MeshAdapter);
KAM_DECLARE_PTR(KAM_Strip);

// The record of the boundary adjacent to an edge end (order -1 when none was found).
using KAM_EdgeAdjacency = KAM_CurveDerivatives2d;

class KAM_Abstract_FeatureConverter : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Abstract_FeatureConverter)
public:
    virtual ON_3dPoint GetPoint(const KAM_FeatureObj_ptr& feature) const = 0;
    virtual KAM_CurveOnSurface_ptr GetCurveOnSurface(const KAM_FeatureObj_ptr& feature) const = 0;
    virtual KAM_Ellipse3d_ptr GetEllipse(const KAM_FeatureObj_ptr& feature) const = 0;
    virtual KAM_CompositeCurve3d_ptr GetCompositeCurve(const KAM_FeatureObj_ptr& feature) const = 0;
    virtual KAM_RevolutionSurface_ptr GetRevolutionSurface(const KAM_FeatureObj_ptr& feature) const = 0;
    virtual KAM_SumSurface_ptr GetSumSurface(const KAM_FeatureObj_ptr& feature) const = 0;
    virtual KAM_FeatureObj_ptr CreateFeatureLike(const KAM_FeatureObj_ptr& reference, const KAM_Geometry_ptr& geometry,
                                                 bool free) const = 0;
    virtual KAM_FeatureObj_ptr CreateFeature(const KAM_Geometry_ptr& geometry) const = 0;
    virtual KAM_Surface_ptr GetEdgeSurface(const KAM_FeatureObj_ptr& feature, int& side, bool& reversed) const = 0;
    virtual KAM_MeshAdapter_ptr GetMeshAdapter(const KAM_FeatureObj_ptr& feature) const = 0;
    virtual void GetEdgeAdjacency(const KAM_FeatureObj_ptr& feature, KAM_EdgeAdjacency records[2]) const = 0;
    virtual void GetEdgeOwnerFeatures(const KAM_FeatureList& edges, KAM_FeatureList& owners) const = 0;
};
KAM_DECLARE_PTR(KAM_Abstract_FeatureConverter);

class KAM_Rhino_FeatureConverter : public KAM_Abstract_FeatureConverter {
    KAM_DECLARE_KIND(KAM_Rhino_FeatureConverter, "KAM_Abstract_FeatureConverter")
public:
    ON_3dPoint GetPoint(const KAM_FeatureObj_ptr& feature) const override;
    KAM_CurveOnSurface_ptr GetCurveOnSurface(const KAM_FeatureObj_ptr& feature) const override;
    KAM_Ellipse3d_ptr GetEllipse(const KAM_FeatureObj_ptr& feature) const override;
    KAM_CompositeCurve3d_ptr GetCompositeCurve(const KAM_FeatureObj_ptr& feature) const override;
    KAM_RevolutionSurface_ptr GetRevolutionSurface(const KAM_FeatureObj_ptr& feature) const override;
    KAM_SumSurface_ptr GetSumSurface(const KAM_FeatureObj_ptr& feature) const override;
    KAM_FeatureObj_ptr CreateFeatureLike(const KAM_FeatureObj_ptr& reference, const KAM_Geometry_ptr& geometry,
                                         bool free) const override;
    KAM_FeatureObj_ptr CreateFeature(const KAM_Geometry_ptr& geometry) const override;
    KAM_Surface_ptr GetEdgeSurface(const KAM_FeatureObj_ptr& feature, int& side, bool& reversed) const override;
    KAM_MeshAdapter_ptr GetMeshAdapter(const KAM_FeatureObj_ptr& feature) const override;
    void GetEdgeAdjacency(const KAM_FeatureObj_ptr& feature, KAM_EdgeAdjacency records[2]) const override;
    void GetEdgeOwnerFeatures(const KAM_FeatureList& edges, KAM_FeatureList& owners) const override;
};
KAM_DECLARE_PTR(KAM_Rhino_FeatureConverter);

// The singleton: set at plug-in load (an older one released), read by every forwarder.
void SetFeatureConverter(const KAM_Abstract_FeatureConverter_ptr& converter);
KAM_Abstract_FeatureConverter_ptr GetFeatureConverter();

// Forwarders: empty results without a converter.
KAM_CurveOnSurface_ptr GetFeatureCurveOnSurface(const KAM_FeatureObj_ptr& feature);
KAM_Ellipse3d_ptr GetFeatureEllipse(const KAM_FeatureObj_ptr& feature);
KAM_CompositeCurve3d_ptr GetFeatureCompositeCurve(const KAM_FeatureObj_ptr& feature);
KAM_RevolutionSurface_ptr GetFeatureRevolutionSurface(const KAM_FeatureObj_ptr& feature);
KAM_SumSurface_ptr GetFeatureSumSurface(const KAM_FeatureObj_ptr& feature);
KAM_MeshAdapter_ptr GetFeatureMeshAdapter(const KAM_FeatureObj_ptr& feature);
KAM_Surface_ptr GetEdgeSurface(const KAM_FeatureObj_ptr& feature, int& side, bool& reversed);
KAM_FeatureObj_ptr CreateFeatureFromGeometry(const KAM_Geometry_ptr& geometry);
// Passes the object on only when it is a kernel geometry.
KAM_FeatureObj_ptr CreateFeatureFromGeometry(const KAM_SmartPointerBase& geometry);
KAM_FeatureObj_ptr CreateFeatureFromGeometryLike(const KAM_FeatureObj_ptr& reference, const KAM_Geometry_ptr& geometry,
                                                 bool free);
// The feature's kernel geometry (KAM_Geometry3d_ptr from a feature pointer).
KAM_Geometry3d_ptr GetFeatureKernelGeometry3d(const KAM_FeatureObj_ptr& feature);
KAM_Geometry3d_ptr GetFeatureGeometry3d(const KAM_FeatureObj_ptr& feature);
// KAM_Curve3d_ptr from a feature pointer: ellipse, composite, curve on surface, else the kernel curve.
KAM_Curve3d_ptr GetFeatureExactCurve3d(const KAM_FeatureObj_ptr& feature);
KAM_Curve3d_ptr GetFeatureCurve3d(const KAM_FeatureObj_ptr& feature);
KAM_NurbsCurve3d_ptr GetFeatureNurbsCurve3d(const KAM_FeatureObj_ptr& feature);
KAM_Surface_ptr GetFeatureSurface(const KAM_FeatureObj_ptr& feature);
KAM_NurbsSurface_ptr GetFeatureNurbsSurface(const KAM_FeatureObj_ptr& feature);
KAM_Strip_ptr GetFeatureStrip(const KAM_FeatureObj_ptr& feature);
void CollectFeatureGeometries(const KAM_FeatureList& features, KAM_Geometry3dList& out, bool includeMeshes);
void CollectFeatureExactGeometries(const KAM_FeatureList& features, KAM_Geometry3dList& out);
void CollectFeatureCurves(const KAM_FeatureList& features, KAM_ObjectArray<KAM_Curve3d_ptr>& out);
void CollectFeatureStrips(const KAM_FeatureList& features, KAM_ObjectArray<KAM_Strip_ptr>& out);
