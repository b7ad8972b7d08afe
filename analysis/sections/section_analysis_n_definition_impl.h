// KAM_SectionAnalysisNDefinitionImpl: the computing part of the multi-plane section analysis: one
// record per input object (kept when the object leaves the input), faces converted once and sectioned
// by the own kernel on the thread pool, meshes through the host, and the section curves chained across
// faces.
#pragma once

#include <list>
#include <vector>

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "core/thread_pool.h"
#include "document/model/doc_element.h"
#include "document/wrappers/rhino_object.h"
#include "kernel/base/bounding_box.h"
#include "kernel/base/plane.h"
#include "kernel/base/polyline3d.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/face.h"

class ON_Geometry;

class KAM_SectionAnalysisNDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SectionAnalysisNDefinitionImpl)

public:
    static constexpr double kFaceTolerance = 1e-6;
    static constexpr double kGridSpacing = 0.75;
    static constexpr double kChainThinning = 1.1920928955078125e-7;  // 2^-23
    static constexpr double kCurveClean = 1e-5;

    // Point (x, y, z), graph direction (x, y, z), value.
    struct CurvatureSample {
        double point[3];
        double direction[3];
        double value;
    };
    using SampleList = std::vector<CurvatureSample>;

    // The sections of one face (or one mesh) with one plane.
    struct PlaneResult {
        PlaneResult();
        PlaneResult(const PlaneResult& other);
        PlaneResult& operator=(const PlaneResult& other);
        ~PlaneResult();

        KAM_Plane plane;
        KAM_ObjectArray<KAM_CurveOnSurface_ptr>* contours;  // own kernel only
        KAM_ObjectArray<KAM_Polyline3d_ptr>* polylines;
        std::vector<SampleList> samples;  // one per contour, or per polyline for meshes
    };
    using ResultVector = std::vector<PlaneResult>;

    enum RecordMode { kOwnKernel = 0, kHostMesh = 1, kNotSectioned = 2 };

    struct ObjectRecord {
        bool prepared = false;
        bool curvatureDone = false;
        double largestCurvature = 0.0;
        int displayId = -1;
        int mode = kNotSectioned;
        KAM_FeatureObj_ptr feature;
        KAM_BoundingBox box;
        KAM_ObjectArray<KAM_Face_ptr> faces{10};
        std::vector<ResultVector> results;  // per face (own kernel) or exactly one (mesh)
    };

    // Converts the object's faces once; the host geometry is resolved on the calling thread before
    // the pass, so the item reads nothing of the document.
    class PrepareWorker : public KAM::Concurrency::ThreadPool::WorkItem {
    public:
        PrepareWorker(ObjectRecord& record, const KAM_ObjectArray<KAM_Plane>& planes);
        void Run() override;

    private:
        ObjectRecord& m_record;
        const KAM_ObjectArray<KAM_Plane>& m_planes;
        int m_kind;
        const ON_Geometry* m_geometry;  // a surface's face or NURBS surface, a polysurface's brep
    };

    class KamSectionWorker : public KAM::Concurrency::ThreadPool::WorkItem {
    public:
        KamSectionWorker(const KAM_Face_ptr& face, const KAM_ObjectArray<KAM_Plane>& planes, ResultVector& results)
            : m_face(face), m_planes(planes), m_results(results) {}
        void Run() override;

    private:
        KAM_Face_ptr m_face;
        const KAM_ObjectArray<KAM_Plane>& m_planes;
        ResultVector& m_results;
    };

    class OnSectionWorker : public KAM::Concurrency::ThreadPool::WorkItem {
    public:
        OnSectionWorker(const KAM_Rhino_Object_ptr& object, const KAM_ObjectArray<KAM_Plane>& planes,
                        ResultVector& results)
            : m_object(object), m_planes(planes), m_results(results) {}
        void Run() override;

    private:
        KAM_Rhino_Object_ptr m_object;
        const KAM_ObjectArray<KAM_Plane>& m_planes;
        ResultVector& m_results;
    };

    KAM_SectionAnalysisNDefinitionImpl() = default;
    ~KAM_SectionAnalysisNDefinitionImpl() override = default;
    KAM_SectionAnalysisNDefinitionImpl(const KAM_SectionAnalysisNDefinitionImpl&) = delete;
    KAM_SectionAnalysisNDefinitionImpl& operator=(const KAM_SectionAnalysisNDefinitionImpl&) = delete;

    void AddObject(const KAM_FeatureObj_ptr& feature);
    // The display id the object's record had, or -1.
    int ReplaceObject(const KAM_FeatureObj_ptr& oldFeature, const KAM_FeatureObj_ptr& newFeature);
    int RemoveObject(const KAM_FeatureObj_ptr& feature);
    void Clear();
    KAM_BoundingBox GetBoundingBox() const;
    void RunPrepareWorkers(const KAM_ObjectArray<KAM_Plane>& planes);
    void RunSectionWorkers(const KAM_ObjectArray<KAM_Plane>& planes);
    // Appends host curve features of the chained section polylines.
    void GetSectionCurves(KAM_FeatureList& out) const;
    // Drops every record and its wrapper reference: the analysis lets go of the document's objects.
    void ReleaseAll();

    const std::vector<ObjectRecord*>& GetActiveRecords() const { return m_active; }
    std::vector<ObjectRecord*>& GetActiveRecords() { return m_active; }
    const std::vector<ObjectRecord*>& GetInactiveRecords() const { return m_inactive; }
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    // Items the last passes queued.
    int GetLastPrepareItemCount() const { return m_lastPrepareItems; }
    int GetLastFaceItemCount() const { return m_lastFaceItems; }
    int GetLastMeshItemCount() const { return m_lastMeshItems; }

private:
    ObjectRecord* FindActive(const KAM_FeatureObj_ptr& feature, std::size_t* index = nullptr) const;
    ObjectRecord* FindInactive(const KAM_FeatureObj_ptr& feature, std::size_t* index = nullptr) const;
    static void RunItems(const KAM::Concurrency::ThreadPool::WorkList& items);

    std::list<ObjectRecord> m_records;
    std::vector<ObjectRecord*> m_active;
    std::vector<ObjectRecord*> m_inactive;
    int m_lastPrepareItems = 0;
    int m_lastFaceItems = 0;
    int m_lastMeshItems = 0;
};
KAM_DECLARE_PTR(KAM_SectionAnalysisNDefinitionImpl);

// The polylines joined where their ends lie closer than the tolerance: open chains first, from the
// pieces with one free end, then closed ones; a piece touching no other comes out unchanged.
void ChainPolylines(const std::vector<KAM_Polyline3d>& input, double tolerance, std::vector<KAM_Polyline3d>& out);
